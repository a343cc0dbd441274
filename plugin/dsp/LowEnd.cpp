/*
 * Splits each sample into a low and a high band, scales the low band by one transient gain shared
 * by both channels, adds harmonics of the rectified low band and sums everything in place. The
 * filters and the envelope carry their state from call to call, so prepare() has to come before
 * the first process(). Each call ends by checking that state and clearing it if it is no longer
 * finite.
 */
#include "LowEnd.h"

#include "AtomicMax.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void LowEnd::prepare (double rate)
{
    sampleRate = rate;
    lastFreq = -1.0f;
    lastSubDb = -100.0f;

    clearState();
    envelope.prepare (rate, { 0.0003, 0.030, 0.020, 0.400, 0.013 });
    smoothCoeff = onePoleCoeff (0.002, rate);
    activityDb.store (0.0f);
}

void LowEnd::clearState() noexcept
{
    for (auto& stage : lowPass)
        stage.reset();
    for (auto& stage : highPass)
        stage.reset();
    for (auto& stage : subShelf)
        stage.reset();
    harmonicHighPass.reset();
    harmonicLowPass.reset();
    envelope.clear();
}

void LowEnd::recoverFromNonFiniteState() noexcept
{
    // A single NaN or infinity survives the additions, so one test of the total covers every
    // filter and the envelope.
    double total = envelope.stateSum() + finitestate::sum (harmonicHighPass) + finitestate::sum (harmonicLowPass);
    for (int i = 0; i < 4; ++i)
        total += finitestate::sum (lowPass[i]) + finitestate::sum (highPass[i]);
    for (const auto& stage : subShelf)
        total += finitestate::sum (stage);

    if (! finitestate::isFinite (total))
        clearState();
}

void LowEnd::process (float* first, float* second, int numSamples)
{
    if (numSamples < 1)
        return;

    float* channels[2] = { first, second };
    const bool processed[2] = { processFirst, processSecond };
    const float harmonicGain = harmonics * 0.7f;
    const float attack = punch, decay = sustain, smooth = smoothCoeff;
    const bool addHarmonics = harmonics > 0.0f;
    float blockActivity = 0.0f;

    // A local copy keeps the detector in registers: the compiler cannot tell
    // that the sample buffers do not alias the member.
    EnvelopePair detectorPair = envelope;

    for (int i = 0; i < numSamples; ++i)
    {
        float low[2], high[2];
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            low[c] = lowPass[2 * c + 1].process (lowPass[2 * c].process (x));
            high[c] = highPass[2 * c + 1].process (highPass[2 * c].process (x));
        }

        // With both channels on, the detector hears their mean: lows of 0.5 and -0.5 cancel to 0.
        const float detector = (processFirst && processSecond) ? (low[0] + low[1]) * 0.5f
                               : processFirst                  ? low[0]
                                                               : low[1];
        const float rectified = std::abs (detector);

        const float gainDb = detectorPair.step (rectified + 1.0e-7f, attack, decay, smooth);
        const float gain = EnvelopePair::gainFromDb (gainDb);
        // With the running value as first argument, std::max ignores a NaN gain.
        blockActivity = std::max (blockActivity, std::abs (gainDb));

        // Full-wave rectification doubles the frequency; the band-pass keeps
        // the harmonics near the low band and removes the rectifier's DC.
        float harmonic = 0.0f;
        if (addHarmonics)
            harmonic = harmonicLowPass.process (harmonicHighPass.process (rectified)) * harmonicGain;

        for (int c = 0; c < 2; ++c)
        {
            // A channel switched off still gets the sum of its bands, so it keeps the crossover's
            // phase shift like the processed one.
            if (processed[c])
                channels[c][i] = subShelf[c].process (low[c] * gain) + high[c] + harmonic;
            else
                channels[c][i] = low[c] + high[c];
        }
    }

    // The copy goes back before the check, which reads the member; written later, it would undo a
    // clear.
    envelope = detectorPair;
    recoverFromNonFiniteState();

    storeMax (activityDb, blockActivity);
}

} // namespace orvo
