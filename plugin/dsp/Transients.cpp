#include "Transients.h"

#include "AtomicMax.h"
#include "BandChunks.h"
#include "FiniteState.h"
#include "VectorMath.h"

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
    processInBands (crossover, first, second, numSamples, bandBuffers[0], bandBuffers[1],
                    [&] (int count) noexcept { shapeBands (count, blockActivity); });
    recoverFromNonFiniteState();

    for (int k = 0; k < 3; ++k)
        storeLargerMagnitude (activityDb[k], blockActivity[k]);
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

void Transients::shapeBands (int numSamples, float (&blockActivity)[3]) noexcept
{
    auto& left = bandBuffers[0];
    auto& right = bandBuffers[1];

    // Per band in passes, so that the logs of the follower ratios and the
    // exps of the gains run over the whole chunk at once; only the followers
    // and the smoothing carry state from sample to sample.
    for (int k = 0; k < 3; ++k)
    {
        // Local copies keep the detector state in registers: the compiler
        // cannot tell that the sample buffers do not alias the members.
        TransientBand band = bands[k];
        const float attack = attackAmount[k], sustain = sustainAmount[k], smooth = smoothCoeff;
        const bool useFirst = processFirst, useSecond = processSecond;
        float* l = left[k];
        float* r = right[k];
        float* gainDb = scratch[0];
        float* gain = scratch[1];

        // Fast followers into gain, slow ones into gainDb, then their ratio.
        for (int i = 0; i < numSamples; ++i)
        {
            const float lm = useFirst ? std::abs (l[i]) : 0.0f;
            const float rm = useSecond ? std::abs (r[i]) : 0.0f;
            band.advance ((lm > rm ? lm : rm) + 1.0e-7f);
            gain[i] = band.envFast;
            gainDb[i] = band.envSlow;
        }
        for (int i = 0; i < numSamples; ++i)
            gain[i] /= gainDb[i];
        vectormath::log (gain, numSamples);

        float activity = blockActivity[k];
        for (int i = 0; i < numSamples; ++i)
        {
            const float target = EnvelopePair::targetFromRatioDb (dbPerNeper * gain[i], attack, sustain);
            gainDb[i] = band.smoothGain (target, smooth);
            gain[i] = gainDb[i] * nepersPerDb;
            if (std::abs (gainDb[i]) > std::abs (activity))
                activity = gainDb[i];
        }
        blockActivity[k] = activity;
        vectormath::exp (gain, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const float g = gainDb[i] <= -100.0f ? 0.0f : gain[i];
            if (useFirst)
                l[i] *= g;
            if (useSecond)
                r[i] *= g;
        }
        bands[k] = band;
    }
}

} // namespace orvo
