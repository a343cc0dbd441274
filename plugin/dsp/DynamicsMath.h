#pragma once

#include <cmath>

namespace orvo
{

// One-pole smoothing coefficient for a time constant in seconds.
inline float onePoleCoeff (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}

// 10^(db / 20), written with exp because it is cheaper than pow per sample.
inline float dbToGain (float db) noexcept
{
    return std::exp (db * 0.115129255f);
}

// 20 log10(x), written with the natural log, which the maths library computes
// several times faster than log10 in single precision.
inline float gainToDb (float x) noexcept
{
    return 8.68588963807f * std::log (x);
}

} // namespace orvo
