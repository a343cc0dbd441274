#include "Exciter.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void Exciter::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    crossover.prepare (2.0 * hostRate);
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 8.0 / (2.0 * hostRate)));
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
}

void Exciter::clearHistory() noexcept
{
    oversampler.reset();
    for (auto& ch : crossover.channels)
        for (auto* stages : { ch.lowPass1, ch.highPass1, ch.lowPass2, ch.highPass2, ch.compLowPass, ch.compHighPass })
        {
            stages[0].reset();
            stages[1].reset();
        }
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
}

void Exciter::resetState() noexcept
{
    clearHistory();
    dryPath.reset();
}

float Exciter::curve (int curveMode, float h) noexcept
{
    switch (curveMode)
    {
        case 0: return std::tanh (h);
        case 1: return h >= 0.0f ? std::tanh (h) : std::tanh (1.6f * h) / 1.6f;
        case 2: return std::atan (1.5707963f * h) * 0.63661975f;
        default:
        {
            const float c = std::clamp (h, -1.0f, 1.0f);
            return 1.5f * (c - c * c * c / 3.0f);
        }
    }
}

float Exciter::processSample (int channel, float x) noexcept
{
    float band[3];
    crossover.split (channel, x, band[0], band[1], band[2]);

    const bool wanted = channel == 0 ? processFirst : processSecond;
    if (wanted)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (amount[k] > 0.0f)
            {
                const float h = band[k] * driveGain[k];
                const float y = curve (mode[k], h);
                band[k] = band[k] + (y / driveGain[k] - band[k]) * amount[k] * mix;
            }
        }
    }

    const float u = band[0] + band[1] + band[2];
    const float out = dcCoeff * dcOut[channel] + (u - dcIn[channel]);
    dcIn[channel] = u;
    dcOut[channel] = out;
    return out;
}

void Exciter::process (float* first, float* second, int numSamples) noexcept
{
    if (dryPath.layoutSwitched (processFirst, processSecond))
    {
        // The history holds the other signal domain (left/right against mid/side).
        clearHistory();
        dryPath.clearRings();
    }

    const bool finite = runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples,
                                        processFirst, processSecond,
                                        [this] (float* up0, float* up1, int count) noexcept
                                        {
                                            for (int i = 0; i < count; ++i)
                                            {
                                                up0[i] = processSample (0, up0[i]);
                                                up1[i] = processSample (1, up1[i]);
                                            }
                                        });
    if (! finite)
        clearHistory();
}

} // namespace orvo
