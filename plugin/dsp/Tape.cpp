#include "Tape.h"

#include "AtomicMax.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void Tape::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    sampleRate = 2.0 * hostRate;
    clearHistory();
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 6.0 / sampleRate));
    speed = -1; // the next parameter mapping designs the filters
    drivePeak.store (0.0f);
}

void Tape::clearHistory() noexcept
{
    oversampler.reset();
    for (auto& ch : channels)
    {
        ch.emphasis.reset();
        ch.deEmphasis.reset();
        ch.headBump.reset();
        ch.rollOff.reset();
        ch.dcIn = 0.0f;
        ch.dcOut = 0.0f;
    }
}

void Tape::resetState() noexcept
{
    clearHistory();
    dryPath.reset();
}

void Tape::process (float* first, float* second, int numSamples) noexcept
{
    if (dryPath.layoutSwitched (processFirst, processSecond))
    {
        // The history holds the other signal domain (left/right against mid/side).
        clearHistory();
        dryPath.clearRings();
    }

    // tanh (bias) is constant over the piece: the offset to remove and the
    // slope at rest that the curve is normalised by.
    const float drive = driveGain;
    const float restLevel = std::tanh (bias);
    const float restSlope = 1.0f - restLevel * restLevel;
    const float wet = mix;
    float peak = 0.0f;

    auto tapeChannel = [&] (Channel& ch, float* samples, int count) noexcept
    {
        float channelPeak = peak;
        for (int i = 0; i < count; ++i)
        {
            const float x = samples[i];
            const float e = ch.emphasis.process (x);
            const float d = e * drive * 0.25f;
            const float s = (std::tanh (bias + d) - restLevel) / restSlope * 4.0f / drive;
            const float r = ch.rollOff.process (ch.headBump.process (ch.deEmphasis.process (s)));
            const float o = dcCoeff * ch.dcOut + (r - ch.dcIn);
            ch.dcIn = r;
            ch.dcOut = o;
            samples[i] = x + (o - x) * wet;
            channelPeak = std::max (channelPeak, std::abs (d));
        }
        peak = channelPeak;
    };

    const bool finite = runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples,
                                        processFirst, processSecond,
                                        [&] (float* up0, float* up1, int count) noexcept
                                        {
                                            tapeChannel (channels[0], up0, count);
                                            tapeChannel (channels[1], up1, count);
                                        });
    if (! finite)
        clearHistory();

    if (peak > 0.0f)
        storeMax (drivePeak, peak);
}

} // namespace orvo
