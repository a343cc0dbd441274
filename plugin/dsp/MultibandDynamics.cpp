/*
 * Compresses a stereo piece in three bands, taking one gain per band and sample from the louder of
 * the processed channels. The crossover splits the piece into the band buffers chunk by chunk,
 * shapeBands scales them in place, and the bands are summed back. The crossover and the smoothed
 * reductions carry over between calls, so both are checked for NaN or infinity after each piece.
 * Coefficients, makeup gains and band settings are only read here and must be set from outside.
 */
#include "MultibandDynamics.h"

#include "AtomicMax.h"
#include "BandChunks.h"
#include "FiniteState.h"
#include "GainComputer.h"
#include "VectorMath.h"

#include <algorithm>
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

    // Shared by the chunks of this call, so each band's peak covers the whole piece.
    float blockReduction[3] = { 0.0f, 0.0f, 0.0f };
    processInBands (crossover, first, second, numSamples, bandBuffers[0], bandBuffers[1],
                    [&] (int count) noexcept { shapeBands (count, blockReduction); });
    recoverFromNonFiniteState();

    for (int k = 0; k < 3; ++k)
        storeMax (gainReductionDb[k], blockReduction[k]);
}

void MultibandDynamics::recoverFromNonFiniteState() noexcept
{
    // One NaN or infinity anywhere makes the total non-finite, so a single test covers the
    // crossover and all three reductions.
    double total = finitestate::sum (crossover);
    for (float reduction : reductionDb)
        total += reduction;

    if (! finitestate::isFinite (total))
    {
        finitestate::clear (crossover);
        for (auto& reduction : reductionDb)
            reduction = 0.0f;
    }
}

void MultibandDynamics::shapeBands (int numSamples, float (&blockReduction)[3]) noexcept
{
    auto& left = bandBuffers[0];
    auto& right = bandBuffers[1];
    const float dry = 1.0f - mix;

    // Per band in passes, so that the levels' logs and the gains' exps run
    // over the whole chunk at once; only the smoothing carries state.
    for (int k = 0; k < 3; ++k)
    {
        // Local copies stay in registers: the compiler cannot tell that the
        // sample buffers do not alias the members.
        const float threshold = bands[k].thresholdDb, slope = gaincomputer::slopeOf (bands[k].ratio), knee = kneeDb;
        const float attack = attackCoeff[k], release = releaseCoeff[k];
        const bool useFirst = processFirst, useSecond = processSecond;
        float* l = left[k];
        float* r = right[k];
        // Holds in turn the linear level, its natural log and the smoothed reduction in dB.
        float* reduction = scratch[0];
        float* gain = scratch[1];

        for (int i = 0; i < numSamples; ++i)
        {
            // A channel that is not processed counts as silence, so it cannot trigger reduction in
            // the other.
            const float lm = useFirst ? std::abs (l[i]) : 0.0f;
            const float rm = useSecond ? std::abs (r[i]) : 0.0f;
            reduction[i] = gaincomputer::limitedLevel (lm > rm ? lm : rm);
        }
        vectormath::log (reduction, numSamples);

        float state = reductionDb[k];
        float peak = blockReduction[k];
        for (int i = 0; i < numSamples; ++i)
        {
            const float target = gaincomputer::lawDb (dbPerNeper * reduction[i], threshold, slope, knee);
            state = gaincomputer::smooth (state, target, attack, release);
            reduction[i] = state;
            gain[i] = -state * nepersPerDb;
            // False for a NaN state, which therefore never reaches the meter.
            if (state > peak)
                peak = state;
        }
        reductionDb[k] = state;
        blockReduction[k] = peak;
        vectormath::exp (gain, numSamples);

        // Makeup applies to the compressed share only: with mix 0.5, makeup 2 and gain 0.5,
        // bandGain is 0.5 + 0.5 x 1 = 1.
        const float wet = makeupGain[k] * mix;
        for (int i = 0; i < numSamples; ++i)
        {
            // 100 dB of reduction or more mutes.
            const float bandGain = dry + (reduction[i] >= 100.0f ? 0.0f : gain[i]) * wet;
            if (useFirst)
                l[i] *= bandGain;
            if (useSecond)
                r[i] *= bandGain;
        }
    }
}

} // namespace orvo
