#include "DynamicsChecks.h"
#include "DynamicsTestSupport.h"

#include "../plugin/dsp/Crossover3.h"
#include "../plugin/dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
using namespace dyntest;
using orvo::BiquadCoeffs;
using orvo::EqType;

constexpr double rate = 48000.0;

// The soft-knee law written out independently of the modules.
double kneeLaw (double levelDb, double thresholdDb, double ratio, double kneeDb)
{
    const double x = levelDb - thresholdDb;
    const double s = 1.0 - 1.0 / ratio;
    if (kneeDb > 0.0 && kneeDb >= 2.0 * std::abs (x))
        return s * (x + kneeDb / 2.0) * (x + kneeDb / 2.0) / (2.0 * kneeDb);
    return x > 0.0 ? s * x : 0.0;
}

// Vari-Mu hears its own output: the settled reduction S solves
// S = 1.6 law(level - S). The right side falls as S grows, so bisect.
double feedbackReduction (double levelDb, double thresholdDb, double ratio, double kneeDb)
{
    double lo = 0.0, hi = 200.0;
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (mid - 1.6 * kneeLaw (levelDb - mid, thresholdDb, ratio, kneeDb) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

// Magnitude in dB of band k of the crossover at freq, from its Butterworth designs.
double bandMagnitudeDb (int k, float f1, float f2, double freq)
{
    const double upper = std::max (static_cast<double> (f2), 1.25 * f1);
    const auto lp = [&] (double fc) { return 2.0 * BiquadCoeffs::make (EqType::highCut, rate, fc, butterworthQ, 0.0).magnitudeDb (freq, rate); };
    const auto hp = [&] (double fc) { return 2.0 * BiquadCoeffs::make (EqType::lowCut, rate, fc, butterworthQ, 0.0).magnitudeDb (freq, rate); };
    if (k == 0)
        return lp (f1); // its allpass compensation has unit magnitude
    if (k == 1)
        return hp (f1) + lp (upper);
    return hp (f1) + hp (upper);
}

std::vector<float> alternating (double amplitude, int n)
{
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> ((i % 2 == 0) ? amplitude : -amplitude);
    return x;
}

// Samples from `from` until `values` first reaches `level` (upwards or downwards).
int crossingAfter (const std::vector<float>& values, int from, double level, bool rising)
{
    for (int i = from; i < static_cast<int> (values.size()); ++i)
    {
        const double v = values[static_cast<size_t> (i)];
        if (rising ? v >= level : v <= level)
            return i - from;
    }
    return std::numeric_limits<int>::max();
}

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

// Runs sample by sample and records a per-sample value of the module.
template <typename Module, typename Probe>
std::vector<float> trace (Module& m, std::vector<float>& first, std::vector<float>& second, Probe probe)
{
    std::vector<float> values (first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        m.process (first.data() + i, second.data() + i, 1);
        values[i] = probe (i);
    }
    return values;
}

// ---------------------------------------------------------------------------
// Neutral settings and channel selection

TEST (Compressors, NeutralOrDrySettingsGiveTheCrossoverSumOrTheInput)
{
    const int n = 1 << 15;

    // Ratio 1 on every band: flat magnitude through the crossover's allpass.
    {
        orvo::MultibandDynamics dynamics;
        dynamics.prepare (rate);
        DynamicsSettings s;
        for (auto& b : s.band)
            b.ratio = 1.0f;
        apply (dynamics, s);
        std::vector<float> first (static_cast<size_t> (n), 0.0f), second = first;
        first[0] = second[0] = 1.0f;
        run (dynamics, first, second, 300);
        for (double f : { 20.0, 100.0, 150.0, 1000.0, 4000.0, 12000.0, 20000.0 })
        {
            const auto h = tone (first, f, rate, 0, n) * (n / 2.0);
            EXPECT_NEAR (toDb (std::abs (h)), 0.0, 0.01) << f;
        }
    }

    // Mix 0: the crossover sum exactly, while the meter still shows the
    // reduction the bands would apply.
    const auto loud = sine (1000.0, 0.9, rate, 9600);
    {
        orvo::MultibandDynamics dynamics;
        dynamics.prepare (rate);
        DynamicsSettings s;
        s.mix = 0.0f;
        for (auto& b : s.band)
        {
            b.thresh = -40.0f;
            b.ratio = 20.0f;
            b.gain = 12.0f;
        }
        apply (dynamics, s);
        auto first = loud, second = loud;
        run (dynamics, first, second);
        EXPECT_EQ (first, crossoverSum (loud, s.xover1, s.xover2, 0));
        EXPECT_EQ (second, crossoverSum (loud, s.xover1, s.xover2, 1));
        EXPECT_GT (dynamics.gainReductionDb[1].load(), 30.0f);
    }

    for (int mode = 0; mode < 3; ++mode)
    {
        orvo::VintageComp comp;
        comp.prepare (rate);
        VintageSettings s;
        s.mode = mode;
        s.thresh = -40.0f;
        s.mix = 0.0f;
        s.makeup = 12.0f;
        apply (comp, s);
        auto first = loud, second = loud;
        run (comp, first, second);
        EXPECT_EQ (first, loud);
        EXPECT_EQ (second, loud);
        EXPECT_GT (comp.gainReductionDb.load(), 10.0f);
    }
}

TEST (Compressors, ChannelSwitchedOffIsNeitherDetectedNorCompressed)
{
    const int n = 9600;
    const auto loud = sine (1000.0, 0.9, rate, n);
    const auto quiet = sine (1000.0, 0.001, rate, n);

    for (int chan : { 1, 2 })
    {
        SCOPED_TRACE (chan);
        const size_t off = chan == 1 ? 1 : 0;
        const size_t on = 1 - off;

        // Loud only in the channel that is off: nothing is reduced anywhere.
        for (int mode = 0; mode < 3; ++mode)
        {
            orvo::VintageComp comp;
            comp.prepare (rate);
            VintageSettings s;
            s.mode = mode;
            s.thresh = -30.0f;
            s.chan = chan;
            apply (comp, s);
            std::array<std::vector<float>, 2> in;
            in[off] = loud;
            in[on] = quiet;
            auto out = in;
            run (comp, out[0], out[1]);
            EXPECT_EQ (out[off], in[off]);
            EXPECT_EQ (comp.gainReductionDb.exchange (0.0f), 0.0f);

            // The channel that is on comes out as it would with the other one silent.
            auto alone = in;
            alone[off].assign (alone[off].size(), 0.0f);
            comp.prepare (rate);
            apply (comp, s);
            run (comp, alone[0], alone[1]);
            EXPECT_EQ (out[on], alone[on]);

            // Loud in the channel that is on: it is compressed, the other still passes as it is.
            in[on] = loud;
            in[off] = quiet;
            out = in;
            run (comp, out[0], out[1]);
            EXPECT_EQ (out[off], in[off]);
            EXPECT_GT (comp.gainReductionDb.load(), 10.0f);
            EXPECT_LT (std::abs (out[on][static_cast<size_t> (n - 12)]), 0.5f); // a peak of the tone
        }

        orvo::MultibandDynamics dynamics;
        dynamics.prepare (rate);
        DynamicsSettings s;
        for (auto& b : s.band)
            b.thresh = -30.0f;
        s.chan = chan;
        apply (dynamics, s);
        std::array<std::vector<float>, 2> in;
        in[off] = loud;
        in[on] = quiet;
        auto out = in;
        run (dynamics, out[0], out[1]);
        EXPECT_EQ (out[off], crossoverSum (in[off], s.xover1, s.xover2, static_cast<int> (off)));
        EXPECT_EQ (out[on], crossoverSum (in[on], s.xover1, s.xover2, static_cast<int> (on)));
        for (auto& g : dynamics.gainReductionDb)
            EXPECT_EQ (g.load(), 0.0f);
    }
}

// ---------------------------------------------------------------------------
// The vectorised log and exp of the band modules against the double-precision
// library, over the ranges they serve and for every run length's tail.

TEST (Compressors, VectorLogAndExpMatchTheLibrary)
{
    std::vector<float> xs;
    for (double x = 1.0e-6; x < 1.0e4; x *= 1.00037)
        xs.push_back (static_cast<float> (x));
    auto logs = xs;
    orvo::vectormath::log (logs.data(), static_cast<int> (logs.size()));
    double worstLog = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
        worstLog = std::max (worstLog, std::abs (logs[i] - std::log (static_cast<double> (xs[i]))));
    EXPECT_LT (worstLog, 1.0e-6); // 9e-6 dB

    std::vector<float> es;
    for (double x = -87.0; x < 87.0; x += 0.0013)
        es.push_back (static_cast<float> (x));
    auto exps = es;
    orvo::vectormath::exp (exps.data(), static_cast<int> (exps.size()));
    double worstExp = 0.0;
    for (size_t i = 0; i < es.size(); ++i)
    {
        const double reference = std::exp (static_cast<double> (es[i]));
        worstExp = std::max (worstExp, std::abs (exps[i] - reference) / reference);
    }
    EXPECT_LT (worstExp, 3.0e-7);

    for (int n = 1; n <= 9; ++n)
    {
        std::vector<float> v (static_cast<size_t> (n) + 1, 42.0f), w = v;
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t> (i)] = w[static_cast<size_t> (i)] = 0.5f + static_cast<float> (i);
        orvo::vectormath::log (v.data(), n);
        orvo::vectormath::exp (w.data(), n);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR (v[static_cast<size_t> (i)], std::log (0.5 + i), 1.0e-6) << n;
            EXPECT_NEAR (w[static_cast<size_t> (i)] / std::exp (0.5 + i), 1.0, 3.0e-7) << n;
        }
        EXPECT_EQ (v.back(), 42.0f) << n; // nothing past the run is touched
        EXPECT_EQ (w.back(), 42.0f) << n;
    }
}

// ---------------------------------------------------------------------------
// Static curves: a steady tone settles to the reduction of the knee law.

TEST (Compressors, SteadyTonesSettleOnTheKneeLaw)
{
    enum Unit { band0, band1, band2, glue, opto, variMu };
    struct Case
    {
        Unit unit;
        float threshold, ratio, knee; // knee is fixed by the model for the vintage unit
        double overDb;                // level above the threshold; -inf for silence
        double expected;              // < 0: from the law
    };
    const double silence = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Fixed points worked by hand.
        { band1, -20.0f, 2.0f, 0.0f, 6.0, 3.0 },
        { band1, -20.0f, 2.0f, 6.0f, 0.0, 0.375 },
        { band1, -20.0f, 20.0f, 24.0f, silence, 0.0 },
        // Every band, below, inside and above the knee.
        { band0, -30.0f, 4.0f, 6.0f, -2.0, -1.0 },
        { band0, -30.0f, 4.0f, 6.0f, 10.0, -1.0 },
        { band1, -24.0f, 3.0f, 12.0f, -8.0, -1.0 },
        { band1, -24.0f, 3.0f, 12.0f, 4.0, -1.0 },
        { band1, -40.0f, 10.0f, 0.0f, 20.0, -1.0 },
        { band2, -18.0f, 2.0f, 24.0f, 6.0, -1.0 },
        { band2, -36.0f, 8.0f, 3.0f, 18.0, -1.0 },
        // The three vintage models.
        { glue, -30.0f, 4.0f, 6.0f, 2.0, -1.0 },
        { glue, -30.0f, 4.0f, 6.0f, 12.0, -1.0 },
        { opto, -30.0f, 3.0f, 12.0f, -3.0, -1.0 },
        { opto, -30.0f, 3.0f, 12.0f, 15.0, -1.0 },
        { variMu, -30.0f, 2.0f, 24.0f, 4.0, -1.0 },
        { variMu, -40.0f, 6.0f, 24.0f, 25.0, -1.0 },
    };
    const double toneHz[3] = { 100.0, 1000.0, 9000.0 };
    const float xover[3][2] = { { 1000.0f, 8000.0f }, { 100.0f, 10000.0f }, { 100.0f, 1000.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "unit " << c.unit << " threshold " << c.threshold << " ratio " << c.ratio
                                         << " knee " << c.knee << " over " << c.overDb);
        const double levelDb = c.threshold + c.overDb;
        const int n = 2 * 48000;
        float settled = 0.0f;

        if (c.unit <= band2)
        {
            const int k = c.unit;
            orvo::MultibandDynamics dynamics;
            dynamics.prepare (rate);
            DynamicsSettings s;
            s.xover1 = xover[k][0];
            s.xover2 = xover[k][1];
            s.knee = c.knee;
            for (auto& b : s.band)
                b = { 0.0f, 1.0f, 0.1f, 2000.0f, 0.0f };
            s.band[k] = { c.threshold, c.ratio, 0.1f, 2000.0f, 0.0f };
            apply (dynamics, s);

            const double amplitude = std::pow (10.0, (levelDb - bandMagnitudeDb (k, s.xover1, s.xover2, toneHz[k])) / 20.0);
            auto first = sine (toneHz[k], amplitude, rate, n), second = first;
            run (dynamics, first, second);
            settled = dynamics.reductionDb[k];
        }
        else
        {
            orvo::VintageComp comp;
            comp.prepare (rate);
            VintageSettings s;
            s.mode = c.unit - glue;
            s.thresh = c.threshold;
            s.ratio = c.ratio;
            s.attack = 0.3f;
            s.release = 2000.0f;
            s.hpf = 20.0f;
            apply (comp, s);
            auto first = sine (1000.0, std::pow (10.0, levelDb / 20.0), rate, n), second = first;
            run (comp, first, second);
            settled = comp.reductionDb;
        }

        const double knee = c.unit == glue ? 6.0 : c.unit == opto ? 12.0 : c.unit == variMu ? 24.0 : c.knee;
        double expected = c.expected;
        if (expected < 0.0)
            expected = c.unit == variMu ? feedbackReduction (levelDb, c.threshold, c.ratio, knee)
                                        : kneeLaw (levelDb, c.threshold, c.ratio, knee);
        EXPECT_NEAR (settled, expected, 0.05);
    }
}

// ---------------------------------------------------------------------------
// Time constants: after a level step the reduction covers 63 % of its way in
// the attack or release time. The detector sees a constant magnitude (DC in
// the low band, the alternating Nyquist tone elsewhere), so the step in level
// is clean.

TEST (Compressors, ReductionFollowsAttackAndReleaseTimes)
{
    const double over = 20.0, ratio = 4.0;
    const double target = over * (1.0 - 1.0 / ratio); // hard knee
    const float threshold = -30.0f;
    const double amplitude = std::pow (10.0, (threshold + over) / 20.0);
    const int loud = 48000, n = 2 * 48000;

    struct Times { float attack, release; };
    const Times times[] = { { 1.0f, 50.0f }, { 10.0f, 200.0f }, { 60.0f, 1000.0f } };

    // Multiband: the low band with DC, the high band with the Nyquist tone.
    for (const auto& t : times)
    {
        for (int k : { 0, 2 })
        {
            SCOPED_TRACE (testing::Message() << "band " << k << " attack " << t.attack << " release " << t.release);
            orvo::MultibandDynamics dynamics;
            dynamics.prepare (rate);
            DynamicsSettings s;
            s.xover1 = 2000.0f;
            s.xover2 = 2500.0f;
            s.knee = 0.0f;
            for (auto& b : s.band)
                b = { 0.0f, 1.0f, 500.0f, 500.0f, 0.0f };
            s.band[k] = { threshold, static_cast<float> (ratio), t.attack, t.release, 0.0f };
            apply (dynamics, s);

            auto first = k == 0 ? std::vector<float> (static_cast<size_t> (n), static_cast<float> (amplitude)) : alternating (amplitude, n);
            std::fill (first.begin() + loud, first.end(), 0.0f);
            auto second = first;
            const auto reduction = trace (dynamics, first, second, [&] (size_t) { return dynamics.reductionDb[k]; });

            // Float smoothing stalls a little short of its target with slow coefficients.
            EXPECT_NEAR (reduction[static_cast<size_t> (loud - 1)], target, 0.01);
            // The low band's filters delay a DC step by about 0.4 ms.
            const double delayMs = k == 0 ? 0.5 : 0.1;
            const double rise = crossingAfter (reduction, 0, 0.632 * target, true) / rate * 1000.0;
            const double fall = crossingAfter (reduction, loud, 0.368 * target, false) / rate * 1000.0;
            EXPECT_NEAR (rise, t.attack, 0.01 * t.attack + delayMs);
            EXPECT_NEAR (fall, t.release, 0.01 * t.release + delayMs);
        }
    }

    // Glue: the applied reduction, read from the gain on the Nyquist tone.
    // After a long loud passage the slow follower (0.5 x, five times the
    // release) holds part of the reduction once the fast one has let go.
    for (const auto& t : times)
    {
        SCOPED_TRACE (testing::Message() << "glue attack " << t.attack << " release " << t.release);
        orvo::VintageComp comp;
        comp.prepare (rate);
        VintageSettings s;
        s.mode = 0;
        s.thresh = threshold;
        s.ratio = static_cast<float> (ratio);
        s.attack = t.attack;
        s.release = t.release;
        apply (comp, s);

        const int long_loud = 4 * 48000;
        const int total = long_loud + static_cast<int> (8.0 * t.release * 0.001 * rate);
        const double quiet = 1.0e-4;
        auto first = alternating (amplitude, total);
        for (int i = long_loud; i < total; ++i)
            first[static_cast<size_t> (i)] = static_cast<float> ((i % 2 == 0) ? quiet : -quiet);
        const auto input = first;
        auto second = first;
        run (comp, first, second, 64);

        std::vector<float> applied (first.size());
        for (size_t i = 0; i < first.size(); ++i)
            applied[i] = static_cast<float> (-toDb (first[i] / input[i]));

        EXPECT_NEAR (applied[static_cast<size_t> (long_loud - 1)], target, 1.0e-2);
        const double rise = crossingAfter (applied, 0, 0.632 * target, true) / rate * 1000.0;
        EXPECT_NEAR (rise, t.attack, 0.01 * t.attack + 0.1);

        // With R the reduction and m the time in release times, the fast state is
        // R e^-m; the slow one follows it with five times the release time,
        // which solves to R (1.25 e^(-m/5) - 0.25 e^-m).
        for (double m : { 0.5, 2.0, 4.0, 7.0 })
        {
            const double seconds = m * t.release * 0.001;
            const double slow = target * (1.25 * std::exp (-m / 5.0) - 0.25 * std::exp (-m));
            const double expected = std::max (target * std::exp (-m), 0.5 * slow);
            const auto at = static_cast<size_t> (long_loud + static_cast<int> (seconds * rate));
            EXPECT_NEAR (applied[at], expected, 0.005 * expected + 0.01) << m;
        }
    }
}

// Opto lets go of deep reduction fast (a quarter of the release time) and of
// the last 3 dB slowly (five times the release time); its attack is never
// quicker than 8 ms even when the control asks for 1 ms.
TEST (Compressors, OptoReleasesFastThenSlowAndAttacksNoFasterThan8Ms)
{
    const float release = 200.0f;
    orvo::VintageComp comp;
    comp.prepare (rate);
    VintageSettings s;
    s.mode = 1;
    s.thresh = -40.0f;
    s.ratio = 10.0f;
    s.attack = 1.0f;
    s.release = release;
    apply (comp, s);

    const int loud = 48000, n = loud + 4 * 48000;
    auto first = sine (1000.0, std::pow (10.0, -10.0 / 20.0), rate, n); // 30 dB over
    for (int i = loud; i < n; ++i)
        first[static_cast<size_t> (i)] = 0.0f;
    auto second = first;
    const auto reduction = trace (comp, first, second, [&] (size_t) { return comp.reductionDb; });

    const double settled = reduction[static_cast<size_t> (loud - 1)];
    EXPECT_NEAR (settled, 27.0, 0.05);

    const int at6 = crossingAfter (reduction, loud, 6.0, false);
    const int at3 = crossingAfter (reduction, loud, 3.0, false);
    const int at3e = crossingAfter (reduction, loud, 3.0 / std::exp (1.0), false);
    EXPECT_NEAR ((at3 - at6) / rate * 1000.0, 0.25 * release * std::log (2.0), 0.5);
    EXPECT_NEAR ((at3e - at3) / rate * 1000.0, 5.0 * release, 5.0);

    // The rise cannot beat the 8 ms one-pole; the RMS detector adds a few ms.
    const double rise = crossingAfter (reduction, 0, 0.632 * settled, true) / rate * 1000.0;
    EXPECT_GE (rise, 8.0);
    EXPECT_LT (rise, 12.0);
}

// Vari-Mu bends the compressed signal by a y^2 + y with a = 0.02 x reduction,
// at most 0.25: a sine of amplitude g A gains a second harmonic of
// a (g A)^2 / 2, and the DC blocker removes the bend's offset.
TEST (Compressors, VariMuAddsSecondHarmonicGrowingWithReduction)
{
    struct Case { double levelDb; float threshold; };
    const Case cases[] = { { -12.0, -24.0 }, { -6.0, -40.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.threshold);
        orvo::VintageComp comp;
        comp.prepare (rate);
        VintageSettings s;
        s.mode = 2;
        s.thresh = c.threshold;
        s.ratio = 4.0f;
        s.attack = 5.0f;
        s.release = 500.0f;
        apply (comp, s);

        const int n = 3 * 48000, start = 48000, count = 2 * 48000;
        auto first = sine (1000.0, std::pow (10.0, c.levelDb / 20.0), rate, n);
        auto second = first;
        run (comp, first, second);

        const double reductionDb = comp.reductionDb;
        const double bend = std::min (0.02 * reductionDb, 0.25);
        const double fundamental = std::abs (tone (first, 1000.0, rate, start, count));
        const double second2 = std::abs (tone (first, 2000.0, rate, start, count));
        EXPECT_NEAR (toDb (fundamental), c.levelDb - reductionDb, 0.02);
        EXPECT_NEAR (second2, bend * fundamental * fundamental / 2.0, 0.02 * second2);
        EXPECT_LT (std::abs (tone (first, 3000.0, rate, start, count)), 1.0e-3 * second2);

        double mean = 0.0;
        for (int i = start; i < start + count; ++i)
            mean += first[static_cast<size_t> (i)];
        EXPECT_LT (std::abs (mean / count), 1.0e-5);
    }
}

// Work done in chunks and passes must give the same samples whatever the piece size.
TEST (Compressors, OutputDoesNotDependOnPieceSize)
{
    expectSameOutputForAnyPieceSize<orvo::MultibandDynamics> ([] (orvo::MultibandDynamics& m) {
        DynamicsSettings s;
        for (auto& b : s.band)
            b = { -30.0f, 4.0f, 1.0f, 80.0f, 2.0f };
        s.mix = 70.0f;
        apply (m, s);
    }, rate);
    for (int mode = 0; mode < 3; ++mode)
        expectSameOutputForAnyPieceSize<orvo::VintageComp> ([mode] (orvo::VintageComp& m) {
            VintageSettings s;
            s.mode = mode;
            s.thresh = -30.0f;
            s.attack = 1.0f;
            apply (m, s);
        }, rate);
}

// A NaN or infinity in the input must not stay in the filter states for good.
TEST (Compressors, RecoverFromNonFiniteInput)
{
    expectRecoveryFromNonFiniteInput<orvo::MultibandDynamics> ([] (orvo::MultibandDynamics& m) {
        DynamicsSettings s;
        for (auto& b : s.band)
            b.thresh = -30.0f;
        apply (m, s);
    }, rate);
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        expectRecoveryFromNonFiniteInput<orvo::VintageComp> ([mode] (orvo::VintageComp& m) {
            VintageSettings s;
            s.mode = mode;
            s.thresh = -30.0f;
            apply (m, s);
        }, rate);
    }
}

// ---------------------------------------------------------------------------
// Through the processor

// Time constant in seconds of a one-pole coefficient at the rate.
double secondsOf (float coefficient, double sampleRate) { return -1.0 / (sampleRate * std::log ((double) coefficient)); }

// What the processor's parameter mapping makes of the host parameters, against
// their meaning: times in milliseconds, gains in dB, amounts in percent, the
// channel choice, and each Vintage Comp model's knee and release stages.
TEST (Compressors, ProcessorMappingGivesTheParametersTheirUnits)
{
    orvo::OrvoMasterProcessor processor;
    setParameter (processor, "dyn_xover1", 220.0f);
    setParameter (processor, "dyn_xover2", 5100.0f);
    setParameter (processor, "dyn_knee", 9.5f);
    setParameter (processor, "dyn_mix", 70.0f);
    setParameter (processor, "dyn_chan", 2.0f);
    for (int k = 0; k < 3; ++k)
    {
        const juce::String band = "dyn" + juce::String (k + 1);
        setParameter (processor, band + "_thresh", -12.0f - 7.0f * k);
        setParameter (processor, band + "_ratio", 1.5f + 3.0f * k);
        setParameter (processor, band + "_attack", 0.4f + 30.0f * k);
        setParameter (processor, band + "_release", 40.0f + 500.0f * k);
        setParameter (processor, band + "_gain", -3.0f + 4.0f * k);
    }
    processor.prepareToPlay (44100.0, 256);

    const auto& dyn = processor.dynamics;
    EXPECT_NEAR (dyn.crossover.lowEdgeHz, 220.0f, 0.01f);
    EXPECT_NEAR (dyn.crossover.highEdgeHz, 5100.0f, 0.5f);
    EXPECT_FLOAT_EQ (dyn.kneeDb, 9.5f);
    EXPECT_FLOAT_EQ (dyn.mix, 0.7f);
    EXPECT_FALSE (dyn.processFirst); // Side
    EXPECT_TRUE (dyn.processSecond);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_FLOAT_EQ (dyn.bands[k].thresholdDb, -12.0f - 7.0f * k);
        EXPECT_FLOAT_EQ (dyn.bands[k].ratio, 1.5f + 3.0f * k);
        EXPECT_NEAR (secondsOf (dyn.attackCoeff[k], 44100.0), 0.001 * (0.4 + 30.0 * k), 1e-4 * (0.4 + 30.0 * k));
        EXPECT_NEAR (secondsOf (dyn.releaseCoeff[k], 44100.0), 0.001 * (40.0 + 500.0 * k), 1e-3 * (40.0 + 500.0 * k));
        EXPECT_NEAR (20.0 * std::log10 (dyn.makeupGain[k]), -3.0 + 4.0 * k, 1e-4);
    }

    struct Model { int mode; float kneeDb; double attackSeconds; };
    // The opto model never attacks faster than 8 ms.
    const Model models[] { { 0, 6.0f, 0.002 }, { 1, 12.0f, 0.008 }, { 2, 24.0f, 0.002 } };
    for (const auto& model : models)
    {
        SCOPED_TRACE (model.mode);
        setParameter (processor, "vc_mode", (float) model.mode);
        setParameter (processor, "vc_thresh", -21.3f);
        setParameter (processor, "vc_ratio", 4.2f);
        setParameter (processor, "vc_attack", 2.0f);
        setParameter (processor, "vc_release", 420.0f);
        setParameter (processor, "vc_makeup", 2.5f);
        setParameter (processor, "vc_mix", 85.0f);
        setParameter (processor, "vc_hpf", 130.0f);
        setParameter (processor, "vc_chan", 1.0f);
        const double vcRate = 96000.0;
        processor.prepareToPlay (vcRate, 128);

        const auto& vc = processor.vintageComp;
        EXPECT_EQ (vc.model, model.mode);
        EXPECT_EQ (vc.kneeDb, model.kneeDb);
        EXPECT_FLOAT_EQ (vc.thresholdDb, -21.3f);
        EXPECT_FLOAT_EQ (vc.ratio, 4.2f);
        EXPECT_NEAR (secondsOf (vc.attackCoeff, vcRate), model.attackSeconds, 1e-4 * model.attackSeconds);
        // Release 420 ms; the fast stage a quarter of it, the slow one five times; the slow attack 0.4 s.
        // A float coefficient this close to 1 holds its time constant to within a few tenths of a percent.
        EXPECT_NEAR (secondsOf (vc.releaseCoeff, vcRate), 0.420, 0.002);
        EXPECT_NEAR (secondsOf (vc.fastReleaseCoeff, vcRate), 0.105, 2e-4);
        EXPECT_NEAR (secondsOf (vc.slowReleaseCoeff, vcRate), 2.1, 0.015);
        EXPECT_NEAR (secondsOf (vc.slowAttackCoeff, vcRate), 0.4, 0.002);
        EXPECT_NEAR (20.0 * std::log10 (vc.makeupGain), 2.5, 1e-4);
        EXPECT_FLOAT_EQ (vc.mix, 0.85f);
        // The side-chain high-pass (Q 0.71) at 130 Hz: 20 log10 (0.71) dB at its corner, flat far above.
        EXPECT_NEAR (vc.sidechainHz, 130.0f, 0.01f);
        EXPECT_NEAR (vc.sidechainHighPass[1].coeffs.magnitudeDb (130.0, vcRate), 20.0 * std::log10 (0.71), 0.01);
        EXPECT_NEAR (vc.sidechainHighPass[1].coeffs.magnitudeDb (5000.0, vcRate), 0.0, 0.01);
        EXPECT_TRUE (vc.processFirst); // Mid
        EXPECT_FALSE (vc.processSecond);
    }
}

// End to end: Vintage Comp on Mid compresses a tone that sits in the mid and
// leaves a tone in the side alone, after the engine's mid/side round trip.
TEST (Compressors, VintageCompOnMidThroughProcessBlock)
{
    orvo::OrvoMasterProcessor processor;
    processor.singleModule = 11;
    setParameter (processor, "vc_mode", 0.0f);
    const float threshold = setParameter (processor, "vc_thresh", -30.0f);
    const float ratio = setParameter (processor, "vc_ratio", 4.0f);
    setParameter (processor, "vc_attack", 0.3f);
    setParameter (processor, "vc_release", 2000.0f);
    setParameter (processor, "vc_hpf", 20.0f);
    setParameter (processor, "vc_chan", 1.0f);
    processor.prepareToPlay (rate, 480);

    const int n = 2 * 48000, start = 48000, count = 48000;
    const double midDb = -12.0, sideDb = -20.0;
    const auto mid = sine (1000.0, std::pow (10.0, midDb / 20.0), rate, n);
    const auto side = sine (1500.0, std::pow (10.0, sideDb / 20.0), rate, n);
    std::vector<float> left (mid.size()), right (mid.size());
    for (size_t i = 0; i < mid.size(); ++i)
    {
        left[i] = mid[i] + side[i];
        right[i] = mid[i] - side[i];
    }
    runProcessor (processor, left, right, 480);

    std::vector<float> outMid (left.size()), outSide (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        outMid[i] = 0.5f * (left[i] + right[i]);
        outSide[i] = 0.5f * (left[i] - right[i]);
    }
    const double reduction = kneeLaw (midDb, threshold, ratio, 6.0);
    EXPECT_NEAR (toDb (std::abs (tone (outMid, 1000.0, rate, start, count))), midDb - reduction, 0.05);
    EXPECT_NEAR (toDb (std::abs (tone (outSide, 1500.0, rate, start, count))), sideDb, 1.0e-3);
    EXPECT_LT (std::abs (tone (outSide, 1000.0, rate, start, count)), 1.0e-5);
    EXPECT_NEAR (processor.vintageComp.gainReductionDb.exchange (0.0f), reduction, 0.05);
}

} // namespace
