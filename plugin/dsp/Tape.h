#pragma once

#include "Biquad.h"
#include "DelayedDry.h"
#include "OversampledFrame.h"

#include <atomic>
#include <vector>

namespace orvo
{

// Tape stage at twice the host rate: pre-emphasis, biased tanh saturation,
// de-emphasis, head bump and roll-off, DC blocker and mix. Publishes in
// drivePeak the largest level that entered the saturation.
class Tape
{
public:
    struct Channel
    {
        Biquad emphasis, deEmphasis, headBump, rollOff;
        float dcIn = 0.0f, dcOut = 0.0f;
    };

    std::atomic<float> drivePeak { 0.0f };
    Oversampler oversampler { 2, 1, Oversampler::filterHalfBandPolyphaseIIR, true, true };
    DelayedDry dryPath;
    double sampleRate = 88200.0; // twice the host rate: the rate the filters are designed at
    Channel channels[2];
    float driveGain = 1.0f;
    float bias = 0.0f; // 0..0.12
    float mix = 1.0f;
    float dcCoeff = 0.0f;
    int speed = -1;    // last tape speed designed, -1 = none
    float bumpPct = -1.0f, highPct = -1.0f; // last bump and high settings designed
    bool processFirst = true, processSecond = true;

    void prepare (double hostRate, int maxBlock);
    void process (float* first, float* second, int numSamples) noexcept;
    int latencyInSamples() const { return roundedLatency (oversampler); }

    // Silences every delay line and filter state, keeping the coefficients,
    // so the next piece starts as after preparation.
    void resetState() noexcept;

private:
    void processOversampled (float* first, float* second, int count) noexcept;
    void clearHistory() noexcept;

    int preparedBlock = 0;
    float piecePeak = 0.0f;
    std::vector<float> shaped; // per channel, one oversampled piece between the filter passes
};

} // namespace orvo
