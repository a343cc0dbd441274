#pragma once

#include "DelayedDry.h"
#include "OversampledFrame.h"

#include <atomic>

namespace orvo
{

// Soft-knee clipper at four times the host rate. Publishes in clipDb how far
// the driven signal went over the ceiling (largest since the window took it).
class Clipper
{
public:
    std::atomic<float> clipDb { 0.0f };
    Oversampler oversampler { 2, 2, Oversampler::filterHalfBandPolyphaseIIR, true, true };
    DelayedDry dryPath;
    float driveGain = 1.0f;
    float ceilingGain = 1.0f;
    float softness = 0.0f; // 0..0.9; the knee starts at (1 - softness) of the ceiling
    bool processFirst = true, processSecond = true;

    void prepare (double hostRate, int maxBlock);
    void process (float* first, float* second, int numSamples) noexcept;
    int latencyInSamples() const { return roundedLatency (oversampler); }

    // Silences every delay line, so the next piece starts as after preparation.
    void resetState() noexcept;

    // The static curve for a level a = |driven sample| / ceiling, in units of the ceiling.
    static float shape (float a, float softness) noexcept;

private:
    int preparedBlock = 0;
};

} // namespace orvo
