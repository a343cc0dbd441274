/*
 * Compresses one or two channels with a gain they share. For each sample, process() takes the
 * louder side-chain magnitude, turns it into a target reduction, lets appliedReduction() move the
 * smoothed state towards it and applies the resulting gain to both channels, so the stereo image
 * stays put. That state carries over from block to block. prepare() has to run first, since it
 * clears the state and derives the coefficients that depend on the sample rate.
 */
#include "VintageComp.h"

#include "AtomicMax.h"
#include "DynamicsMath.h"
#include "FiniteState.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void VintageComp::prepare (double rate)
{
    sampleRate = rate;
    clearState();
    rmsCoeff = onePoleCoeff (0.01, rate);
    // exp (-2 pi f / rate) puts the DC blocker's pole at 8 Hz; at 48000 Hz that gives about
    // 0.99895.
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 8.0 / rate));
    sidechainHz = -1.0f;
    gainReductionDb.store (0.0f);
}

void VintageComp::clearState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        sidechainHighPass[c].reset();
        lastOut[c] = 0.0f;
        satPrev[c] = 0.0f;
        dcState[c] = 0.0f;
    }
    reductionDb = 0.0f;
    slowReductionDb = 0.0f;
    meanSquare = 0.0f;
}

void VintageComp::recoverFromNonFiniteState() noexcept
{
    // One sum stands in for a test of each value: a NaN or an infinity in any term leaves the
    // total non-finite.
    double total = static_cast<double> (reductionDb) + slowReductionDb + meanSquare;
    for (int c = 0; c < 2; ++c)
        total += finitestate::sum (sidechainHighPass[c]) + lastOut[c] + satPrev[c] + dcState[c];

    if (! finitestate::isFinite (total))
        clearState();
}

// Moves the reduction state towards the target the way the model does and
// returns the reduction to apply.
float VintageComp::appliedReduction (float target) noexcept
{
    // The present depth picks the coefficient, so a release from 10 dB runs fast down to 3 dB and
    // slowly from there. A rising target falls through to the attack below.
    if (model == opto && target <= reductionDb)
    {
        const float c = reductionDb > 3.0f ? fastReleaseCoeff : slowReleaseCoeff;
        reductionDb = (reductionDb - target) * c + target;
        return reductionDb;
    }

    reductionDb = gaincomputer::smooth (reductionDb, target, attackCoeff, releaseCoeff);

    if (model != glue)
        return reductionDb;

    // This follower trails reductionDb, not the target, and half of it is a floor. After a long
    // passage at 6 dB, a fall of reductionDb to 1 dB still applies about 3 dB at first.
    const float c = reductionDb > slowReductionDb ? slowAttackCoeff : slowReleaseCoeff;
    slowReductionDb = (slowReductionDb - reductionDb) * c + reductionDb;
    const float held = 0.5f * slowReductionDb;
    return reductionDb > held ? reductionDb : held;
}

void VintageComp::process (float* first, float* second, int numSamples)
{
    if (numSamples < 1)
        return;

    float* channels[2] = { first, second };
    // A channel that is switched off is neither measured nor written, and its state stands still.
    const bool processed[2] = { processFirst, processSecond };
    const bool feedback = model == variMu;
    const bool rms = model == opto || model == variMu;
    const float slope = gaincomputer::slopeOf (ratio);
    float blockReduction = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        float level = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            if (! processed[c])
                continue;
            // The feedback path hears the previous output sample, because this sample's gain is
            // not known yet. lastOut is stored before bend, makeup and mix, so none of these
            // change the detection.
            const float sidechain = feedback ? lastOut[c] : channels[c][i];
            const float magnitude = std::abs (sidechainHighPass[c].process (sidechain));
            if (magnitude > level)
                level = magnitude;
        }

        if (rms)
        {
            const float square = level * level;
            meanSquare = (meanSquare - square) * rmsCoeff + square;
            level = std::sqrt (meanSquare) * 1.4142135f; // a sine reads as its peak
        }

        float target = gaincomputer::reductionDb (level, thresholdDb, slope, kneeDb);
        if (feedback)
            target *= 1.6f;

        const float applied = appliedReduction (target);
        const float gain = gaincomputer::gainOf (applied);
        if (applied > blockReduction)
            blockReduction = applied;

        // More colour with more reduction, at most 0.25.
        const float bend = std::min (applied * 0.02f, 0.25f);

        for (int c = 0; c < 2; ++c)
        {
            if (! processed[c])
                continue;
            const float x = channels[c][i];
            float y = gain * x;
            lastOut[c] = y;

            if (feedback)
            {
                // y * y is never negative, so the bend adds an offset along with its even
                // harmonics; the next lines remove that offset.
                const float u = bend * y * y + y;
                dcState[c] = dcCoeff * dcState[c] + (u - satPrev[c]);
                satPrev[c] = u;
                y = dcState[c];
            }

            // A mix of 0 leaves x as it was; 1 gives the wet signal with makeup.
            channels[c][i] = x + (y * makeupGain - x) * mix;
        }
    }

    // The state is recursive, so a NaN would otherwise stay in it for good.
    recoverFromNonFiniteState();

    storeMax (gainReductionDb, blockReduction);
}

} // namespace orvo
