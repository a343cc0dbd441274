#pragma once

#include "Biquad.h"
#include "BiquadCoeffs.h"
#include "FastTanh.h"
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

    // The settings behind the sound, shared by the parameter mapping and the
    // tape display so that the picture and the sound agree.
    static float driveGainFor (float drivePercent) noexcept;   // 0..16 dB
    static float biasFor (float drivePercent) noexcept;        // 0..0.12
    static BiquadCoeffs headBumpFor (double rate, int speed, float bumpPercent) noexcept;
    static BiquadCoeffs rollOffFor (double rate, int speed) noexcept;

    // The saturation for one emphasised sample x: a biased tanh with its rest
    // offset removed and its slope at rest normalised, so quiet levels pass
    // unchanged. restLevel = tanh (bias), restSlope = 1 - restLevel^2.
    static float saturate (float x, float drive, float bias, float restLevel, float restSlope) noexcept
    {
        const float d = x * drive * 0.25f;
        return (fastTanh (bias + d) - restLevel) / restSlope * 4.0f / drive;
    }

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
