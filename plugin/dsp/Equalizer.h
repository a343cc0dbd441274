#pragma once
#include "Biquad.h"
#include "EqDynamicGain.h"

namespace orvo
{
// One equalizer band: [0],[1] filter mid, [2],[3] filter side; all four carry
// the same coefficients. The detectors ([0] mid, [1] side) follow the level
// around the band's frequency for a dynamic band.
struct EqBandState
{
    Biquad stages[4];
    Biquad detectors[2];
    float detectorEnvelope = 0.0f;
    float dynGainDb = 0.0f;
    float appliedDynGainDb = 0.0f;
    EqDynamicGain gainRule;   // from the band's threshold and range
};

// A band's parameters as last seen by the mapping.
struct EqBandParams
{
    bool on = false;
    int type = 0;
    int channel = 0;   // 0 Stereo, 1 Mid, 2 Side
    float freq = -1.0f;
    float gainDb = 0.0f;
    float q = 0.71f;
    bool dynamic = false;
    float dynThresholdDb = 0.0f;
    float dynRangeDb = 0.0f;
};

// Only bells and shelves move their gain; a dynamic cut or notch stays static.
inline bool isDynamicCapable (const EqBandParams& p) noexcept
{
    return p.on && p.dynamic && p.type >= 0 && p.type <= 2;
}
} // namespace orvo
