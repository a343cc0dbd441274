#include "Transients.h"

#include "FiniteState.h"
#include "StereoSplit.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void Transients::prepare (double rate)
{
    static constexpr EnvelopePair::Times bandTimes[3] = {
        { 0.0003, 0.030, 0.020, 0.400, 0.013 },
        { 0.0003, 0.014, 0.020, 0.220, 0.003 },
        { 0.0003, 0.007, 0.020, 0.120, 0.0008 },
    };

    sampleRate = rate;
    crossover.prepare (rate);
    for (int k = 0; k < 3; ++k)
        bands[k].prepare (rate, bandTimes[k]);
    smoothCoeff = onePoleCoeff (0.002, rate);

    for (auto& activity : activityDb)
        activity.store (0.0f);
}

void Transients::process (float* first, float* second, int numSamples)
{
    if (numSamples < 1)
        return;

    float blockActivity[3] = { 0.0f, 0.0f, 0.0f };
    for (int done = 0; done < numSamples; done += chunkSize)
        processChunk (first + done, second + done, std::min (chunkSize, numSamples - done), blockActivity);
    recoverFromNonFiniteState();

    for (int k = 0; k < 3; ++k)
        if (std::abs (blockActivity[k]) > std::abs (activityDb[k].load (std::memory_order_relaxed)))
            activityDb[k].store (blockActivity[k], std::memory_order_relaxed);
}

void Transients::recoverFromNonFiniteState() noexcept
{
    double total = finitestate::sum (crossover);
    for (const auto& band : bands)
        total += band.stateSum();

    if (! finitestate::isFinite (total))
    {
        finitestate::clear (crossover);
        for (auto& band : bands)
            band.clear();
    }
}

void Transients::processChunk (float* first, float* second, int numSamples, float (&blockActivity)[3]) noexcept
{
    auto& left = bandBuffers[0];
    auto& right = bandBuffers[1];

    splitStereo (crossover, first, second, numSamples, left, right);

    // Per band in passes, so that the log and exp of different samples are
    // independent of each other; only the cheap followers and the smoothing
    // carry state from sample to sample.
    for (int k = 0; k < 3; ++k)
    {
        // Local copies keep the detector state in registers: the compiler
        // cannot tell that the sample buffers do not alias the members.
        TransientBand band = bands[k];
        const float attack = attackAmount[k], sustain = sustainAmount[k], smooth = smoothCoeff;
        const bool useFirst = processFirst, useSecond = processSecond;
        float* l = left[k];
        float* r = right[k];
        // One value per sample, in turn the follower ratio, the target gain
        // and the smoothed gain in dB.
        float* gainDb = scratch;

        for (int i = 0; i < numSamples; ++i)
        {
            const float lm = useFirst ? std::abs (l[i]) : 0.0f;
            const float rm = useSecond ? std::abs (r[i]) : 0.0f;
            gainDb[i] = band.follow ((lm > rm ? lm : rm) + 1.0e-7f);
        }

        for (int i = 0; i < numSamples; ++i)
            gainDb[i] = EnvelopePair::targetDb (gainDb[i], attack, sustain);

        float activity = blockActivity[k];
        for (int i = 0; i < numSamples; ++i)
        {
            gainDb[i] = band.smoothGain (gainDb[i], smooth);
            if (std::abs (gainDb[i]) > std::abs (activity))
                activity = gainDb[i];
        }
        blockActivity[k] = activity;

        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = EnvelopePair::gainFromDb (gainDb[i]);
            if (useFirst)
                l[i] *= gain;
            if (useSecond)
                r[i] *= gain;
        }
        bands[k] = band;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        first[i] = left[0][i] + left[1][i] + left[2][i];
        second[i] = right[0][i] + right[1][i] + right[2][i];
    }
}

} // namespace orvo
