#pragma once

#include <algorithm>
#include <cmath>

namespace orvo::listening
{
// Loudness below these counts as no measurement for the preview and the match.
constexpr float previewFloorLufs = -70.0f;
constexpr float matchFloorLufs = -60.0f;
constexpr float referenceFloorLufs = -70.0f;

// dB to linear gain, with -100 dB and below meaning silence.
inline float gainOf (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

// Gain in dB a streaming service would apply to the master: louder masters are
// turned down to the target; quieter ones are raised only by services that do
// so, and then no further than a true peak of -1 dBTP.
inline float streamingGainDb (float targetLufs, bool turnsQuietUp,
                              float integratedLufs, float shortTermLufs, float truePeakLinear) noexcept
{
    const float level = integratedLufs > previewFloorLufs ? integratedLufs : shortTermLufs;
    if (! (level > previewFloorLufs))
        return 0.0f;

    const float difference = targetLufs - level;
    if (difference <= 0.0f)
        return difference;
    if (! turnsQuietUp)
        return 0.0f;

    const float truePeakDb = truePeakLinear > 0.0f ? std::max (20.0f * std::log10 (truePeakLinear), -100.0f) : -100.0f;
    const float headroom = -1.0f - truePeakDb;
    return headroom < 0.0f ? 0.0f : std::min (difference, headroom);
}

// Level match: the master and the reference are brought to the short-term
// loudness of the input before the input gain. A gain keeps its last value
// while the measurements it needs are missing.
inline void updateMatchGains (float& masterDb, float& referenceDb, float inputShortTermLufs, float inputGainDb,
                              float outputShortTermLufs, float referenceLufs) noexcept
{
    const float source = inputShortTermLufs - inputGainDb;
    if (source > matchFloorLufs && outputShortTermLufs > matchFloorLufs)
        masterDb = std::clamp (source - outputShortTermLufs, -36.0f, 6.0f);
    if (source > matchFloorLufs && referenceLufs > referenceFloorLufs)
        referenceDb = std::clamp (source - referenceLufs, -36.0f, 6.0f);
}
} // namespace orvo::listening
