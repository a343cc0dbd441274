#include "Clipper.h"

#include "AtomicMax.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void Clipper::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    clipDb.store (0.0f);
}

void Clipper::resetState() noexcept
{
    oversampler.reset();
    dryPath.reset();
}

float Clipper::shape (float a, float soft) noexcept
{
    const float k = 1.0f - soft;
    if (a <= k)
        return a;
    if (soft < 0.0001f)
        return 1.0f;
    return k + soft * std::tanh ((a - k) / soft);
}

void Clipper::process (float* first, float* second, int numSamples) noexcept
{
    if (dryPath.layoutSwitched (processFirst, processSecond))
    {
        // The history holds the other signal domain (left/right against mid/side).
        oversampler.reset();
        dryPath.clearRings();
    }

    const float drive = driveGain, ceiling = ceilingGain, soft = softness;
    float peak = 0.0f;

    auto clipChannel = [&] (float* samples, int count, bool counted) noexcept
    {
        float channelPeak = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            const float v = samples[i] * drive;
            const float a = std::abs (v) / ceiling;
            const float y = ceiling * shape (a, soft);
            samples[i] = v < 0.0f ? -y : y;
            channelPeak = std::max (channelPeak, a);
        }
        if (counted)
            peak = std::max (peak, channelPeak);
    };

    const bool finite = runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples,
                                        processFirst, processSecond,
                                        [&] (float* up0, float* up1, int count) noexcept
                                        {
                                            clipChannel (up0, count, processFirst);
                                            clipChannel (up1, count, processSecond);
                                        });
    if (! finite)
        oversampler.reset();

    if (peak > 1.0f)
        storeMax (clipDb, 20.0f * std::log10 (peak));
}

} // namespace orvo
