#pragma once

#include "BranchFree.h"
#include "DelayedDry.h"
#include "FastTanh.h"
#include "FourTimesOversampler.h"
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
    FourTimesOversampler oversampler;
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
    // 0.0001 a hard clip at 1. Never above 1; a NaN stays NaN.
    static float shape (float a, float softness) noexcept
    {
        return softness < 0.0001f ? hardShape (a, 1.0f - softness) : softShape (a, softness, 1.0f / softness);
    }

    // The two halves of shape, without float branches so that loops over
    // them vectorise; the soft one takes 1 / softness ready.
    static float hardShape (float a, float knee) noexcept
    {
        using namespace branchfree;
        return select (maskIf (aboveButNotNaN (a, knee)), 1.0f, a);
    }

    static float softShape (float a, float softness, float inverseSoftness) noexcept
    {
        using namespace branchfree;
        const float knee = 1.0f - softness;
        const float bent = knee + softness * fastTanh ((a - knee) * inverseSoftness);
        const float held = select (maskIf (aboveButNotNaN (bent, 1.0f)), 1.0f, bent); // rounding could pass 1
        return select (maskIf (atMost (a, knee)), a, held);
    }

private:
    int preparedBlock = 0;
};

} // namespace orvo
