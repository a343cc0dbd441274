#include "MatchEq.h"
#include "FiniteState.h"
#include <algorithm>
#include <cmath>

namespace orvo
{
double MatchEq::bandCentreHz (int k)
{
    const float exponent = (float) (2 * k - 16) / 3.0f;
    return (double) (1000.0f * std::exp2 (exponent));
}

BiquadCoeffs MatchEq::peakingSection (double rate, double centreHz, double gainDb)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * std::min (centreHz, 0.49 * rate) / rate;
    const double alpha = std::sin (w0) / 3.2;
    const double a0 = 1.0 + alpha / a;
    BiquadCoeffs c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * std::cos (w0) / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.a1 = c.b1;
    c.a2 = (1.0 - alpha / a) / a0;
    return c;
}

bool MatchEq::runsSection (float gainDb, double centreHz, double rate)
{
    return std::abs (gainDb) >= 0.02f && centreHz < 0.45 * rate;
}

MatchEq::Response MatchEq::responseFor (const float* gainsDb, float amount, double rate)
{
    Response response;
    response.sampleRate = rate;
    for (int k = 0; k < numBands; ++k)
    {
        const float g = gainsDb[k] * amount;
        const double centre = bandCentreHz (k);
        if (runsSection (g, centre, rate))
            response.sections[response.count++] = peakingSection (rate, centre, g);
    }
    return response;
}

double MatchEq::Response::magnitudeDb (double freq) const
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += sections[i].magnitudeDb (freq, sampleRate);
    return sum;
}

void MatchEq::prepare (double rate)
{
    sampleRate = rate;
    for (auto& row : filters)
        for (auto& section : row)
            section.reset();
    appliedVersion = -1;
    appliedAmount = -1.0f;
}

void MatchEq::stageGains (const float* gainsDb)
{
    const juce::SpinLock::ScopedLockType lock (stagingLock);
    std::copy (gainsDb, gainsDb + numBands, stagedGains);
    stagingVersion.fetch_add (1);
}

void MatchEq::pickUpStagedGains()
{
    // NaN on either side compares unequal, so it forces a pick-up.
    if (stagingVersion.load() == appliedVersion && amount == appliedAmount)
        return;
    if (! stagingLock.tryEnter())
        return;

    std::copy (stagedGains, stagedGains + numBands, currentGains);
    appliedVersion = stagingVersion.load();
    appliedAmount = amount;

    bool wasActive[numBands] {};
    for (int k = 0; k < activeCount; ++k)
        wasActive[activeBands[k]] = true;
    activeCount = 0;

    for (int k = 0; k < numBands; ++k)
    {
        const float g = currentGains[k] * amount;
        const double centre = bandCentreHz (k);
        if (! runsSection (g, centre, sampleRate))
            continue;

        const auto coeffs = peakingSection (sampleRate, centre, g);
        filters[0][k].coeffs = coeffs;
        filters[1][k].coeffs = coeffs;
        // A skipped section kept the state it had when it stopped; it comes
        // back from silence rather than from that old state.
        if (! wasActive[k])
        {
            filters[0][k].reset();
            filters[1][k].reset();
        }
        activeBands[activeCount++] = k;
    }
    stagingLock.exit();
}

void MatchEq::process (float* first, float* second, int n)
{
    pickUpStagedGains();
    if (n < 1 || activeCount == 0 || ! (processFirst || processSecond))
        return;
    filterActiveSections (first, second, n);
    clearNonFiniteStates();
}

void MatchEq::clearNonFiniteStates() noexcept
{
    // A sample near the float limit overflows between the sections; the
    // states it made non-finite would stay so for good.
    double total = 0.0;
    for (int k = 0; k < activeCount; ++k)
        for (const auto& row : filters)
            total += finitestate::sum (row[activeBands[k]]);
    if (finitestate::isFinite (total))
        return;
    for (auto& row : filters)
        for (auto& section : row)
            section.reset();
}

void MatchEq::filterActiveSections (float* first, float* second, int n) noexcept
{
    // Each sample runs through every active section in turn; a section's
    // output depends only on its own input sequence, so this gives exactly the
    // result of filtering the whole piece section by section, while the
    // sections' recursions overlap in the processor.
    if (processFirst && processSecond)
    {
        processBothChannels (first, second, n);
        return;
    }

    const int channel = processFirst ? 0 : 1;
    float* samples = channel == 0 ? first : second;
    for (int i = 0; i < n; ++i)
    {
        float x = samples[i];
        for (int k = 0; k < activeCount; ++k)
            x = filters[channel][activeBands[k]].process (x);
        samples[i] = x;
    }
}

namespace
{
using Pair = double __attribute__ ((vector_size (16)));
using FloatPair = float __attribute__ ((vector_size (8)));
} // namespace

// The two channels' sections side by side in the two lanes of one SIMD
// register: each lane does exactly what Biquad::process does, in the same
// order and with its output rounded to float, so the result is bit for bit
// that of the two channels filtered one by one, with half the instructions.
// (count >= 1: the caller runs it only with sections in use.)
void MatchEq::processBothChannels (float* first, float* second, int n) noexcept
{
    Pair b0[numBands], b1[numBands], b2[numBands], a1[numBands], a2[numBands], s1[numBands], s2[numBands];
    const int count = activeCount;
    for (int k = 0; k < count; ++k)
    {
        const Biquad& l = filters[0][activeBands[k]];
        const Biquad& r = filters[1][activeBands[k]];
        b0[k] = Pair { l.coeffs.b0, r.coeffs.b0 };
        b1[k] = Pair { l.coeffs.b1, r.coeffs.b1 };
        b2[k] = Pair { l.coeffs.b2, r.coeffs.b2 };
        a1[k] = Pair { l.coeffs.a1, r.coeffs.a1 };
        a2[k] = Pair { l.coeffs.a2, r.coeffs.a2 };
        s1[k] = Pair { l.s1, r.s1 };
        s2[k] = Pair { l.s2, r.s2 };
    }

    // A wavefront: at step t, section k filters sample t - k. The sections of
    // one step do not wait on each other (each takes what the section before
    // it gave one step earlier), so their recursions overlap, where a sample
    // taken through all sections in turn waits on every one of them. Each
    // section still sees its own input in order, so nothing changes but the
    // order of independent work. The piece starts and ends with every section
    // on its own samples: nothing is held over to the next piece.
    Pair carry[numBands]; // carry[k]: what section k - 1 gave for section k
    const int steps = n + count - 1;
    for (int t = 0; t < steps; ++t)
    {
        const int lowest = std::max (0, t - n + 1), highest = std::min (count - 1, t);
        // From the last section down, so that each takes its carry before the one below replaces it.
        for (int k = highest; k >= lowest; --k)
        {
            const Pair x = k == 0 ? Pair { first[t], second[t] } : carry[k];
            const Pair y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            const Pair out = __builtin_convertvector (__builtin_convertvector (y, FloatPair), Pair);
            if (k + 1 < count)
            {
                carry[k + 1] = out;
            }
            else
            {
                first[t - k] = (float) out[0];
                second[t - k] = (float) out[1];
            }
        }
    }

    for (int k = 0; k < count; ++k)
    {
        Biquad& l = filters[0][activeBands[k]];
        Biquad& r = filters[1][activeBands[k]];
        l.s1 = s1[k][0], l.s2 = s2[k][0];
        r.s1 = s1[k][1], r.s2 = s2[k][1];
    }
}
} // namespace orvo
