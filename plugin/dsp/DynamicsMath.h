#pragma once

#include <cmath>

namespace orvo
{

// One-pole smoothing coefficient for a time constant in seconds.
inline float onePoleCoeff (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}

// ln(10) / 20 and 20 / ln(10): dB and natural logs of gains.
constexpr float nepersPerDb = 0.115129255f;
constexpr float dbPerNeper = 8.68588963807f;

// 10^(db / 20), written with exp because it is cheaper than pow per sample.
inline float dbToGain (float db) noexcept
{
    return std::exp (db * nepersPerDb);
}

// 20 log10(x), written with the natural log, which the maths library computes
// several times faster than log10 in single precision.
inline float gainToDb (float x) noexcept
{
    return dbPerNeper * std::log (x);
}

} // namespace orvo
