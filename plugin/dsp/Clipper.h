#pragma once

#include "BranchFree.h"
#include "DelayedDry.h"
#include "FastTanh.h"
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

    // The static curve for a level a = |driven sample| / ceiling (a >= 0), in
    // units of the ceiling: linear up to the knee at 1 - softness, then
    // knee + softness x tanh ((a - knee) / softness); below a softness of
    // 0.0001 a hard clip at 1. Written without float branches so the
    // processing loop over it vectorises; a NaN stays NaN.
    static float shape (float a, float softness) noexcept
    {
        using namespace branchfree;
        const float knee = 1.0f - softness;
        if (softness < 0.0001f)
            return select (maskIf (aboveButNotNaN (a, knee)), 1.0f, a);
        const float bent = knee + softness * fastTanh ((a - knee) / softness);
        const float bentBelowCeiling = select (maskIf (aboveButNotNaN (bent, 1.0f)), 1.0f, bent); // rounding could pass 1
        return select (maskIf (atMost (a, knee)), a, bentBelowCeiling);
    }

private:
    int preparedBlock = 0;
};

} // namespace orvo
