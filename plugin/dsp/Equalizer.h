#pragma once
#include "Biquad.h"

namespace orvo
{
// One equalizer band: [0],[1] filter mid, [2],[3] filter side.
struct EqBandState
{
    Biquad stages[4];
    Biquad detectors[2];
    float detectorEnvelope = 0.0f;
    float dynGainDb = 0.0f;
    float appliedDynGainDb = 0.0f;
};

// A band's parameters as last seen by the mapping.
struct EqBandParams
{
    bool on = false;
    int type = 0;
    int channel = 0;
    float freq = -1.0f;
    float gainDb = 0.0f;
    float q = 0.71f;
    bool dynamic = false;
    float dynThresholdDb = 0.0f;
    float dynRangeDb = 0.0f;
};
} // namespace orvo
