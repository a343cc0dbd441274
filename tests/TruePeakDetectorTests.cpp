/*
 * Checks the true-peak detector against known signals and against a slow, plainly written
 * interpolator. The detector has several routes to the same answer: process() for one sample,
 * processBlock() for many, and staysWithin() followed by skip() to pass over quiet stretches. All
 * of them share a delay line of 12 samples per channel, so the tests run two detectors side by
 * side and compare them after each step. An error in the history left by one call then shows up in
 * the output of a later one.
 */
#include "dsp/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using orvo::TruePeakDetector;

constexpr double pi = 3.14159265358979323846;

double toDb (double linear) { return 20.0 * std::log10 (linear); }

// Largest detector output over a stereo signal (same on both channels).
float detectedPeak (TruePeakDetector& d, const std::vector<float>& x)
{
    // The outputs are magnitudes, so zero is a valid starting value for the maximum.
    float peak = 0.0f;
    for (float s : x)
    {
        float l, r;
        d.process (s, s, l, r);
        // Equal input has to give exactly equal output, as both channels go through the same
        // arithmetic.
        EXPECT_EQ (l, r);
        peak = std::max (peak, l);
    }
    return peak;
}

// The phase advances by 90 degrees per sample, so the signal repeats after four samples and the
// starting phase alone decides how close they come to the crest.
std::vector<float> quarterRateSine (double amplitude, double phaseDegrees, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = float (amplitude * std::sin (pi / 2.0 * i + phaseDegrees * pi / 180.0));
    return x;
}

// Straightforward reading of the interpolator: windowed-sinc taps per phase,
// each phase a dot product with the newest 12 samples.
struct ReferenceInterpolator
{
    int phases;
    std::vector<std::vector<float>> taps;
    std::vector<float> history = std::vector<float> (12, 0.0f); // newest first

    explicit ReferenceInterpolator (int p) : phases (p), taps ((size_t) p, std::vector<float> (12))
    {
        // The prototype filter has 12 taps per phase, 48 for four phases. Phase ph takes every
        // p-th tap from ph on: phase 1 of 4 gets 1, 5, 9 and so on up to 45.
        const int length = 12 * p;
        for (int ph = 0; ph < p; ++ph)
        {
            double sum = 0.0;
            for (int k = 0; k < 12; ++k)
            {
                const int n = ph + k * p;
                // Distance from the filter's centre in input samples. With four phases the centre
                // is 23.5, so tap 0 lies at -5.875.
                const double x = (n - (length - 1) / 2.0) / p;
                const double h = std::abs (x) < 1e-9 ? 1.0 : std::sin (pi * x) / (pi * x);
                // A Hann window sampled at half steps, so it is symmetric and its outermost taps
                // are small but not zero.
                const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (n + 0.5) / length);
                taps[(size_t) ph][(size_t) k] = float (h * w);
                sum += taps[(size_t) ph][(size_t) k];
            }
            // Scaling each phase to a sum of 1 makes a constant input come out unchanged at every
            // phase; without it the phases would disagree on the level.
            for (auto& t : taps[(size_t) ph])
                t = float (t / sum);
        }
    }

    float push (float x)
    {
        // Inserting at the front and dropping the last keeps 12 samples with the newest at index
        // 0, the order in which the taps are stored.
        history.insert (history.begin(), x);
        history.pop_back();
        float peak = 0.0f;
        for (int ph = 0; ph < phases; ++ph)
        {
            float y = 0.0f;
            for (int k = 0; k < 12; ++k)
                y += taps[(size_t) ph][(size_t) k] * history[(size_t) k];
            peak = std::max (peak, std::fabs (y));
        }
        return peak;
    }
};
} // namespace

TEST (TruePeakDetector, QuarterRateSinesReadTheirTruePeak)
{
    // Sines at a quarter of the rate whose sample peaks lie up to 3 dB under
    // the true peak; the detector must find it within +0.2 / -0.4 dB.
    struct Case { double amplitude, phase, expectedDb; };
    // 20 log10 (0.5) is -6.02 and 20 log10 (1.41) is 2.98. The last case shows that peaks above
    // full scale are measured and not limited.
    const Case cases[] = { { 0.5, 0.0, -6.02 }, { 0.5, 45.0, -6.02 }, { 0.5, 60.0, -6.02 },
                           { 0.5, 67.5, -6.02 }, { 1.41, 45.0, 2.98 } };

    for (int phases : { 4, 8, 16 })
        for (const auto& c : cases)
        {
            // A new detector per case, so no history carries over. The upper limit also covers the
            // onset, where the signal starts against an empty delay line.
            TruePeakDetector d;
            d.setPhases (phases);
            const double measured = toDb (detectedPeak (d, quarterRateSine (c.amplitude, c.phase, 4800)));
            SCOPED_TRACE (::testing::Message() << phases << " phases, phase " << c.phase);
            EXPECT_LE (measured, c.expectedDb + 0.2);
            EXPECT_GE (measured, c.expectedDb - 0.4);
        }

    // The 45 degree case really hides the peak between samples.
    const auto x = quarterRateSine (0.5, 45.0, 16);
    float samplePeak = 0.0f;
    for (float s : x)
        samplePeak = std::max (samplePeak, std::fabs (s));
    // At 45 degrees each sample has the magnitude 0.5 x 0.7071 = 0.3536, which is -9.03 dB and 3
    // dB below the true peak.
    EXPECT_NEAR (toDb (samplePeak), -9.03, 0.01);
}

TEST (TruePeakDetector, ImpulseAndSquareWave)
{
    TruePeakDetector d; // 4 phases from construction
    EXPECT_EQ (d.phaseCount, 4);

    std::vector<float> impulse (32, 0.0f);
    // An impulse reads out the taps one after another, so the peak is the largest tap. With four
    // phases the nearest tap is 1/8 sample off centre, where the sinc is about 0.974 before
    // windowing and scaling. The zeros after the impulse let it pass through all 12 positions.
    impulse[3] = 1.0f;
    EXPECT_NEAR (detectedPeak (d, impulse), 0.973f, 0.002f);

    std::vector<float> square (800);
    // The samples never exceed 1, but the interpolated curve overshoots at each jump, so the true
    // peak is higher.
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i % 40) < 20 ? 1.0f : -1.0f;
    EXPECT_NEAR (detectedPeak (d, square), 1.26f, 0.02f);
}

TEST (TruePeakDetector, MatchesStraightforwardInterpolator)
{
    // Sample by sample and in blocks of uneven length, against a plain
    // reading of the design, for the vectorised phase counts and one other,
    // with four lanes and (where the processor has them) eight.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // Zero is included, so empty blocks are tested as well.
    std::uniform_int_distribution<int> blockLength (0, 150);

    for (bool wide : { false, true })
    {
        for (int phases : { 4, 8, 16, 3 })
        {
            TruePeakDetector single, blocked;
            // The detector sets wideLanes itself at construction. Where it is off, the wide round
            // is skipped and never forced on.
            if (wide && ! blocked.wideLanes)
                continue;
            blocked.wideLanes = wide;
            single.setPhases (phases);
            blocked.setPhases (phases);
            ReferenceInterpolator refLeft (phases), refRight (phases);

            std::vector<float> left, right, peaksLeft, peaksRight;
            // The detectors are not cleared between blocks, so each block starts on the history of
            // the one before, at an arbitrary position in the delay line.
            for (int b = 0; b < 40; ++b)
            {
                const int n = blockLength (rng);
                left.resize ((size_t) n);
                right.resize ((size_t) n);
                // A peak is never negative, so an output that processBlock() fails to write stands
                // out as -1.
                peaksLeft.assign ((size_t) n, -1.0f);
                peaksRight.assign ((size_t) n, -1.0f);
                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] = dist (rng);
                    // Half the amplitude on the right makes swapped channels visible.
                    right[(size_t) i] = 0.5f * dist (rng);
                }

                blocked.processBlock (left.data(), right.data(), peaksLeft.data(), peaksRight.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    float pl, pr;
                    single.process (left[(size_t) i], right[(size_t) i], pl, pr);
                    const float expectedLeft = refLeft.push (left[(size_t) i]);
                    const float expectedRight = refRight.push (right[(size_t) i]);
                    // The reference may add its products in another order, so a few units in the
                    // last place are allowed. Between the two detectors the comparison below is
                    // exact.
                    ASSERT_FLOAT_EQ (pl, expectedLeft) << phases << " phases";
                    ASSERT_FLOAT_EQ (pr, expectedRight) << phases << " phases";
                    ASSERT_EQ (peaksLeft[(size_t) i], pl) << phases << " phases, wide " << wide << ", block " << b << ", sample " << i;
                    ASSERT_EQ (peaksRight[(size_t) i], pr) << phases << " phases, wide " << wide << ", block " << b << ", sample " << i;
                }
            }
        }
    }
}

TEST (TruePeakDetector, FewerPhasesIgnoreTheRest)
{
    TruePeakDetector d;
    d.setPhases (16);
    // Row 9 is used with 16 phases but not with 4. Its value is kept to show that setPhases (4)
    // leaves the unused rows as they were.
    const float phase9Tap = d.coeffs[9][5];
    d.setPhases (4);
    EXPECT_EQ (d.phaseCount, 4);
    EXPECT_EQ (d.coeffs[9][5], phase9Tap);
    EXPECT_NE (phase9Tap, 0.0f);

    TruePeakDetector fresh;
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i)
    {
        const float x = dist (rng);
        float a, b, c, e;
        d.process (x, -x, a, b);
        // This detector never had 16 phases. Equal output shows that leftover rows have no
        // influence on the result.
        fresh.process (x, -x, c, e);
        ASSERT_EQ (a, c);
        ASSERT_EQ (b, e);
    }
}

TEST (TruePeakDetector, NaNShowsThenLeavesAndClearEmptiesTheDelayLine)
{
    TruePeakDetector d;
    float l, r;
    d.process (0.5f, 0.5f, l, r);
    d.process (std::numeric_limits<float>::quiet_NaN(), 0.25f, l, r);
    EXPECT_TRUE (std::isnan (l));
    EXPECT_FALSE (std::isnan (r));

    // Twelve samples are exactly enough to push the NaN out of the delay line. With only 0.1 left
    // in it, every phase returns 0.1 because its taps sum to 1.
    for (int i = 0; i < 12; ++i)
        d.process (0.1f, 0.1f, l, r);
    EXPECT_NEAR (l, 0.1f, 1e-6f);

    d.clear();
    EXPECT_EQ (d.delayIndex, 0);
    for (const auto& ch : d.delayLine)
        for (float s : ch)
            EXPECT_EQ (s, 0.0f);
    d.process (0.0f, 0.0f, l, r);
    EXPECT_EQ (l, 0.0f);
    // clear() resets the history and the index but keeps the number of phases.
    EXPECT_EQ (d.phaseCount, 4);
}

TEST (TruePeakDetector, StaysWithinOnlyWhereNoInterpolatedPointExceeds)
{
    // Runs of uneven length, noise or quarter-rate sines with the crest
    // between samples, at amplitudes around a level of 0.5. Where
    // staysWithin() says yes, no output of process() may exceed the level,
    // and skip() must leave the history process() leaves; where it says no,
    // processBlock() follows and must agree with process().
    const float level = 0.5f;
    // The sines make the samples misleading: at amplitude 0.7 they reach only 0.495, below the
    // level of 0.5, while the crest between them is at 0.7. The index drawn from 0 to 6 must match
    // the seven entries.
    const float amplitudes[] = { 0.0f, 0.05f, 0.2f, 0.26f, 0.35f, 0.6f, 0.7f };
    for (int phases : { 4, 8, 16, 3 })
    {
        TruePeakDetector checked, plain;
        checked.setPhases (phases);
        plain.setPhases (phases);
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::uniform_int_distribution<int> runLength (0, 90), pick (0, 6);
        int within = 0, beyond = 0;
        // Counts on through all runs, noise included, so the sine keeps its place on the sample
        // grid and its crests stay midway between samples.
        long t = 0;

        std::vector<float> left, right, peaksLeft, peaksRight;
        for (int run = 0; run < 400; ++run)
        {
            const int n = runLength (rng);
            const float amplitude = amplitudes[pick (rng)];
            const bool sine = run % 2 == 0;
            left.resize ((size_t) n);
            right.resize ((size_t) n);
            peaksLeft.resize ((size_t) n);
            peaksRight.resize ((size_t) n);
            for (int i = 0; i < n; ++i, ++t)
            {
                left[(size_t) i] = sine ? float (amplitude * std::sin (pi / 2.0 * double (t) + pi / 4.0)) : amplitude * dist (rng);
                right[(size_t) i] = sine ? -left[(size_t) i] : amplitude * dist (rng);
            }

            float largest = 0.0f;
            std::vector<float> expectedLeft ((size_t) n), expectedRight ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                // This detector sees every sample and so holds the history the other one must
                // have, whichever branch that takes.
                plain.process (left[(size_t) i], right[(size_t) i], expectedLeft[(size_t) i], expectedRight[(size_t) i]);
                largest = std::max ({ largest, expectedLeft[(size_t) i], expectedRight[(size_t) i] });
            }

            SCOPED_TRACE (::testing::Message() << phases << " phases, run " << run << ", amplitude " << amplitude);
            // The call must not touch the history, since either skip() or processBlock() is then
            // given the same samples.
            if (checked.staysWithin (left.data(), right.data(), n, level))
            {
                ++within;
                ASSERT_LE (largest, level);
                // A wrong history after skip() is not visible here; it shows in a later run that
                // goes through processBlock().
                checked.skip (left.data(), right.data(), n);
            }
            else
            {
                ++beyond;
                checked.processBlock (left.data(), right.data(), peaksLeft.data(), peaksRight.data(), n);
                ASSERT_EQ (peaksLeft, expectedLeft);
                ASSERT_EQ (peaksRight, expectedRight);
            }
        }
        // Both answers come up often, so neither branch goes untested.
        EXPECT_GT (within, 60) << phases << " phases";
        EXPECT_GT (beyond, 60) << phases << " phases";
    }

    TruePeakDetector d;
    const float broken[] = { 0.1f, std::numeric_limits<float>::quiet_NaN(), 0.1f };
    // The level is so high that only the NaN can be the reason for the answer no.
    EXPECT_FALSE (d.staysWithin (broken, broken, 3, 1.0e30f));
    const float quiet[] = { 0.1f, -0.1f, 0.1f };
    EXPECT_TRUE (d.staysWithin (quiet, quiet, 3, 1.0f));
    // The samples already reach 0.1 themselves, so nothing is left for the curve between them and
    // the answer has to be no.
    EXPECT_FALSE (d.staysWithin (quiet, quiet, 3, 0.1f));
}
