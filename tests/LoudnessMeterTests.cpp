#include "dsp/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
using orvo::LoudnessMeter;

constexpr double pi = 3.14159265358979323846;
constexpr double testRates[] = { 44100.0, 48000.0, 96000.0 };

// Stereo 1 kHz sine made of segments of given level (dBFS peak) and length.
struct Segment { double levelDb; double seconds; };

class SineFeeder
{
public:
    explicit SineFeeder (double sampleRate) : rate (sampleRate), step (std::polar (1.0, 2.0 * pi * 1000.0 / sampleRate)) {}

    // Feeds the segments in chunks; after each chunk calls observe(time in s).
    void feed (LoudnessMeter& meter, const std::vector<Segment>& segments,
               const std::function<void (double)>& observe = {})
    {
        for (const auto& seg : segments)
        {
            const double amplitude = seg.levelDb < -200.0 ? 0.0 : std::pow (10.0, seg.levelDb / 20.0);
            long remaining = std::lround (seg.seconds * rate);
            while (remaining > 0)
            {
                const int n = (int) std::min<long> (remaining, chunk);
                for (int i = 0; i < n; ++i)
                {
                    buffer[(size_t) i] = float (amplitude * phasor.imag());
                    phasor *= step;
                }
                phasor /= std::abs (phasor);
                meter.process (buffer.data(), buffer.data(), n);
                remaining -= n;
                samples += n;
                if (observe)
                    observe (samples / rate);
            }
        }
    }

private:
    static constexpr int chunk = 256;
    double rate;
    std::complex<double> step;
    std::complex<double> phasor { 1.0, 0.0 };
    std::vector<float> buffer = std::vector<float> (chunk);
    long samples = 0;
};

LoudnessMeter& preparedMeter (LoudnessMeter& m, double rate)
{
    m.prepare (rate);
    return m;
}
} // namespace

TEST (LoudnessMeter, SteadySinesReadTheirLevel)
{
    for (double rate : testRates)
        for (double level : { -23.0, -33.0 })
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            SineFeeder (rate).feed (m, { { level, 20.0 } });
            SCOPED_TRACE (::testing::Message() << rate << " Hz, " << level << " dBFS");
            EXPECT_NEAR (m.momentary.load(), level, 0.1);
            EXPECT_NEAR (m.shortTerm.load(), level, 0.1);
            EXPECT_NEAR (m.integrated.load(), level, 0.1);
        }
}

TEST (LoudnessMeter, GatedIntegratedLoudness)
{
    const std::vector<std::vector<Segment>> programmes {
        { { -36, 10 }, { -23, 60 }, { -36, 10 } },
        { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } },
        { { -26, 20 }, { -20, 20.1 }, { -26, 20 } },
        // The relative gate drops the quiet half entirely.
        { { -10, 10 }, { -30, 10 } },
    };
    const double expected[] = { -23.0, -23.0, -23.0, -10.0 };

    for (double rate : testRates)
        for (size_t i = 0; i < programmes.size(); ++i)
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            SineFeeder (rate).feed (m, programmes[i]);
            EXPECT_NEAR (m.integrated.load(), expected[i], 0.1) << rate << " Hz, programme " << i;
        }
}

// Programmes with blocks between the gates: each quiet part lies just inside
// or just outside one gate, so a gate a couple of LU off changes the result.
// Expected values from the segment levels alone (energy mean over the time
// of the segments the gates keep).
TEST (LoudnessMeter, GatesAtMinus70LufsAndMinus10Lu)
{
    struct Case { const char* what; std::vector<Segment> programme; double expected; };
    const Case cases[] {
        // Ungated mean 10 log10 ((40 x 10^-2 + 10 x 10^-2.9) / 50) = -20.83: the
        // relative gate at -30.83 keeps the -29 part.
        { "quiet part 9 LU down", { { -20, 40 }, { -29, 10 } }, -20.83 },
        // Ungated mean -20.89: the gate at -30.89 drops the -31.5 part.
        { "quiet passage 11.5 LU down", { { -20, 40 }, { -31.5, 10 } }, -20.0 },
        // Above the absolute gate and within 10 LU of each other: both count.
        { "at -62 and -68 LUFS", { { -62, 10 }, { -68, 10 } }, -64.04 },
        { "at -65 LUFS", { { -65, 20 } }, -65.0 },
        // Below the absolute gate: left out before the relative gate is taken.
        { "at -75 and -65 LUFS", { { -75, 10 }, { -65, 10 } }, -65.0 },
    };

    for (double rate : testRates)
        for (const auto& c : cases)
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            SineFeeder (rate).feed (m, c.programme);
            EXPECT_NEAR (m.integrated.load(), c.expected, 0.1) << rate << " Hz, " << c.what;
        }
}

TEST (LoudnessMeter, MomentaryAndShortTermWindows)
{
    for (double rate : testRates)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");

        // 0.18 s at -20 and 0.22 s at -30 dBFS, repeated: every 400 ms window
        // holds one period, so momentary stays at -23 after the first second.
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            std::vector<Segment> programme;
            for (int i = 0; i < 25; ++i)
                programme.insert (programme.end(), { { -20, 0.18 }, { -30, 0.22 } });
            SineFeeder (rate).feed (m, programme, [&] (double t)
                                    {
                                        if (t > 1.0)
                                        {
                                            ASSERT_NEAR (m.momentary.load(), -23.0, 0.1) << t;
                                        }
                                    });
        }

        // 1.34 s at -20 and 1.66 s at -30 dBFS: short-term stays at -23 after 3 s.
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            std::vector<Segment> programme;
            for (int i = 0; i < 5; ++i)
                programme.insert (programme.end(), { { -20, 1.34 }, { -30, 1.66 } });
            SineFeeder (rate).feed (m, programme, [&] (double t)
                                    {
                                        if (t > 3.0)
                                        {
                                            ASSERT_NEAR (m.shortTerm.load(), -23.0, 0.1) << t;
                                        }
                                    });
        }

        // Bursts on the 100 ms grid: a 400 ms burst peaks momentary at its level,
        // a 3 s burst peaks short-term at its level; both fall away afterwards.
        {
            LoudnessMeter m;
            preparedMeter (m, rate);
            float maxMomentary = -200.0f, maxShortTerm = -200.0f;
            SineFeeder (rate).feed (m, { { -300, 1.0 }, { -20, 0.4 }, { -300, 2.0 }, { -26, 3.0 }, { -300, 1.0 } },
                                    [&] (double t)
                                    {
                                        if (t < 3.5)
                                            maxMomentary = std::max (maxMomentary, m.momentary.load());
                                        else
                                            maxShortTerm = std::max (maxShortTerm, m.shortTerm.load());
                                    });
            EXPECT_NEAR (maxMomentary, -20.0, 0.1);
            EXPECT_NEAR (maxShortTerm, -26.0, 0.1);
            EXPECT_EQ (m.momentary.load(), -100.0f);
        }
    }
}

TEST (LoudnessMeter, AgreesWithIndependentMeterOnShapedNoise)
{
    // Noise with strong low and high content, so the whole K-weighting curve
    // counts, at changing levels. libebur128 is the reference.
    for (double rate : testRates)
    {
        LoudnessMeter m;
        m.prepare (rate);
        ebur128_state* ref = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
        ASSERT_NE (ref, nullptr);

        std::mt19937 rng (11);
        std::normal_distribution<float> noise (0.0f, 1.0f);
        const int block = (int) std::lround (0.1 * rate);
        std::vector<float> left ((size_t) block), right ((size_t) block), interleaved (2 * (size_t) block);
        float lowL = 0.0f, lowR = 0.0f, prev = 0.0f;
        float worstM = 0.0f, worstS = 0.0f;

        for (int b = 0; b < 200; ++b) // 20 s
        {
            const float gain = std::pow (10.0f, (b % 70 < 40 ? -20.0f : -38.0f) / 20.0f);
            for (int i = 0; i < block; ++i)
            {
                const float white = noise (rng);
                lowL += 0.01f * (noise (rng) * 10.0f - lowL);
                lowR += 0.02f * (noise (rng) * 10.0f - lowR);
                left[(size_t) i] = gain * (lowL + 0.3f * (white - prev));
                right[(size_t) i] = gain * (lowR + 0.2f * white);
                prev = white;
                interleaved[2 * (size_t) i] = left[(size_t) i];
                interleaved[2 * (size_t) i + 1] = right[(size_t) i];
            }
            m.process (left.data(), right.data(), block);
            ebur128_add_frames_float (ref, interleaved.data(), (size_t) block);

            double refM, refS;
            ebur128_loudness_momentary (ref, &refM);
            ebur128_loudness_shortterm (ref, &refS);
            if (b >= 4)
                worstM = std::max (worstM, std::abs (m.momentary.load() - float (refM)));
            if (b >= 30)
                worstS = std::max (worstS, std::abs (m.shortTerm.load() - float (refS)));
        }

        double refI, peakL, peakR;
        ebur128_loudness_global (ref, &refI);
        ebur128_true_peak (ref, 0, &peakL);
        ebur128_true_peak (ref, 1, &peakR);
        ebur128_destroy (&ref);

        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        EXPECT_LT (worstM, 0.1f);
        EXPECT_LT (worstS, 0.1f);
        EXPECT_NEAR (m.integrated.load(), refI, 0.1);
        const double tpDb = 20.0 * std::log10 (m.truePeak.load());
        const double refDb = 20.0 * std::log10 (std::max (peakL, peakR));
        EXPECT_LE (tpDb, refDb + 0.2);
        EXPECT_GE (tpDb, refDb - 0.4);
    }
}

TEST (LoudnessMeter, TruePeakOfQuarterRateSines)
{
    // 0.5 FS at fs/4 with the crest between samples reads about -6 dBTP.
    for (double phaseDeg : { 0.0, 45.0, 60.0, 67.5 })
    {
        LoudnessMeter m;
        m.prepare (48000.0);
        std::vector<float> x (48000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = float (0.5 * std::sin (pi / 2.0 * double (i) + phaseDeg * pi / 180.0));
        m.process (x.data(), x.data(), (int) x.size());
        const double tpDb = 20.0 * std::log10 (m.truePeak.load());
        EXPECT_LE (tpDb, -6.02 + 0.2) << phaseDeg;
        EXPECT_GE (tpDb, -6.02 - 0.4) << phaseDeg;
    }
}

TEST (LoudnessMeter, TruePeakHeldThroughQuietRuns)
{
    // A 0.5 FS sine at 1 kHz sets the held peak; quiet noise follows, then a
    // quarter-rate sine whose samples (0.42) stay under the held peak while
    // its crest (0.6) rises above it. In uneven blocks the held true peak is
    // the largest output of a plain detector run sample by sample.
    std::vector<float> left, right;
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> dist (-0.05f, 0.05f);
    for (int i = 0; i < 4800; ++i)
    {
        left.push_back (float (0.5 * std::sin (2.0 * pi * 1000.0 * i / 48000.0)));
        right.push_back (dist (rng));
    }
    for (int i = 0; i < 9000; ++i)
    {
        left.push_back (dist (rng));
        right.push_back (dist (rng));
    }
    for (int i = 0; i < 300; ++i)
    {
        left.push_back (dist (rng));
        right.push_back (float (0.6 * std::sin (pi / 2.0 * i + pi / 4.0)));
    }
    for (int i = 0; i < 4000; ++i)
    {
        left.push_back (dist (rng));
        right.push_back (dist (rng));
    }

    orvo::TruePeakDetector plain;
    float expected = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        float l, r;
        plain.process (left[i], right[i], l, r);
        expected = std::max ({ expected, l, r });
    }
    EXPECT_NEAR (expected, 0.6f, 0.03f);

    LoudnessMeter m;
    m.prepare (48000.0);
    std::uniform_int_distribution<int> blockLength (1, 700);
    for (size_t start = 0; start < left.size();)
    {
        const int n = (int) std::min<size_t> ((size_t) blockLength (rng), left.size() - start);
        m.process (left.data() + start, right.data() + start, n);
        start += (size_t) n;
    }
    EXPECT_EQ (m.truePeak.load(), expected);
}

TEST (LoudnessMeter, KWeightingAndBlockSize)
{
    LoudnessMeter m;
    EXPECT_EQ (m.blockSize, 4410);
    EXPECT_EQ (m.sampleRate, 44100.0);
    EXPECT_EQ (m.preFilter[0].coeffs.b0, 1.0);
    EXPECT_EQ (m.momentary.load(), -100.0f);
    EXPECT_EQ (m.truePeak.load(), 0.0f);
    EXPECT_EQ (m.detector.phaseCount, 4);

    m.prepare (48000.0);
    EXPECT_EQ (m.blockSize, 4800);
    const double pre[] = { 1.53512486, -2.69169619, 1.19839281, -1.69065929, 0.73248077 };
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& c = m.preFilter[ch].coeffs;
        EXPECT_NEAR (c.b0, pre[0], 1e-8);
        EXPECT_NEAR (c.b1, pre[1], 1e-8);
        EXPECT_NEAR (c.b2, pre[2], 1e-8);
        EXPECT_NEAR (c.a1, pre[3], 1e-8);
        EXPECT_NEAR (c.a2, pre[4], 1e-8);
        const auto& h = m.rlbFilter[ch].coeffs;
        EXPECT_EQ (h.b0, 1.0);
        EXPECT_EQ (h.b1, -2.0);
        EXPECT_EQ (h.b2, 1.0);
        EXPECT_NEAR (h.a1, -1.99004745, 1e-8);
        EXPECT_NEAR (h.a2, 0.99007225, 1e-8);
    }

    m.prepare (44100.0);
    EXPECT_EQ (m.blockSize, 4410);
    m.prepare (5.0);
    EXPECT_EQ (m.blockSize, 1);
    m.prepare (1.0);
    EXPECT_EQ (m.blockSize, 1);

    // Rates that cannot be right fall back to 44.1 kHz instead of NaN filters.
    for (double bad : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        m.prepare (bad);
        EXPECT_EQ (m.sampleRate, 44100.0);
        EXPECT_EQ (m.blockSize, 4410);
        EXPECT_TRUE (std::isfinite (m.preFilter[0].coeffs.a1));
    }
}

TEST (LoudnessMeter, ResetAndFirstValues)
{
    const double rate = 48000.0;
    LoudnessMeter m;
    m.prepare (rate);
    SineFeeder feeder (rate);
    feeder.feed (m, { { -20, 2.0 } });
    EXPECT_GT (m.integrated.load(), -21.0f);
    EXPECT_GT (m.truePeak.load(), 0.09f);

    m.resetRequested = true;
    m.process (nullptr, nullptr, 0);
    EXPECT_FALSE (m.resetRequested.load());
    EXPECT_EQ (m.momentary.load(), -100.0f);
    EXPECT_EQ (m.shortTerm.load(), -100.0f);
    EXPECT_EQ (m.integrated.load(), -100.0f);
    EXPECT_EQ (m.truePeak.load(), 0.0f);

    // Nothing is published until a block completes; integrated waits for the fourth.
    std::vector<int> completedWithIntegrated;
    int blocks = 0;
    std::vector<float> x (4800);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.1f * float (std::sin (2.0 * pi * 1000.0 * double (i) / rate));

    m.process (x.data(), x.data(), 4799);
    EXPECT_EQ (m.momentary.load(), -100.0f);
    EXPECT_GT (m.truePeak.load(), 0.09f);
    m.process (x.data() + 4799, x.data() + 4799, 1);
    ++blocks;
    EXPECT_NEAR (m.momentary.load(), -20.0f, 0.1f);
    EXPECT_NEAR (m.shortTerm.load(), -20.0f, 0.1f);
    EXPECT_EQ (m.integrated.load(), -100.0f);

    for (; blocks < 3; ++blocks)
        m.process (x.data(), x.data(), 4800);
    EXPECT_EQ (m.integrated.load(), -100.0f);
    m.process (x.data(), x.data(), 4800);
    EXPECT_NEAR (m.integrated.load(), -20.0f, 0.1f);
}

TEST (LoudnessMeter, QuietSignalAndRateChange)
{
    // Below the absolute gate integrated stays empty, the windows still read.
    LoudnessMeter m;
    m.prepare (44100.0);
    SineFeeder (44100.0).feed (m, { { -80, 5.0 } });
    EXPECT_EQ (m.integrated.load(), -100.0f);
    EXPECT_NEAR (m.momentary.load(), -80.0f, 0.1f);
    EXPECT_NEAR (m.shortTerm.load(), -80.0f, 0.1f);

    // After preparing for a new rate the meter measures from scratch.
    m.prepare (96000.0);
    EXPECT_EQ (m.momentary.load(), -100.0f);
    SineFeeder (96000.0).feed (m, { { -23, 5.0 } });
    EXPECT_NEAR (m.integrated.load(), -23.0f, 0.1f);
    EXPECT_NEAR (m.momentary.load(), -23.0f, 0.1f);
}

TEST (LoudnessMeter, BrokenSamplesDoNotPoisonTheMeter)
{
    const double rate = 48000.0;
    LoudnessMeter m;
    m.prepare (rate);
    SineFeeder feeder (rate);
    feeder.feed (m, { { -23, 3.0 } });

    std::vector<float> broken (300, std::numeric_limits<float>::quiet_NaN());
    broken[10] = std::numeric_limits<float>::infinity();
    broken[20] = -std::numeric_limits<float>::infinity();
    m.process (broken.data(), broken.data(), (int) broken.size());
    EXPECT_TRUE (std::isfinite (m.truePeak.load()));

    feeder.feed (m, { { -23, 4.0 } });
    EXPECT_NEAR (m.momentary.load(), -23.0f, 0.1f);
    EXPECT_NEAR (m.shortTerm.load(), -23.0f, 0.1f);
    EXPECT_NEAR (m.integrated.load(), -23.0f, 0.1f);
    EXPECT_LT (m.truePeak.load(), 0.08f);
}
