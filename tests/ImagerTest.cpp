/*
 * Checks the processor's stereo imager: the side width of three bands, and a high-pass that takes
 * the side out of the bass. Most tests call prepareImager, then setImager to write the parameters
 * and map them to the DSP, then push signals through runImager. The frequency tests send an
 * impulse through impulseResponses and read its level at single frequencies with dftDb. Filter
 * state carries over between blocks, so each measurement starts on a new processor. The last test
 * takes the host's route through prepareToPlay and processBlock.
 */
#include "Identifiers.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
using orvo::BiquadCoeffs;
using orvo::EqType;
using orvo::OrvoMasterProcessor;

constexpr double pi = 3.14159265358979323846;

// Takes the value in the parameter's own unit and normalises it, since setValueNotifyingHost
// expects 0 to 1. The id must name an existing parameter.
void setParameter (OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Sets the imager's host parameters (crossovers at 200 Hz and 2 kHz, widths
// in percent) and lets the processor's parameter mapping set it up.
void setImager (OrvoMasterProcessor& p, float lowPct, float midPct, float highPct, bool monoBass, float monoFreq)
{
    setParameter (p, orvo::id::imgX1, 200.0f);
    setParameter (p, orvo::id::imgX2, 2000.0f);
    const float widths[] = { lowPct, midPct, highPct };
    // Band ids count from 1, so widths[0] goes to img1_width.
    for (int k = 0; k < 3; ++k)
        setParameter (p, "img" + juce::String (k + 1) + "_width", widths[k]);
    setParameter (p, orvo::id::imgMonoOn, monoBass ? 1.0f : 0.0f);
    setParameter (p, orvo::id::imgMonoFreq, monoFreq);
    // Has to come after all the writes, so that the mapping sees the complete set.
    p.updateDspParameters();
}

// Processes both vectors in place in blocks of up to 256; 2000 samples give seven full blocks and
// one of 208. right must be at least as long as left.
void runImager (OrvoMasterProcessor& p, std::vector<float>& left, std::vector<float>& right)
{
    const int total = (int) left.size();
    for (int done = 0; done < total; done += 256)
        p.processImager (left.data() + done, right.data() + done, std::min (256, total - done));
}

// Sums the Fourier transform of h directly at one frequency, so freq need not fall on an FFT bin.
// An unchanged unit impulse gives 0 dB.
double dftDb (const std::vector<double>& h, double freq, double rate)
{
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * freq / rate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (double v : h)
    {
        sum += v * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10 (std::abs (sum));
}

// Responses of the mid and side parts of the output to a unit impulse of mid
// (midIn) and side (sideIn).
struct Responses { std::vector<double> mid, side; };

Responses impulseResponses (OrvoMasterProcessor& p, float midIn, float sideIn)
{
    // 32768 samples last about 0.34 s even at 96 kHz, long enough for the low filters' tails to
    // die away before the response is cut off.
    const int length = 1 << 15;
    std::vector<float> left ((size_t) length, 0.0f), right ((size_t) length, 0.0f);
    // Mid is half the sum of the channels and side half their difference: midIn 0 and sideIn 1
    // give left 1 and right -1, which the loop below turns back into mid 0 and side 1.
    left[0] = midIn + sideIn;
    right[0] = midIn - sideIn;
    runImager (p, left, right);
    Responses r { std::vector<double> ((size_t) length), std::vector<double> ((size_t) length) };
    for (size_t t = 0; t < left.size(); ++t)
    {
        r.mid[t] = 0.5 * ((double) left[t] + right[t]);
        r.side[t] = 0.5 * ((double) left[t] - right[t]);
    }
    return r;
}

TEST (Imager, ZeroWidthMakesTheOutputMono)
{
    OrvoMasterProcessor stereo, mono;
    stereo.prepareImager (48000.0);
    mono.prepareImager (48000.0);
    setImager (stereo, -100.0f, -100.0f, -100.0f, false, 120.0f);
    // Widths and mono bass differ on purpose from the other processor: neither may alter the mid,
    // so both outputs must still agree.
    setImager (mono, 60.0f, -30.0f, 100.0f, true, 120.0f);

    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> left (8192), right (8192), monoLeft (8192), monoRight (8192);
    for (size_t t = 0; t < left.size(); ++t)
    {
        left[t] = noise (rng);
        right[t] = 0.4f * left[t] + noise (rng);
        monoLeft[t] = monoRight[t] = (left[t] + right[t]) * 0.5f;
    }
    runImager (stereo, left, right);
    runImager (mono, monoLeft, monoRight);

    for (size_t t = 0; t < left.size(); ++t)
    {
        ASSERT_EQ (left[t], right[t]);
        ASSERT_EQ (monoLeft[t], monoRight[t]);   // a mono input has no side to widen
        ASSERT_NEAR (left[t], monoLeft[t], 2e-6f);
    }
}

// A sample that is not a finite number counts as silence: the crossover and
// the high-pass go on as if it had been zero.
TEST (Imager, NonFiniteInputCountsAsSilence)
{
    OrvoMasterProcessor withBad, withZeros;
    for (auto* p : { &withBad, &withZeros })
    {
        p->prepareImager (44100.0);
        setImager (*p, 20.0f, -50.0f, 80.0f, true, 90.0f);
    }
    std::mt19937 rng (4);
    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> left (2000), right (2000);
    for (size_t t = 0; t < left.size(); ++t)
    {
        left[t] = noise (rng);
        right[t] = noise (rng);
    }
    auto badLeft = left, badRight = right;
    badLeft[50] = std::numeric_limits<float>::quiet_NaN();
    badRight[60] = -std::numeric_limits<float>::infinity();
    // Only the bad sample itself becomes zero. right[50] and left[60] keep their noise, so the
    // other channel must not be silenced along with it.
    left[50] = right[60] = 0.0f;
    runImager (withBad, badLeft, badRight);
    runImager (withZeros, left, right);
    for (size_t t = 0; t < left.size(); ++t)
    {
        // Checking every later sample also catches a NaN stuck in a filter state, because NaN
        // never compares equal.
        ASSERT_EQ (badLeft[t], left[t]) << t;
        ASSERT_EQ (badRight[t], right[t]) << t;
    }
}

TEST (Imager, WidthScalesTheSidePartOfEachBand)
{
    OrvoMasterProcessor p;
    p.prepareImager (48000.0);
    // A width of w percent scales the side by 1 + w / 100, so the bands get gains of 0, 1 and 2,
    // and 20 log10 2 is 6.02 dB. The mid band is probed at 630 Hz, close to the geometric mean of
    // the two crossovers, where its neighbours leak in least.
    setImager (p, -100.0f, 0.0f, 100.0f, false, 120.0f);
    const auto r = impulseResponses (p, 0.0f, 1.0f);

    EXPECT_LT (dftDb (r.side, 30.0, 48000.0), -40.0);          // low band: no side left
    EXPECT_NEAR (dftDb (r.side, 630.0, 48000.0), 0.0, 0.3);    // mid band: unchanged
    EXPECT_NEAR (dftDb (r.side, 15000.0, 48000.0), 6.02, 0.05);   // high band: doubled
    for (double v : r.mid)
    {
        ASSERT_EQ (v, 0.0);
    }
}

TEST (Imager, MonoBassHighPassesOnlyTheSide)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        OrvoMasterProcessor p;
        p.prepareImager (rate);
        setImager (p, 0.0f, 0.0f, 0.0f, true, 120.0f);
        const auto side = impulseResponses (p, 0.0f, 1.0f);

        // A second processor keeps the tail of the side impulse out of the mid measurement.
        OrvoMasterProcessor q;
        q.prepareImager (rate);
        setImager (q, 0.0f, 0.0f, 0.0f, true, 120.0f);
        const auto mid = impulseResponses (q, 1.0f, 0.0f);

        // Two bilinear Butterworth high-pass sections warped at 120 Hz; the
        // crossover itself only shifts phase.
        auto expectedDb = [rate] (double f)
        {
            // The bilinear transform bends frequencies by a tangent, so the ratio to the cutoff is
            // taken between tangents. At 120 Hz the ratio and r4 are 1, each section passes half
            // the power, and two sections give -6.02 dB.
            const double ratio = std::tan (pi * f / rate) / std::tan (pi * 120.0 / rate);
            const double r4 = std::pow (ratio, 4.0);
            return 2.0 * 10.0 * std::log10 (r4 / (1.0 + r4));
        };

        EXPECT_NEAR (dftDb (side.side, 120.0, rate), -6.02, 0.05) << rate;
        for (double f : { 15.0, 30.0, 60.0, 240.0, 1000.0, 10000.0 })
        {
            EXPECT_NEAR (dftDb (side.side, f, rate), expectedDb (f), 0.1) << f << " Hz at " << rate;
            EXPECT_NEAR (dftDb (mid.mid, f, rate), 0.0, 0.05) << f << " Hz at " << rate;
        }
        // Two second-order sections fall by nearly 24 dB per octave: the formula gives about -24.6
        // dB at 60 Hz and -48.2 dB at 30 Hz, 23.6 dB apart.
        EXPECT_NEAR (dftDb (side.side, 60.0, rate) - dftDb (side.side, 30.0, rate), 24.0, 0.5);
        for (double v : mid.side)
        {
            ASSERT_EQ (v, 0.0);
        }
    }
}

// Through the host parameters and processBlock: widths of -100 % make the
// output mono, and mono bass takes the side part out of the low bass.
TEST (Imager, HostParametersNarrowTheImageThroughTheProcessor)
{
    for (bool monoBassOnly : { false, true })
    {
        OrvoMasterProcessor p;
        p.singleModule = 4;
        for (int k = 1; k <= 3; ++k)
            setParameter (p, "img" + juce::String (k) + "_width", monoBassOnly ? 0.0f : -100.0f);
        setParameter (p, orvo::id::imgMonoOn, monoBassOnly ? 1.0f : 0.0f);
        setParameter (p, orvo::id::imgMonoFreq, 120.0f);
        p.prepareToPlay (48000.0, 256);

        // Opposite-polarity 30 Hz in the two channels: all side.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double sideEnergy = 0.0, inputEnergy = 0.0;
        // The first 50 blocks, about 0.27 s, let the filters settle; both energies are summed over
        // the later blocks only, so their ratio compares the same stretch of time.
        for (int block = 0; block < 100; ++block)
        {
            for (int t = 0; t < 256; ++t)
            {
                // Counting time across blocks keeps the sine's phase continuous; a jump at a block
                // edge would add energy above the cutoff.
                const float x = 0.5f * (float) std::sin (2.0 * pi * 30.0 * (block * 256 + t) / 48000.0);
                buffer.setSample (0, t, x);
                buffer.setSample (1, t, -x);
                if (block >= 50)
                    inputEnergy += (double) x * x;
            }
            p.processBlock (buffer, midi);
            for (int t = 0; t < 256 && block >= 50; ++t)
            {
                const double side = 0.5 * ((double) buffer.getSample (0, t) - buffer.getSample (1, t));
                sideEnergy += side * side;
                if (! monoBassOnly)
                {
                    ASSERT_EQ (buffer.getSample (0, t), buffer.getSample (1, t));
                }
            }
        }
        // Mono bass at 120 Hz: about -48 dB at 30 Hz (two Butterworth sections).
        if (monoBassOnly)
        {
            EXPECT_LT (10.0 * std::log10 (sideEnergy / inputEnergy), -45.0);
        }
    }
}
} // namespace
