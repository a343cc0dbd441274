#include "Transients.h"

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

    for (int i = 0; i < numSamples; ++i)
    {
        float left[3], right[3];
        crossover.split (0, first[i], left[0], left[1], left[2]);
        crossover.split (1, second[i], right[0], right[1], right[2]);

        for (int k = 0; k < 3; ++k)
        {
            const float l = processFirst ? std::abs (left[k]) : 0.0f;
            const float r = processSecond ? std::abs (right[k]) : 0.0f;
            const float d = (l > r ? l : r) + 1.0e-7f;

            const float gainDb = bands[k].step (d, attackAmount[k], sustainAmount[k], smoothCoeff);
            const float gain = EnvelopePair::gainFromDb (gainDb);
            if (processFirst)
                left[k] *= gain;
            if (processSecond)
                right[k] *= gain;

            if (std::abs (gainDb) > std::abs (blockActivity[k]))
                blockActivity[k] = gainDb;
        }

        first[i] = left[0] + left[1] + left[2];
        second[i] = right[0] + right[1] + right[2];
    }

    for (int k = 0; k < 3; ++k)
        if (std::abs (blockActivity[k]) > std::abs (activityDb[k].load (std::memory_order_relaxed)))
            activityDb[k].store (blockActivity[k], std::memory_order_relaxed);
}

} // namespace orvo
