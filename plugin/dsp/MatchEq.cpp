#include "MatchEq.h"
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
        activeBands[activeCount++] = k;
    }
    stagingLock.exit();
}

void MatchEq::process (float* first, float* second, int n)
{
    pickUpStagedGains();
    if (n < 1 || activeCount == 0 || ! (processFirst || processSecond))
        return;

    // Each sample runs through every active section in turn; a section's
    // output depends only on its own input sequence, so this gives exactly the
    // result of filtering the whole piece section by section, while the
    // sections' (and the two channels') recursions overlap in the processor.
    if (processFirst && processSecond)
    {
        for (int i = 0; i < n; ++i)
        {
            float a = first[i], b = second[i];
            for (int k = 0; k < activeCount; ++k)
            {
                const int band = activeBands[k];
                a = filters[0][band].process (a);
                b = filters[1][band].process (b);
            }
            first[i] = a;
            second[i] = b;
        }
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
} // namespace orvo
