#include "MultibandDynamics.h"

#include "GainComputer.h"

#include <cmath>

namespace orvo
{

void MultibandDynamics::prepare (double rate)
{
    sampleRate = rate;
    crossover.prepare (rate);
    for (int k = 0; k < 3; ++k)
    {
        reductionDb[k] = 0.0f;
        gainReductionDb[k].store (0.0f);
    }
}

void MultibandDynamics::process (float* first, float* second, int numSamples)
{
    if (numSamples < 1)
        return;

    float blockReduction[3] = { 0.0f, 0.0f, 0.0f };
    const float dry = 1.0f - mix;

    for (int i = 0; i < numSamples; ++i)
    {
        float left[3], right[3];
        crossover.split (0, first[i], left[0], left[1], left[2]);
        crossover.split (1, second[i], right[0], right[1], right[2]);

        for (int k = 0; k < 3; ++k)
        {
            const float l = processFirst ? std::abs (left[k]) : 0.0f;
            const float r = processSecond ? std::abs (right[k]) : 0.0f;
            const float level = l > r ? l : r;

            const float target = gaincomputer::reductionDb (level, bands[k].thresholdDb, bands[k].ratio, kneeDb);
            reductionDb[k] = gaincomputer::smooth (reductionDb[k], target, attackCoeff[k], releaseCoeff[k]);

            const float bandGain = dry + gaincomputer::gainOf (reductionDb[k]) * makeupGain[k] * mix;
            if (processFirst)
                left[k] *= bandGain;
            if (processSecond)
                right[k] *= bandGain;

            if (reductionDb[k] > blockReduction[k])
                blockReduction[k] = reductionDb[k];
        }

        first[i] = left[0] + left[1] + left[2];
        second[i] = right[0] + right[1] + right[2];
    }

    for (int k = 0; k < 3; ++k)
        if (blockReduction[k] > gainReductionDb[k].load (std::memory_order_relaxed))
            gainReductionDb[k].store (blockReduction[k], std::memory_order_relaxed);
}

} // namespace orvo
