/*
 * Designs the crossover's filters and clears their states; the header's split runs them. prepare
 * must be followed by setFrequencies before audio is split, because it leaves the old coefficients
 * in place. Both channels get the same design but keep their own states.
 */
#include "Crossover3.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

namespace
{
constexpr double pi = 3.14159265358979323846;

struct ButterworthPair
{
    BiquadCoeffs lowPass;
    BiquadCoeffs highPass;
};

// Second-order Butterworth (Q = 1/sqrt 2) low- and high-pass at freq.
ButterworthPair designButterworth (double sampleRate, double freq)
{
    const double nyquistLimit = 0.49 * sampleRate;
    const double f = std::isnan (freq) ? nyquistLimit : std::min (freq, nyquistLimit);
    const double w = 2.0 * pi * f / sampleRate;
    const double c = std::cos (w);
    // The general sin(w) / (2Q) with Q = 1/sqrt 2 becomes sin(w) / sqrt 2.
    const double alpha = std::sin (w) / 1.41421356;
    const double a0 = 1.0 + alpha;

    ButterworthPair pair;
    pair.lowPass = { (1.0 - c) / 2.0 / a0, (1.0 - c) / a0, (1.0 - c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    pair.highPass = { (1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
    return pair;
}

// Two equal Butterworth stages in series form one fourth-order Linkwitz-Riley filter, 6 dB down at
// the edge. Only coefficients change, so sound continues through a redesign.
void setPair (Biquad (&stages)[2], const BiquadCoeffs& coeffs)
{
    stages[0].coeffs = coeffs;
    stages[1].coeffs = coeffs;
}

void resetPair (Biquad (&stages)[2])
{
    stages[0].reset();
    stages[1].reset();
}
} // namespace

void Crossover3::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // No real edge is negative, so the next setFrequencies redesigns both edges for the new rate
    // even when the frequencies are unchanged.
    lowEdgeHz = -1.0f;
    highEdgeHz = -1.0f;

    for (auto& ch : channels)
    {
        resetPair (ch.lowPass1);
        resetPair (ch.highPass1);
        resetPair (ch.lowPass2);
        resetPair (ch.highPass2);
        resetPair (ch.compLowPass);
        resetPair (ch.compHighPass);
    }
}

void Crossover3::setFrequencies (float f1, float f2)
{
    // Moving f1 alone can move the upper edge: with f2 at 220, f1 = 200 gives 250, while f1 = 160
    // gives 220.
    const float upper = upperEdgeFor (f1, f2);

    if (f1 != lowEdgeHz)
    {
        lowEdgeHz = f1;
        const auto pair = designButterworth (sampleRate, f1);
        for (auto& ch : channels)
        {
            setPair (ch.lowPass1, pair.lowPass);
            setPair (ch.highPass1, pair.highPass);
        }
    }

    if (upper != highEdgeHz)
    {
        highEdgeHz = upper;
        const auto pair = designButterworth (sampleRate, upper);
        for (auto& ch : channels)
        {
            setPair (ch.lowPass2, pair.lowPass);
            // The low band's allpass must share the upper edge, or its phase would no longer match
            // that of mid + high.
            setPair (ch.compLowPass, pair.lowPass);
            setPair (ch.highPass2, pair.highPass);
            setPair (ch.compHighPass, pair.highPass);
        }
    }
}

} // namespace orvo
