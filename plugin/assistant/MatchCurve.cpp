/*
 * Finds the EQ gains that bend the source's spectrum towards the reference's. The level
 * differences are centred, smoothed and clamped into matchCurve, then thinned to one target per
 * section and solved against the filters' combined response. Without two valid sets of levels,
 * zeros are still staged, which clears an earlier match.
 */
#include "../PluginProcessor.h"
#include "../Identifiers.h"
#include <complex>

namespace orvo
{
namespace
{
    constexpr int numLevels = 30;

    // Radius of the triangular smoothing for a "match_smooth" percentage.
    int smoothingRadius (float percent)
    {
        const float s = percent * 0.01f;
        // Written as a negation so that NaN also returns 0 instead of reaching the int conversion.
        // 40% gives radius 1, 100% gives 3.
        if (! (s >= 0.0f))
            return 0;
        return (int) std::nearbyint (3.0f * std::min (s, 1.0f)); // halves to even
    }

    // u is z^-1 at the wanted frequency and u2 its square. The coefficients must be normalised to
    // a0 = 1; the floor keeps the logarithm finite.
    double sectionResponseDb (const BiquadCoeffs& c, std::complex<double> u, std::complex<double> u2)
    {
        const auto h = (c.b0 + c.b1 * u + c.b2 * u2) / (1.0 + c.a1 * u + c.a2 * u2);
        return 20.0 * std::log10 (std::max (std::abs (h), 1e-9));
    }
} // namespace

void OrvoMasterProcessor::updateMatchCurve()
{
    float gains[MatchEq::numBands] {};
    std::fill (std::begin (matchCurve), std::end (matchCurve), 0.0f);

    if (refBandLevelsValid && srcBandLevelsValid)
    {
        float d[numLevels];
        for (int i = 0; i < numLevels; ++i)
            d[i] = refBandLevels[i] - srcBandLevels[i];

        // Align on the middle bands so a plain level offset is no correction.
        float mean = 0.0f;
        // Bands 9 to 21 are 13 bands, so the divisor must change with the bounds.
        for (int i = 9; i <= 21; ++i)
            mean += d[i] / 13.0f;
        for (auto& v : d)
            v -= mean;

        const auto* smooth = apvts.getRawParameterValue (id::matchSmooth);
        const int r = smoothingRadius (smooth != nullptr ? smooth->load() : 0.0f);

        for (int i = 0; i < numLevels; ++i)
        {
            float sum = 0.0f, weights = 0.0f;
            // Radius 2 weights the bands 1, 2, 3, 2, 1. Past either end the outermost band is
            // repeated.
            for (int o = -r; o <= r; ++o)
            {
                const float w = (float) (r + 1 - std::abs (o));
                sum += w * d[juce::jlimit (0, numLevels - 1, i + o)];
                weights += w;
            }
            const float limit = (i < 2 || i > 27) ? 6.0f : 12.0f;
            const float v = sum / weights;
            matchCurve[i] = juce::jlimit (-limit, limit, v);
        }

        float targets[MatchEq::numBands];
        for (int k = 0; k < MatchEq::numBands; ++k)
        {
            // Section k sits on level 2k. The first has no lower neighbour, so level 0 counts for
            // 0.75.
            const float below = matchCurve[std::max (2 * k - 1, 0)];
            targets[k] = 0.25f * below + 0.5f * matchCurve[2 * k] + 0.25f * matchCurve[2 * k + 1];
        }

        // Relaxation against the combined response of all sections in use.
        const double rate = sampleRate;
        for (int pass = 0; pass < 16; ++pass)
        {
            for (int j = 0; j < MatchEq::numBands; ++j)
            {
                const double phase = -2.0 * juce::MathConstants<double>::pi * MatchEq::bandCentreHz (j) / rate;
                const double c = std::cos (phase), s = std::sin (phase);
                const std::complex<double> u (c, s), u2 (c * c - s * s, 2.0 * c * s);

                double response = 0.0;
                for (int k = 0; k < MatchEq::numBands; ++k)
                {
                    const double centre = MatchEq::bandCentreHz (k);
                    if (std::abs (gains[k]) > 0.01f && centre < 0.45 * rate)
                        response += sectionResponseDb (MatchEq::peakingSection (rate, centre, gains[k]), u, u2);
                }
                // Neighbouring sections overlap, so each step takes only 0.6 of the remaining
                // error, and later sections already see the new gain.
                gains[j] = juce::jlimit (-12.0f, 12.0f, gains[j] + 0.6f * (targets[j] - (float) response));
            }
        }
    }

    matchEq.stageGains (gains);
}
} // namespace orvo
