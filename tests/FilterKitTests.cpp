/*
 * Checks filters and a three-band crossover against answers reached another way: analog formulas,
 * closed-form values, or a Fourier transform of the measured impulse response. The frequency tests
 * share one path: design coefficients, feed in a single 1.0 followed by zeros until the output
 * dies away, transform that response at one frequency and compare in decibels. The helpers that
 * measure responses stop at a cap of 2^21 samples, so several tests first assert that the length
 * is below it. The remaining tests compare exact values, because clamping, resetting, skipping a
 * redesign and block processing must not change a single bit.
 */
#include "../plugin/dsp/Biquad.h"
#include "../plugin/dsp/BiquadCoeffs.h"
#include "../plugin/dsp/Crossover3.h"
#include "../plugin/dsp/StereoSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
using orvo::Biquad;
using orvo::BiquadCoeffs;
using orvo::Crossover3;
using orvo::EqType;

constexpr double pi = 3.14159265358979323846;
constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

// Takes an amplitude, not a power: 0.5 gives about -6.02 and 1e-4 gives -80. Zero gives minus
// infinity, which no finite tolerance accepts.
double toDb (double linear) { return 20.0 * std::log10 (linear); }

// Magnitude of the DFT of a (decayed) impulse response at one frequency.
double dftMagnitude (const std::vector<double>& h, double freq, double sampleRate)
{
    const double w = 2.0 * pi * freq / sampleRate;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * static_cast<double> (n));
    return std::abs (sum);
}

// Runs an impulse through a cascade of stages until the response has died out.
std::vector<double> impulseResponse (std::vector<Biquad> stages)
{
    // The stages arrive by value, so the caller's filters keep their own states and can be used
    // again.
    std::vector<double> h;
    int quietRun = 0;
    for (int n = 0; n < (1 << 21) && quietRun < 64; ++n)
    {
        float x = n == 0 ? 1.0f : 0.0f;
        for (auto& s : stages)
            x = s.process (x);
        h.push_back (x);

        // The states are tested along with the output, since an oscillating response passes near
        // zero while energy is still stored in the filter. The run of 64 quiet samples starts
        // again at the first loud one.
        bool quiet = std::abs (x) < 1e-13;
        for (auto& s : stages)
            quiet = quiet && std::abs (s.s1) < 1e-13 && std::abs (s.s2) < 1e-13;
        quietRun = quiet ? quietRun + 1 : 0;
    }
    return h;
}

std::vector<double> impulseResponse (const BiquadCoeffs& c)
{
    Biquad stage;
    stage.coeffs = c;
    return impulseResponse (std::vector<Biquad> { stage });
}

// Independent reference: the analog prototype of each cookbook shape, taken
// through the bilinear transform prewarped at the design frequency, evaluated
// as |H(j Omega)| with Omega = tan(w/2) / tan(w0/2).
double prototypeMagnitude (EqType type, double sampleRate, double f0, double q, double gainDb, double f)
{
    const double w0 = 2.0 * pi * f0 / sampleRate;
    const double w = 2.0 * pi * f / sampleRate;
    // At the design frequency the two tangents cancel and s is exactly j, so s * s + 1 vanishes.
    // That gives easy hand checks: the bell reduces to A * A, each cut to q, and the notch to
    // zero.
    const std::complex<double> s (0.0, std::tan (w / 2.0) / std::tan (w0 / 2.0));
    // Dividing by 40 rather than 20 makes A the square root of the linear gain. The bell reaches A
    // * A at its centre, the full gain, while a shelf reaches A at its design frequency, half the
    // gain in decibels.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double rA = std::sqrt (A);
    const auto den = s * s + s / q + 1.0;

    switch (type)
    {
        case EqType::bell:      return std::abs ((s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0));
        case EqType::lowShelf:  return std::abs (A * (s * s + (rA / q) * s + A) / (A * s * s + (rA / q) * s + 1.0));
        case EqType::highShelf: return std::abs (A * (A * s * s + (rA / q) * s + 1.0) / (s * s + (rA / q) * s + A));
        case EqType::lowCut:    return std::abs (s * s / den);
        case EqType::highCut:   return std::abs (1.0 / den);
        case EqType::notch:     return std::abs ((s * s + 1.0) / den);
    }
    return 1.0;
}

constexpr EqType allTypes[] = { EqType::bell, EqType::lowShelf, EqType::highShelf,
                                EqType::lowCut, EqType::highCut, EqType::notch };

std::vector<double> logGrid (double from, double to, int points)
{
    // Steps have a constant ratio and both ends are included. At least two points are needed,
    // because one point would divide zero by zero in the exponent.
    std::vector<double> grid;
    for (int i = 0; i < points; ++i)
        grid.push_back (from * std::pow (to / from, i / double (points - 1)));
    return grid;
}

} // namespace

TEST (BiquadCoeffs, MagnitudeMatchesPrototypeAndMeasuredResponse)
{
    // The highest design frequency, 14000, stays below half of the lowest rate, 22050, so no case
    // here depends on frequency limiting.
    const double designFreqs[] = { 45.0, 1000.0, 14000.0 };
    const double qs[] = { 0.4, 0.70710678, 4.0 };
    const double gains[] = { -12.0, 7.5 };

    for (double rate : rates)
        for (EqType type : allTypes)
            for (double f0 : designFreqs)
                for (double q : qs)
                    for (double gain : gains)
                    {
                        // The gain is passed for the cuts and the notch too. Their reference
                        // formulas ignore it, so those designs must come out the same for both
                        // gains.
                        const auto c = BiquadCoeffs::make (type, rate, f0, q, gain);
                        const auto h = impulseResponse (c);
                        // A response cut off at the cap would make the transform below
                        // meaningless, so the test stops here instead of reporting misleading
                        // differences.
                        ASSERT_LT (h.size(), size_t (1 << 21)) << "response did not decay";

                        // The grid ends at 0.45 of the rate, 19845 Hz at 44100, short of the half
                        // rate where the tangent in the reference grows without bound.
                        for (double f : logGrid (20.0, 0.45 * rate, 9))
                        {
                            const double reference = prototypeMagnitude (type, rate, f0, q, gain, f);
                            const double designed = c.magnitudeDb (f, rate);
                            const double measured = dftMagnitude (h, f, rate);
                            SCOPED_TRACE (::testing::Message() << "type " << int (type) << " rate " << rate
                                                               << " f0 " << f0 << " q " << q << " gain " << gain
                                                               << " at " << f);
                            // Near zero amplitude a tiny rounding error becomes a large decibel
                            // error, so the comparison changes units at -80 dB, which is 1e-4 in
                            // linear terms.
                            if (toDb (reference) > -80.0)
                            {
                                EXPECT_NEAR (designed, toDb (reference), 0.01);
                                // The measurement is compared with the designed curve, not the
                                // reference, which ties the sample processing to the same
                                // coefficients that magnitudeDb evaluates.
                                EXPECT_NEAR (toDb (measured), designed, 0.01);
                            }
                            else
                            {
                                // Deep in a stop band compare linear amplitude.
                                EXPECT_NEAR (std::pow (10.0, designed / 20.0), reference, 1e-4);
                                EXPECT_NEAR (measured, reference, 1e-4);
                            }
                        }
                    }
}

TEST (BiquadCoeffs, ClosedFormPoints)
{
    for (double rate : rates)
        for (double f0 : { 60.0, 1000.0, 9000.0 })
        {
            SCOPED_TRACE (::testing::Message() << "rate " << rate << " f0 " << f0);
            for (double gain : { -9.0, 4.0, 15.0 })
            {
                const auto bell = impulseResponse (BiquadCoeffs::make (EqType::bell, rate, f0, 1.3, gain));
                EXPECT_NEAR (toDb (dftMagnitude (bell, f0, rate)), gain, 0.01);

                for (EqType shelf : { EqType::lowShelf, EqType::highShelf })
                {
                    const auto h = impulseResponse (BiquadCoeffs::make (shelf, rate, f0, 0.7, gain));
                    // A shelf's design frequency is the midpoint of its slope: a gain of 15 must
                    // measure 7.5 dB here, and -9 must measure -4.5.
                    EXPECT_NEAR (toDb (dftMagnitude (h, f0, rate)), gain / 2.0, 0.01);
                }
            }

            // A cut's magnitude at its design frequency equals q, so 1 / sqrt (2) gives -3.0103
            // dB. Two such stages in series double that to -6.0206, the value the crossover's
            // bands also have at their edges.
            const double butterworthQ = 1.0 / std::sqrt (2.0);
            for (EqType cut : { EqType::lowCut, EqType::highCut })
            {
                Biquad stage;
                stage.coeffs = BiquadCoeffs::make (cut, rate, f0, butterworthQ, 0.0);
                EXPECT_NEAR (toDb (dftMagnitude (impulseResponse ({ stage }), f0, rate)), -3.0103, 0.01);
                EXPECT_NEAR (toDb (dftMagnitude (impulseResponse ({ stage, stage }), f0, rate)), -6.0206, 0.01);
            }
        }
}

TEST (BiquadCoeffs, OutOfRangeTypeIsPassThrough)
{
    for (int type : { 6, -1, 100 })
    {
        // The result must be b0 = 1 with every other coefficient zero, so output equals input
        // exactly and the 12 dB gain has no effect.
        const auto c = BiquadCoeffs::make (static_cast<EqType> (type), 48000.0, 1000.0, 2.0, 12.0);
        EXPECT_EQ (c.b0, 1.0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }
}

TEST (BiquadCoeffs, FrequencyAndQAreLimited)
{
    const double rate = 48000.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (EqType type : allTypes)
    {
        // The upper limit is 0.49 of the rate, 23520 Hz here. Designing at that value gives the
        // coefficients that 28800, one million and NaN must all reproduce.
        const auto atLimit = BiquadCoeffs::make (type, rate, 0.49 * rate, 1.0, 6.0);
        for (double freq : { 0.6 * rate, 1.0e6, nan })
        {
            // Exact equality also rules out NaN coefficients, since NaN never equals itself.
            const auto c = BiquadCoeffs::make (type, rate, freq, 1.0, 6.0);
            EXPECT_EQ (c.b0, atLimit.b0);
            EXPECT_EQ (c.b1, atLimit.b1);
            EXPECT_EQ (c.a1, atLimit.a1);
            EXPECT_EQ (c.a2, atLimit.a2);
        }

        // Q is limited from below at 0.05. A NaN ends up at this lower limit, while a NaN
        // frequency ends up at the upper one, so the order of the comparisons in the limiting code
        // matters.
        const auto minQ = BiquadCoeffs::make (type, rate, 1000.0, 0.05, 6.0);
        for (double q : { 0.0, -3.0, nan })
        {
            const auto c = BiquadCoeffs::make (type, rate, 1000.0, q, 6.0);
            EXPECT_EQ (c.b0, minQ.b0);
            EXPECT_EQ (c.b2, minQ.b2);
            EXPECT_EQ (c.a2, minQ.a2);
        }
    }
}

TEST (BiquadCoeffs, ZeroGainShapesAreFlatAndNotchHitsTheFloor)
{
    for (EqType type : { EqType::bell, EqType::lowShelf, EqType::highShelf })
    {
        // With zero gain A is 1 and each numerator equals its denominator, so the curve must be
        // flat up to 22000 Hz, just under the half rate of 22050.
        const auto c = BiquadCoeffs::make (type, 44100.0, 700.0, 0.9, 0.0);
        for (double f : logGrid (5.0, 22000.0, 25))
            EXPECT_NEAR (c.magnitudeDb (f, 44100.0), 0.0, 1e-9);
    }

    const auto notch = BiquadCoeffs::make (EqType::notch, 48000.0, 3000.0, 2.0, 0.0);
    // The notch is zero at its centre, where a plain logarithm would give minus infinity.
    // magnitudeDb returns a finite -180 instead.
    EXPECT_NEAR (notch.magnitudeDb (3000.0, 48000.0), -180.0, 1e-6);
}

TEST (Biquad, DefaultIsPassThroughAndResetKeepsCoefficients)
{
    Biquad stage;
    for (float x : { 0.5f, -1.0f, 0.25f, 3.0f })
        EXPECT_EQ (stage.process (x), x);

    stage.coeffs = BiquadCoeffs::make (EqType::highCut, 48000.0, 500.0, 0.7, 0.0);
    // This output comes from cleared states, so getting it again after the reset shows both that
    // the states were cleared and that the coefficients were kept.
    const float first = stage.process (1.0f);
    stage.process (0.3f);
    EXPECT_NE (stage.s1, 0.0);
    stage.reset();
    EXPECT_EQ (stage.s1, 0.0);
    EXPECT_EQ (stage.s2, 0.0);
    EXPECT_EQ (stage.process (1.0f), first);
}

namespace
{
std::vector<double> crossoverSumResponse (Crossover3& xo, int channel)
{
    std::vector<double> h;
    int quietRun = 0;
    for (int n = 0; n < (1 << 21) && quietRun < 256; ++n)
    {
        float low, mid, high;
        xo.split (channel, n == 0 ? 1.0f : 0.0f, low, mid, high);
        const double sum = double (low) + double (mid) + double (high);
        h.push_back (sum);
        // Absolute values are added so that bands cancelling each other do not pass for silence.
        // Only outputs are watched here, not filter states, and the required quiet run is 256
        // samples.
        quietRun = std::abs (low) + std::abs (mid) + std::abs (high) < 1e-14f ? quietRun + 1 : 0;
    }
    return h;
}
} // namespace

TEST (Crossover3, BandsSumToFlatMagnitude)
{
    struct Edges { float f1, f2; };
    // The upper edge is held to at least 1.25 times the lower one. Thus 800 and 800 become 800 and
    // 1000, while 6000 needs only 7500 and its 7600 stays as given.
    const Edges cases[] = { { 120.0f, 2500.0f },   // far apart
                            { 40.0f, 16000.0f },   // very far apart
                            { 1000.0f, 1100.0f },  // clamped to 1250
                            { 800.0f, 800.0f },    // clamped, equal
                            { 6000.0f, 7600.0f } };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& e : cases)
        {
            Crossover3 xo;
            // The rate has to be set first, because prepare forgets the edges and clears the
            // states.
            xo.prepare (rate);
            xo.setFrequencies (e.f1, e.f2);
            const auto h = crossoverSumResponse (xo, 0);
            ASSERT_LT (h.size(), size_t (1 << 21));

            // Only the magnitude of the sum is required to be flat; its phase may still turn with
            // frequency.
            for (double f : logGrid (10.0, 0.45 * rate, 40))
                EXPECT_NEAR (toDb (dftMagnitude (h, f, rate)), 0.0, 0.01)
                    << "rate " << rate << " edges " << e.f1 << "/" << e.f2 << " at " << f;
        }
}

TEST (Crossover3, BandsAreLinkwitzRileyAtTheEdges)
{
    // Each band is -6.02 dB at its own edge(s): the low band at f1 and the
    // high band at the upper edge are LR4 sections times allpasses.
    const double rate = 48000.0;
    Crossover3 xo;
    xo.prepare (rate);
    xo.setFrequencies (200.0f, 5000.0f);

    std::vector<double> low, high;
    for (int n = 0; n < 200000; ++n)
    {
        float l, m, hi;
        xo.split (0, n == 0 ? 1.0f : 0.0f, l, m, hi);
        low.push_back (l);
        high.push_back (hi);
    }
    EXPECT_NEAR (toDb (dftMagnitude (low, 200.0, rate)), -6.0206, 0.01);
    EXPECT_NEAR (toDb (dftMagnitude (high, 5000.0, rate)), -6.0206, 0.01);
    // Both limits are far looser than a slope of 24 dB per octave would give: 10000 Hz lies about
    // 5.6 octaves above the low band's edge, and 100 Hz equally far below the high band's.
    EXPECT_LT (toDb (dftMagnitude (low, 10000.0, rate)), -60.0);
    EXPECT_LT (toDb (dftMagnitude (high, 100.0, rate)), -80.0);
}

TEST (Crossover3, UpperEdgeRule)
{
    Crossover3 xo;
    EXPECT_EQ (xo.sampleRate, 44100.0);
    // An edge of -1 stands for no design yet, and prepare returns to it.
    EXPECT_EQ (xo.lowEdgeHz, -1.0f);
    EXPECT_EQ (xo.highEdgeHz, -1.0f);

    xo.prepare (48000.0);
    xo.setFrequencies (1000.0f, 1100.0f);
    EXPECT_FLOAT_EQ (xo.highEdgeHz, 1250.0f);

    xo.setFrequencies (1000.0f, 4000.0f);
    EXPECT_EQ (xo.lowEdgeHz, 1000.0f);
    EXPECT_EQ (xo.highEdgeHz, 4000.0f);

    // A repeated call writes nothing: mark a stage and see it survive.
    xo.channels[1].lowPass2[0].coeffs.b0 = 42.0;
    xo.setFrequencies (1000.0f, 4000.0f);
    EXPECT_EQ (xo.channels[1].lowPass2[0].coeffs.b0, 42.0);

    // Equal edges give 4000 * 1.25 = 5000. The changed pair must trigger a redesign, which
    // overwrites the 42 planted above.
    xo.setFrequencies (4000.0f, 4000.0f);
    EXPECT_EQ (xo.lowEdgeHz, 4000.0f);
    EXPECT_EQ (xo.highEdgeHz, 5000.0f);
    EXPECT_NE (xo.channels[1].lowPass2[0].coeffs.b0, 42.0);

    // Both channels carry the same design.
    EXPECT_EQ (xo.channels[0].compHighPass[1].coeffs.a1, xo.channels[1].compHighPass[1].coeffs.a1);
    EXPECT_EQ (xo.channels[0].lowPass1[0].coeffs.b0, xo.channels[1].lowPass1[0].coeffs.b0);
}

TEST (Crossover3, ChannelsKeepSeparateStatesAndPrepareClears)
{
    Crossover3 xo;
    xo.prepare (44100.0);
    xo.setFrequencies (150.0f, 3000.0f);

    for (int n = 0; n < 256; ++n)
    {
        float l, m, h;
        xo.split (0, std::sin (0.05f * n), l, m, h);
        // Channel 1 hears only silence while channel 0 is driven, so any nonzero output here would
        // mean that state leaks between channels.
        xo.split (1, 0.0f, l, m, h);
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (m, 0.0f);
        EXPECT_EQ (h, 0.0f);
    }

    // A redesign keeps states; prepare clears them and forgets the edges.
    EXPECT_NE (xo.channels[0].lowPass1[0].s1, 0.0);
    // Keeping the states lets the edges move while audio is running without restarting the filters
    // from silence.
    xo.setFrequencies (300.0f, 3000.0f);
    EXPECT_NE (xo.channels[0].lowPass1[0].s1, 0.0);
    xo.prepare (96000.0);
    EXPECT_EQ (xo.channels[0].lowPass1[0].s1, 0.0);
    EXPECT_EQ (xo.channels[0].compHighPass[1].s2, 0.0);
    EXPECT_EQ (xo.lowEdgeHz, -1.0f);
    EXPECT_EQ (xo.sampleRate, 96000.0);
}

// The stereo split gives bit for bit what split gives one channel and one
// sample at a time, over runs of every length up to its chunk, the states
// carried from run to run.
TEST (Crossover3, StereoSplitEqualsSplitSampleBySample)
{
    Crossover3 stereo, plain;
    for (auto* xo : { &stereo, &plain })
    {
        xo->prepare (48000.0);
        xo->setFrequencies (180.0f, 2500.0f);
    }
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.4f);

    constexpr std::size_t chunk = 128;
    float left[3][chunk], right[3][chunk];
    std::vector<float> first (chunk), second (chunk);
    // Lengths run from 0 to 128. The empty run must leave the states untouched, and since neither
    // crossover is reset between runs, a state error in one run shows up in the next.
    for (int run = 0; run <= (int) chunk; ++run)
    {
        for (int i = 0; i < run; ++i)
            first[(size_t) i] = noise (rng), second[(size_t) i] = noise (rng);
        orvo::splitStereo (stereo, first.data(), second.data(), run, left, right);
        for (int i = 0; i < run; ++i)
        {
            float low, mid, high;
            plain.split (0, first[(size_t) i], low, mid, high);
            // The first index is the band: 0 low, 1 mid, 2 high. The first mismatch ends the test,
            // since diverged states would spoil the samples after it.
            ASSERT_EQ (left[0][i], low) << run << " " << i;
            ASSERT_EQ (left[1][i], mid) << run << " " << i;
            ASSERT_EQ (left[2][i], high) << run << " " << i;
            // Alternating the channels sample by sample is valid because each one keeps its own
            // states.
            plain.split (1, second[(size_t) i], low, mid, high);
            ASSERT_EQ (right[0][i], low) << run << " " << i;
            ASSERT_EQ (right[1][i], mid) << run << " " << i;
            ASSERT_EQ (right[2][i], high) << run << " " << i;
        }
    }
}
