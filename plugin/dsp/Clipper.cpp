/*
 * Drives, clips and meters two channels at the oversampled rate. process hands runOversampled a
 * callback that shapes both channels in place and gathers their peak, then publishes the overshoot
 * in dB once the whole piece is done. prepare must come first, as it sets the block size that
 * process passes on.
 */
#include "Clipper.h"

#include "AtomicMax.h"
#include "BranchFree.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

namespace
{
// Clips one oversampled channel in place and returns the largest a = |v| /
// ceiling it saw, as bits (a >= 0, so the bits order like the values).
template <typename Shape>
uint32_t clipChannel (float* samples, int count, float drive, float ceiling, Shape shape) noexcept
{
    using namespace branchfree;
    uint32_t peakBits = 0;
    const float inverseCeiling = 1.0f / ceiling;
    for (int i = 0; i < count; ++i)
    {
        const float v = samples[i] * drive;
        const float a = std::abs (v) * inverseCeiling;
        // The curve sees only magnitudes; the sign is put back afterwards. With drive 2, ceiling
        // 0.5 and softness 0, a sample of -0.4 gives v = -0.8 and a = 1.6, and leaves as -0.5.
        samples[i] = withSignOf (ceiling * shape (a), v);
        peakBits = std::max (peakBits, bitsOf (a));
    }
    return peakBits;
}

uint32_t clipChannel (float* samples, int count, float drive, float ceiling, float soft) noexcept
{
    // Decided once per call, so the sample loop has no such branch and 1 / soft is never taken
    // near zero.
    if (soft < 0.0001f)
    {
        const float knee = 1.0f - soft;
        return clipChannel (samples, count, drive, ceiling, [knee] (float a) noexcept { return Clipper::hardShape (a, knee); });
    }
    const float inverseSoft = 1.0f / soft;
    return clipChannel (samples, count, drive, ceiling, [soft, inverseSoft] (float a) noexcept { return Clipper::softShape (a, soft, inverseSoft); });
}
} // namespace

void Clipper::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    clipDb.store (0.0f);
}

// Leaves clipDb alone, so a reading not yet taken survives.
void Clipper::resetState() noexcept
{
    oversampler.reset();
    dryPath.reset();
}

void Clipper::process (float* first, float* second, int numSamples) noexcept
{
    uint32_t peakBits = 0;
    runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples, processFirst, processSecond,
                    [&] (float* up0, float* up1, int count) noexcept
                    {
                        const uint32_t p0 = clipChannel (up0, count, driveGain, ceilingGain, softness);
                        const uint32_t p1 = clipChannel (up1, count, driveGain, ceilingGain, softness);
                        // Only processed channels count.
                        peakBits = std::max ({ peakBits, processFirst ? p0 : 0u, processSecond ? p1 : 0u });
                    },
                    [this]() noexcept { oversampler.reset(); }); // the clipper's only history

    const float peak = branchfree::fromBits (peakBits);
    // A peak of 1.6 publishes about 4.1 dB. At or below the ceiling nothing is stored, and a NaN
    // peak also fails the test.
    if (peak > 1.0f)
        storeMax (clipDb, 20.0f * std::log10 (peak));
}

} // namespace orvo
