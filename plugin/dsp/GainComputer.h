#pragma once

#include "DynamicsMath.h"

#include <cmath>

namespace orvo
{

// Soft-knee compressor law shared by the two compressors.
namespace gaincomputer
{

// The slope of the law above the knee, 1 - 1 / ratio; callers compute it
// once per block rather than dividing per sample.
inline float slopeOf (float ratio) noexcept
{
    return 1.0f - 1.0f / ratio;
}

// Detector levels below 1e-6 (-120 dB), 0 and NaN all read as -120 dB.
inline float limitedLevel (float level) noexcept
{
    return level > 1.0e-6f ? level : 1.0e-6f;
}

// Target gain reduction in dB (0 or positive) for a level in dB.
// The knee is centred on the threshold and kneeDb wide; a knee of 0 is hard.
inline float lawDb (float levelDb, float thresholdDb, float slope, float kneeDb) noexcept
{
    if (levelDb < -120.0f)
        levelDb = -120.0f;

    const float over = levelDb - thresholdDb;

    if (kneeDb > 0.0f && kneeDb >= 2.0f * std::abs (over))
    {
        const float intoKnee = over + 0.5f * kneeDb;
        return slope * intoKnee * intoKnee / (2.0f * kneeDb);
    }

    return over > 0.0f ? slope * over : 0.0f;
}

// The same for a linear detector level.
inline float reductionDb (float level, float thresholdDb, float slope, float kneeDb) noexcept
{
    return lawDb (gainToDb (limitedLevel (level)), thresholdDb, slope, kneeDb);
}

// One smoothing step of a reduction state towards a target.
inline float smooth (float state, float target, float attackCoeff, float releaseCoeff) noexcept
{
    const float c = target > state ? attackCoeff : releaseCoeff;
    return (state - target) * c + target;
}

// Linear gain of a reduction in dB; 100 dB or more mutes.
inline float gainOf (float reductionDb) noexcept
{
    return reductionDb >= 100.0f ? 0.0f : dbToGain (-reductionDb);
}

} // namespace gaincomputer
} // namespace orvo
