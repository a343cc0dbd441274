#include "DynamicsChecks.h"
#include "DynamicsTestSupport.h"

#include "../plugin/dsp/Biquad.h"
#include "../plugin/dsp/Crossover3.h"
#include "../plugin/dsp/EnvelopePair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using namespace dyntest;

constexpr double rate = 48000.0;

std::vector<float> impulse (int n, int at = 0)
{
    std::vector<float> x (static_cast<size_t> (n), 0.0f);
    x[static_cast<size_t> (at)] = 1.0f;
    return x;
}

// Response of an impulse response at freq.
std::complex<double> responseAt (const std::vector<float>& h, double freq)
{
    return tone (h, freq, rate, 0, static_cast<int> (h.size())) * (static_cast<double> (h.size()) / 2.0);
}

// A low sine switched on and off, like a simple kick without its decay.
std::vector<float> gatedBurst (double freq, double amplitude, int n, int on, int off)
{
    // Starts at a zero crossing of its own sine.
    std::vector<float> x (static_cast<size_t> (n), 0.0f);
    for (int i = on; i < off; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * pi * freq * (i - on) / rate));
    return x;
}

// Two Butterworth stages of the filter kit in a row (one Linkwitz-Riley half).
std::vector<float> butterworthPair (std::vector<float> x, orvo::EqType type, double freq)
{
    orvo::Biquad stages[2];
    for (auto& b : stages)
        b.coeffs = orvo::BiquadCoeffs::make (type, rate, freq, butterworthQ, 0.0);
    for (auto& v : x)
        v = stages[1].process (stages[0].process (v));
    return x;
}

// The Linkwitz-Riley sum of a single channel at freq: what an unprocessed
// Low End channel carries.
std::vector<float> linkwitzRileySum (const std::vector<float>& x, double freq)
{
    auto low = butterworthPair (x, orvo::EqType::highCut, freq);
    const auto high = butterworthPair (x, orvo::EqType::lowCut, freq);
    for (size_t i = 0; i < low.size(); ++i)
        low[i] += high[i];
    return low;
}

// What an unprocessed Transients channel carries: the crossover's band sum.
std::vector<float> crossoverSum (std::vector<float> x, float f1, float f2, int channel)
{
    orvo::Crossover3 xo;
    xo.prepare (rate);
    xo.setFrequencies (f1, f2);
    for (auto& v : x)
    {
        float low, mid, high;
        xo.split (channel, v, low, mid, high);
        v = low + mid + high;
    }
    return x;
}

// ---------------------------------------------------------------------------
// Neutral settings and channel selection

TEST (LowEndTransients, NeutralSettingsGiveTheFlatAllpassSum)
{
    const int n = 1 << 16;
    const double freqs[] = { 20.0, 45.0, 60.0, 120.0, 250.0, 700.0, 2000.0, 6000.0, 15000.0, 21000.0 };

    for (float crossoverHz : { 60.0f, 120.0f, 250.0f })
    {
        SCOPED_TRACE (crossoverHz);
        orvo::LowEnd lowEnd;
        lowEnd.prepare (rate);
        LowEndSettings s;
        s.freq = crossoverHz;
        apply (lowEnd, s);

        auto first = impulse (n), second = impulse (n, 100);
        run (lowEnd, first, second, 480);

        for (double f : freqs)
            EXPECT_NEAR (toDb (std::abs (responseAt (first, f))), 0.0, 0.01) << f;
        // A second-order allpass turns by half a cycle at its frequency.
        EXPECT_NEAR (std::abs (std::arg (responseAt (first, crossoverHz))), pi, 0.01);
        EXPECT_EQ (lowEnd.activityDb.load(), 0.0f);
    }

    orvo::Transients transients;
    transients.prepare (rate);
    TransientSettings t;
    t.xover1 = 300.0f;
    t.xover2 = 3000.0f;
    apply (transients, t);
    auto first = impulse (n), second = impulse (n, 7);
    run (transients, first, second, 256);
    for (double f : freqs)
    {
        EXPECT_NEAR (toDb (std::abs (responseAt (first, f))), 0.0, 0.01) << f;
        EXPECT_NEAR (toDb (std::abs (responseAt (second, f))), 0.0, 0.01) << f;
    }
    for (auto& a : transients.activityDb)
        EXPECT_EQ (a.load(), 0.0f);
}

// The channel switched off by Mid or Side carries only the crossover sum of
// its own input, and its signal never reaches the detector.
TEST (LowEndTransients, ChannelSwitchedOffPassesThroughTheCrossoverOnly)
{
    const int n = 24000;
    const auto kick = gatedBurst (60.0, 0.5, n, 2400, 7200);
    const auto quiet = sine (90.0, 0.01, rate, n);

    for (int chan : { 1, 2 })
    {
        SCOPED_TRACE (chan);
        // The kick goes into the channel that is off, a steady quiet tone into the one that is on.
        const size_t offChannel = chan == 1 ? 1 : 0;
        const size_t onChannel = 1 - offChannel;

        LowEndSettings s;
        s.punch = 100.0f;
        s.sustain = 100.0f;
        s.sub = 6.0f;
        s.harm = 100.0f;
        s.chan = chan;
        orvo::LowEnd lowEnd;
        lowEnd.prepare (rate);
        apply (lowEnd, s);

        std::array<std::vector<float>, 2> in;
        in[offChannel] = kick;
        in[onChannel] = quiet;
        auto out = in;
        run (lowEnd, out[0], out[1], 128);

        // The same run with the switched-off channel silent: the shaped channel must not change.
        std::array<std::vector<float>, 2> alone = in;
        alone[offChannel].assign (alone[offChannel].size(), 0.0f);
        lowEnd.prepare (rate);
        apply (lowEnd, s);
        run (lowEnd, alone[0], alone[1], 128);

        EXPECT_EQ (out[offChannel], linkwitzRileySum (in[offChannel], s.freq));
        EXPECT_NE (out[onChannel], linkwitzRileySum (in[onChannel], s.freq));
        EXPECT_EQ (out[onChannel], alone[onChannel]);

        TransientSettings t;
        for (int k = 0; k < 3; ++k)
            t.attack[k] = t.sustain[k] = 100.0f;
        t.chan = chan;
        orvo::Transients transients;
        transients.prepare (rate);
        apply (transients, t);
        auto tout = in;
        run (transients, tout[0], tout[1], 100);

        std::array<std::vector<float>, 2> talone = in;
        talone[offChannel].assign (talone[offChannel].size(), 0.0f);
        transients.prepare (rate);
        apply (transients, t);
        run (transients, talone[0], talone[1], 100);

        EXPECT_EQ (tout[offChannel], crossoverSum (in[offChannel], t.xover1, t.xover2, static_cast<int> (offChannel)));
        EXPECT_NE (tout[onChannel], crossoverSum (in[onChannel], t.xover1, t.xover2, static_cast<int> (onChannel)));
        EXPECT_EQ (tout[onChannel], talone[onChannel]);
    }
}

// ---------------------------------------------------------------------------
// The detector

// Each follower holds its peak for the hold time, then falls with its own
// time constant; a rise from the prepared 1e-6 takes its rise time to 63 %.
TEST (LowEndTransients, DetectorFollowersKeepTheirTimesAndHold)
{
    struct Expected { double fastFallMs, slowFallMs, holdMs; };
    const Expected bandTimes[3] = { { 30.0, 400.0, 13.0 }, { 14.0, 220.0, 3.0 }, { 7.0, 120.0, 0.8 } };

    orvo::Transients transients;
    transients.prepare (rate);
    orvo::LowEnd lowEnd;
    lowEnd.prepare (rate);

    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        auto pair = k < 3 ? transients.bands[k] : lowEnd.envelope; // Low End uses the low band's times
        const auto& t = bandTimes[k < 3 ? k : 0];
        const double smooth = k < 3 ? transients.smoothCoeff : lowEnd.smoothCoeff;
        EXPECT_NEAR (smooth, std::exp (-1.0 / (0.002 * rate)), 1.0e-6);
        EXPECT_EQ (pair.holdSamples, static_cast<int> (t.holdMs * 0.001 * rate));

        std::vector<float> fast, slow;
        const int loud = 48000, n = loud + 48000;
        for (int i = 0; i < n; ++i)
        {
            pair.step (i < loud ? 1.0f : 1.0e-7f, 0.0f, 0.0f, 0.5f);
            fast.push_back (pair.envFast);
            slow.push_back (pair.envSlow);
        }

        const auto msUntil = [&] (const std::vector<float>& v, int from, bool rising, double level) {
            int i = from;
            while (i < n && (rising ? v[static_cast<size_t> (i)] < level : v[static_cast<size_t> (i)] > level))
                ++i;
            return (i - from) / rate * 1000.0;
        };
        const double step = 1000.0 / rate;
        const double e = std::exp (1.0);
        EXPECT_NEAR (msUntil (fast, 0, true, 1.0 - 1.0 / e), 0.3, step);
        EXPECT_NEAR (msUntil (slow, 0, true, 1.0 - 1.0 / e), 20.0, step);
        // Both hold exactly, then fall. (Float coefficients near 1 shift long times by up to 0.1 %.)
        EXPECT_EQ (fast[static_cast<size_t> (loud + pair.holdSamples - 1)], fast[static_cast<size_t> (loud - 1)]);
        EXPECT_LT (fast[static_cast<size_t> (loud + pair.holdSamples)], fast[static_cast<size_t> (loud - 1)]);
        EXPECT_NEAR (msUntil (fast, loud, false, fast[static_cast<size_t> (loud - 1)] / e), t.holdMs + t.fastFallMs, 2.0 * step);
        EXPECT_NEAR (msUntil (slow, loud, false, slow[static_cast<size_t> (loud - 1)] / e), t.holdMs + t.slowFallMs, 2.0 * step + 1.0e-3 * t.slowFallMs);
    }
}

// The follower ratio is limited to +-12 dB and weighted by 0.8 and the
// signed amount, the gain to +-9 dB. One follower is frozen at 1e-6 so the
// other leads or trails it by 120 dB.
TEST (LowEndTransients, ShapingGainIsTheLimitedRatioTimesTheAmount)
{
    struct Case { bool attack; float amount; float expectedDb; };
    const Case cases[] = {
        { true, 1.0f, 9.0f },  { true, 0.5f, 4.8f },   { true, -0.25f, -2.4f }, { true, -1.0f, -9.0f },
        { false, 1.0f, 9.0f }, { false, 0.5f, 4.8f }, { false, -0.5f, -4.8f },
    };
    const double frozen = 1.0e9;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.attack ? "attack " : "sustain ") << c.amount);
        orvo::EnvelopePair pair;
        if (c.attack)
            pair.prepare (rate, { 0.0003, 0.03, frozen, frozen, 0.0 });
        else
            pair.prepare (rate, { frozen, frozen, 0.0003, 0.03, 0.0 });

        float gainDb = 0.0f;
        const float smooth = static_cast<float> (std::exp (-1.0 / (0.002 * rate)));
        for (int i = 0; i < 4800; ++i)
            gainDb = pair.step (1.0f, c.attack ? c.amount : 0.0f, c.attack ? 0.0f : c.amount, smooth);
        EXPECT_NEAR (gainDb, c.expectedDb, 1.0e-4);
    }
}

// ---------------------------------------------------------------------------
// Shaping

// Punch at +100 %: the fast follower leads the slow one by more than 12 dB at
// the onset, which would give 9.6 dB; the gain stops at +9 dB. On the steady
// tone the two followers meet and the gain returns to 0 dB.
TEST (LowEndTransients, PunchPeaksAtTheClampAndSettlesOnASteadyTone)
{
    for (double freq : { 45.0, 60.0, 90.0 })
    {
        SCOPED_TRACE (freq);
        orvo::LowEnd lowEnd;
        lowEnd.prepare (rate);
        LowEndSettings s;
        s.punch = 100.0f;
        apply (lowEnd, s);

        const int n = 4 * 48000;
        const int onset = 4800;
        auto first = gatedBurst (freq, 0.5, n, onset, n);
        auto second = first;
        const auto input = first;

        float peakGainDb = -100.0f;
        for (int start = 0; start < n; start += 32)
        {
            lowEnd.process (first.data() + start, second.data() + start, 32);
            peakGainDb = std::max (peakGainDb, lowEnd.envelope.gainDb);
        }

        EXPECT_LE (peakGainDb, 9.0f + 1.0e-4f);
        EXPECT_GT (peakGainDb, 8.95f);
        EXPECT_NEAR (lowEnd.activityDb.exchange (0.0f), peakGainDb, 0.01f);
        EXPECT_NEAR (lowEnd.envelope.gainDb, 0.0f, 0.05f);

        // The boost is in the audio: with the input's upper band taken away,
        // the output is the low band times the detector's gain.
        const auto lowBand = butterworthPair (input, orvo::EqType::highCut, s.freq);
        const auto highBand = butterworthPair (input, orvo::EqType::lowCut, s.freq);
        double peakRatio = 0.0;
        for (int i = onset; i < onset + 9600; ++i)
        {
            const auto k = static_cast<size_t> (i);
            if (std::abs (lowBand[k]) > 0.05f)
                peakRatio = std::max (peakRatio, static_cast<double> ((first[k] - highBand[k]) / lowBand[k]));
        }
        EXPECT_NEAR (toDb (peakRatio), peakGainDb, 0.02);

        const auto reference = linkwitzRileySum (input, s.freq);
        const int tail = n - 48000;
        const double outLevel = std::abs (tone (first, freq, rate, tail, 48000));
        const double refLevel = std::abs (tone (reference, freq, rate, tail, 48000));
        EXPECT_NEAR (toDb (outLevel / refLevel), 0.0, 0.05);
    }
}

// Rectifying the low band doubles its frequency: a 60 Hz tone gives 120 Hz
// (and 240 Hz) but never the odd 180 Hz, and the band-pass removes the DC.
// Reference: the Fourier series of |sin|, 2nd harmonic 4 / (3 pi), 4th 4 / (15 pi).
TEST (LowEndTransients, HarmonicsAddEvenHarmonicsInsideTheirBandAndNoDc)
{
    const double f0 = 60.0;
    const float crossoverHz = 120.0f;
    const float amount = 50.0f;
    const double amplitude = 0.5;

    orvo::LowEnd lowEnd;
    lowEnd.prepare (rate);
    LowEndSettings s;
    s.freq = crossoverHz;
    s.harm = amount;
    apply (lowEnd, s);

    const int n = 3 * 48000;
    auto first = sine (f0, amplitude, rate, n);
    auto second = first;
    run (lowEnd, first, second);

    using orvo::BiquadCoeffs;
    using orvo::EqType;
    const auto lowPass = BiquadCoeffs::make (EqType::highCut, rate, crossoverHz, butterworthQ, 0.0);
    const auto bandHigh = BiquadCoeffs::make (EqType::lowCut, rate, crossoverHz / 2.0, butterworthQ, 0.0);
    const auto bandLow = BiquadCoeffs::make (EqType::highCut, rate, 2.5 * crossoverHz, butterworthQ, 0.0);
    const auto dbToLin = [] (double db) { return std::pow (10.0, db / 20.0); };

    // Level of the low band the rectifier sees (two Butterworth stages).
    const double lowBand = amplitude * dbToLin (2.0 * lowPass.magnitudeDb (f0, rate));
    const double harmonicGain = amount * 0.01 * 0.7;
    const auto expectedHarmonic = [&] (double freq, double seriesTerm) {
        return lowBand * seriesTerm * harmonicGain * dbToLin (bandHigh.magnitudeDb (freq, rate) + bandLow.magnitudeDb (freq, rate));
    };

    const int start = 48000, count = 96000; // whole periods of every tone measured
    for (auto* ch : { &first, &second })
    {
        EXPECT_NEAR (std::abs (tone (*ch, f0, rate, start, count)), amplitude, amplitude * 1.0e-3);
        EXPECT_NEAR (std::abs (tone (*ch, 2.0 * f0, rate, start, count)), expectedHarmonic (2.0 * f0, 4.0 / (3.0 * pi)), 1.0e-4);
        EXPECT_NEAR (std::abs (tone (*ch, 4.0 * f0, rate, start, count)), expectedHarmonic (4.0 * f0, 4.0 / (15.0 * pi)), 1.0e-4);
        EXPECT_LT (std::abs (tone (*ch, 3.0 * f0, rate, start, count)), 1.0e-5);

        double mean = 0.0;
        for (int i = start; i < start + count; ++i)
            mean += (*ch)[static_cast<size_t> (i)];
        EXPECT_LT (std::abs (mean / count), 1.0e-5);
    }
}

// Each band's activity keeps its sign: an emphasised attack or a longer
// sustain publishes a boost, a softened attack or a shorter sustain a cut,
// in the band that holds the sound only.
TEST (LowEndTransients, TransientBandsShapeTheirOwnBandWithSignedActivity)
{
    struct Case
    {
        int band;
        double freq;
        bool decaying; // a struck, decaying tone to exercise the sustain
        float attack, sustain;
        float sign;
    };
    const Case cases[] = {
        { 0, 70.0, false, 100.0f, 0.0f, 1.0f },    { 0, 70.0, false, -100.0f, 0.0f, -1.0f },
        { 1, 1000.0, false, 100.0f, 0.0f, 1.0f },  { 1, 1000.0, true, 0.0f, 100.0f, 1.0f },
        { 1, 1000.0, true, 0.0f, -100.0f, -1.0f }, { 2, 10000.0, false, -100.0f, 0.0f, -1.0f },
        { 2, 10000.0, true, 0.0f, 100.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "band " << c.band << " attack " << c.attack << " sustain " << c.sustain);
        orvo::Transients transients;
        transients.prepare (rate);
        TransientSettings t;
        t.attack[c.band] = c.attack;
        t.sustain[c.band] = c.sustain;
        apply (transients, t);

        const int n = 24000;
        auto first = gatedBurst (c.freq, 0.5, n, 2400, 14400);
        if (c.decaying)
            for (int i = 2400; i < n; ++i)
                first[static_cast<size_t> (i)] *= static_cast<float> (std::exp (-(i - 2400) / (0.03 * rate)));
        auto second = first;
        run (transients, first, second, 64);

        const float activity = transients.activityDb[c.band].exchange (0.0f);
        EXPECT_GT (activity * c.sign, 3.0f);
        EXPECT_LE (std::abs (activity), 9.0f);
        for (int k = 0; k < 3; ++k)
        {
            if (k != c.band)
            {
                EXPECT_EQ (transients.activityDb[k].load(), 0.0f);
            }
        }
        EXPECT_EQ (transients.activityDb[c.band].load(), 0.0f);
    }
}

// Work done in chunks and passes must give the same samples whatever the piece size.
TEST (LowEndTransients, OutputDoesNotDependOnPieceSize)
{
    expectSameOutputForAnyPieceSize<orvo::LowEnd> ([] (orvo::LowEnd& m) {
        LowEndSettings s;
        s.punch = 80.0f;
        s.sustain = -40.0f;
        s.sub = 4.0f;
        s.harm = 60.0f;
        apply (m, s);
    }, rate);
    expectSameOutputForAnyPieceSize<orvo::Transients> ([] (orvo::Transients& m) {
        TransientSettings s;
        for (int k = 0; k < 3; ++k)
        {
            s.attack[k] = 70.0f - 50.0f * k;
            s.sustain[k] = -60.0f + 50.0f * k;
        }
        apply (m, s);
    }, rate);
}

// A NaN or infinity in the input must not stay in the filter states for good.
TEST (LowEndTransients, RecoverFromNonFiniteInput)
{
    expectRecoveryFromNonFiniteInput<orvo::LowEnd> ([] (orvo::LowEnd& m) {
        LowEndSettings s;
        s.punch = 50.0f;
        s.sustain = 50.0f;
        s.sub = 3.0f;
        s.harm = 30.0f;
        apply (m, s);
    }, rate);
    expectRecoveryFromNonFiniteInput<orvo::Transients> ([] (orvo::Transients& m) {
        TransientSettings s;
        for (int k = 0; k < 3; ++k)
            s.attack[k] = s.sustain[k] = 50.0f;
        apply (m, s);
    }, rate);
}

// ---------------------------------------------------------------------------
// Through the processor

// What the processor's parameter mapping makes of the host parameters, against
// their meaning: Butterworth stages at the Low End frequency (-3.01 dB there),
// the harmonic band from half to two and a half times it, the sub shelf's
// gain at low frequencies, amounts in percent and the channel choice.
TEST (LowEndTransients, ProcessorMappingGivesTheParametersTheirMeaning)
{
    const double leRate = 88200.0;
    orvo::OrvoMasterProcessor processor;
    const float freq = setParameter (processor, "le_freq", 95.0f);
    setParameter (processor, "le_punch", 35.5f);
    setParameter (processor, "le_sustain", -62.0f);
    setParameter (processor, "le_sub", 2.75f);
    setParameter (processor, "le_harm", 41.0f);
    setParameter (processor, "le_chan", 2.0f);
    setParameter (processor, "tr_xover1", 310.0f);
    setParameter (processor, "tr_xover2", 6200.0f);
    setParameter (processor, "tr_chan", 1.0f);
    for (int k = 0; k < 3; ++k)
    {
        setParameter (processor, "tr" + juce::String (k + 1) + "_attack", 20.0f - 40.0f * k);
        setParameter (processor, "tr" + juce::String (k + 1) + "_sustain", -70.0f + 50.0f * k);
    }
    processor.prepareToPlay (leRate, 64);

    const auto& le = processor.lowEnd;
    EXPECT_NEAR (freq, 95.0f, 0.01f);
    const double cornerDb = 20.0 * std::log10 (std::sqrt (0.5));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (le.lowPass[i].coeffs.magnitudeDb (freq, leRate), cornerDb, 1e-3);
        EXPECT_NEAR (le.highPass[i].coeffs.magnitudeDb (freq, leRate), cornerDb, 1e-3);
        EXPECT_NEAR (le.lowPass[i].coeffs.magnitudeDb (10.0, leRate), 0.0, 1e-2);
        EXPECT_NEAR (le.highPass[i].coeffs.magnitudeDb (2000.0, leRate), 0.0, 1e-2);
    }
    EXPECT_NEAR (le.harmonicHighPass.coeffs.magnitudeDb (0.5 * freq, leRate), cornerDb, 1e-3);
    EXPECT_NEAR (le.harmonicLowPass.coeffs.magnitudeDb (2.5 * freq, leRate), cornerDb, 1e-3);
    for (const auto& shelf : le.subShelf)
    {
        EXPECT_NEAR (shelf.coeffs.magnitudeDb (2.0, leRate), 2.75, 0.01);
        EXPECT_NEAR (shelf.coeffs.magnitudeDb (5000.0, leRate), 0.0, 0.01);
    }
    EXPECT_FLOAT_EQ (le.punch, 0.355f);
    EXPECT_FLOAT_EQ (le.sustain, -0.62f);
    EXPECT_FLOAT_EQ (le.harmonics, 0.41f);
    EXPECT_FALSE (le.processFirst); // Side
    EXPECT_TRUE (le.processSecond);

    const auto& tr = processor.transients;
    EXPECT_NEAR (tr.crossover.lowEdgeHz, 310.0f, 0.01f);
    EXPECT_NEAR (tr.crossover.highEdgeHz, 6200.0f, 0.5f);
    EXPECT_TRUE (tr.processFirst); // Mid
    EXPECT_FALSE (tr.processSecond);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ (tr.attackAmount[k], 0.2f - 0.4f * k);
        EXPECT_FLOAT_EQ (tr.sustainAmount[k], -0.7f + 0.5f * k);
    }
}

// End to end: Low End on Side with a kick that is pure mid. The side carries
// nothing, so nothing is detected and both channels come out as the
// Linkwitz-Riley sum of the input; on Stereo the same kick is punched to +9 dB.
TEST (LowEndTransients, LowEndThroughProcessBlock)
{
    const int n = 48000;
    const auto kick = gatedBurst (55.0, 0.5, n, 4800, 24000);

    for (int chan : { 2, 0 })
    {
        SCOPED_TRACE (chan);
        orvo::OrvoMasterProcessor processor;
        processor.singleModule = 1;
        const float freq = setParameter (processor, "le_freq", 120.0f);
        setParameter (processor, "le_punch", 100.0f);
        setParameter (processor, "le_harm", 50.0f);
        setParameter (processor, "le_chan", static_cast<float> (chan));
        processor.prepareToPlay (rate, 256);

        auto left = kick, right = kick;
        runProcessor (processor, left, right, 256);
        const float activity = processor.lowEnd.activityDb.exchange (0.0f);

        if (chan == 2)
        {
            const auto reference = linkwitzRileySum (kick, freq);
            for (size_t i = 0; i < kick.size(); ++i)
            {
                ASSERT_NEAR (left[i], reference[i], 1.0e-6f) << i;
                ASSERT_NEAR (right[i], reference[i], 1.0e-6f) << i;
            }
            EXPECT_EQ (activity, 0.0f);
        }
        else
        {
            EXPECT_GT (activity, 8.95f);
            EXPECT_LE (activity, 9.0f + 1.0e-4f);
        }
    }
}

} // namespace
