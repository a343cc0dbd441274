#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo
{
// How far a dynamic band moves for its detector's envelope: not at all up to
// the threshold, by its whole range from 12 dB above it on, in proportion to
// the level in dB between.
struct EqDynamicGain
{
    float thresholdDb = 0.0f;
    float rangeDb = 0.0f;
    // Envelopes below quietBelow are surely under the threshold, those above
    // loudAbove surely 12 dB over it: the gain there needs no logarithm. The
    // bounds keep a margin of 0.1 %, far beyond the rounding of the level.
    float quietBelow = 0.0f;
    float loudAbove = std::numeric_limits<float>::infinity();

    static EqDynamicGain of (float thresholdDb, float rangeDb) noexcept
    {
        EqDynamicGain g;
        g.thresholdDb = thresholdDb;
        g.rangeDb = rangeDb;
        // The level is floored at -120 dB, which is under a threshold above it.
        if (thresholdDb > -120.0f)
            g.quietBelow = (float) (0.999 * std::pow (10.0, thresholdDb / 20.0));
        g.loudAbove = (float) (1.001 * std::pow (10.0, (thresholdDb + 12.0) / 20.0));
        return g;
    }

    float gainDbFor (float envelope) const noexcept
    {
        if (envelope < quietBelow)
            return 0.0f * rangeDb;   // as the clamp below gives for a level under the threshold
        if (envelope > loudAbove)
            return rangeDb;

        const float levelDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -120.0f) : -120.0f;
        const float x = (levelDb - thresholdDb) / 12.0f;
        return std::clamp (x, 0.0f, 1.0f) * rangeDb;
    }

    // Whether a band at appliedDb designs its filter again for gainDb.
    static bool moves (float gainDb, float appliedDb) noexcept
    {
        return std::abs (gainDb - appliedDb) > 0.03f;
    }
};
} // namespace orvo
