#pragma once

#include "Crossover3.h"
#include "DelayedDry.h"
#include "OversampledFrame.h"

namespace orvo
{

// Three-band harmonic exciter at twice the host rate: each band is saturated
// by its own curve and blended in by its amount; a DC blocker follows.
class Exciter
{
public:
    Oversampler oversampler { 2, 1, Oversampler::filterHalfBandPolyphaseIIR, true, true };
    DelayedDry dryPath;
    Crossover3 crossover; // runs at twice the host rate
    float amount[3] {};   // 0..1 per band: low, mid, high
    float driveGain[3] { 1.0f, 1.0f, 1.0f };
    int mode[3] {};       // curve: 0 Warm, 1 Tube, 2 Tape, anything else Retro
    float mix = 1.0f;
    float dcCoeff = 0.0f;
    float dcIn[2] {}, dcOut[2] {};
    bool processFirst = true, processSecond = true;

    void prepare (double hostRate, int maxBlock);
    void process (float* first, float* second, int numSamples) noexcept;
    int latencyInSamples() const { return roundedLatency (oversampler); }

    // Silences every delay line and filter state, keeping the coefficients,
    // so the next piece starts as after preparation.
    void resetState() noexcept;

    // One oversampled sample of one channel through crossover, curves and DC
    // blocker. process computes the same a block at a time.
    float processSample (int channel, float x) noexcept;

    static float curve (int curveMode, float h) noexcept;

    // A band's drive from its amount in percent: 0.12 dB per percent.
    static float driveGainFor (float amountPercent) noexcept;

    // One band sample moved toward its curve's output, brought back to the
    // input's scale, by the amount (0..1) and the mix (0..1).
    static float blend (float dry, float curved, float drive, float amount, float mix) noexcept
    {
        return dry + (curved / drive - dry) * amount * mix;
    }

    // One level through a band: its curve at the drive, blended in.
    static float shape (int curveMode, float x, float drive, float amount, float mix) noexcept
    {
        return blend (x, curve (curveMode, x * drive), drive, amount, mix);
    }

private:
    void processOversampled (float* first, float* second, int count) noexcept;
    void clearHistory() noexcept;

    int preparedBlock = 0;
};

} // namespace orvo
