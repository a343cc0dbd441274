/*
 * Checks a 15-band matching equaliser against closed-form curves, reference sections and exact
 * copies of its input. A test prepares the sample rate, sets the amount and stages 15 gains; the
 * next process call takes them up and filters both channels in place. activeCount and currentGains
 * then tell which sections run and which set is in force. Staged gains pass between threads under
 * stagingLock, so one test holds that lock during a call and another publishes from a second
 * thread while audio runs.
 */
#include <gtest/gtest.h>
#include "dsp/MatchEq.h"
#include "PeakingReference.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using orvo::MatchEq;

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Steady-state gain of the first channel at one frequency, measured with a sine.
double measuredGainDb (MatchEq& eq, double rate, double f)
{
    // The first second lets the filters settle; only the second one is measured. Being a whole
    // second long, it holds a whole number of cycles of a frequency in whole hertz, so no partial
    // cycle biases the powers.
    const int settle = (int) rate, length = (int) rate;
    std::vector<float> l ((size_t) (settle + length)), r (l.size(), 0.0f);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = (float) (0.25 * std::sin (2.0 * 3.14159265358979323846 * f * (double) i / rate));
    std::vector<float> in = l;
    for (size_t start = 0; start < l.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, l.size() - start);
        eq.process (l.data() + start, r.data() + start, n);
    }
    double inPower = 0, outPower = 0;
    for (size_t i = (size_t) settle; i < l.size(); ++i)
    {
        inPower += (double) in[i] * in[i];
        outPower += (double) l[i] * l[i];
    }
    return 10.0 * std::log10 (outPower / inPower);
}
} // namespace

TEST (MatchEq, NothingLearnedOrZeroAmountIsBitIdentical)
{
    // The two amounts reach the idle state in different ways: 0.7 runs with no gains staged, 0
    // runs with 9 dB staged in all 15 bands.
    for (float amount : { 0.7f, 0.0f })
    {
        MatchEq eq;
        eq.prepare (48000.0);
        eq.amount = amount;
        if (amount == 0.0f)
        {
            float gains[15];
            std::fill (std::begin (gains), std::end (gains), 9.0f);
            eq.stageGains (gains);
        }
        auto l = noise (4096, 1), r = noise (4096, 2);
        const auto l0 = l, r0 = r;
        eq.process (l.data(), r.data(), 4096);
        EXPECT_EQ (l, l0);
        EXPECT_EQ (r, r0);
        EXPECT_EQ (eq.activeCount, 0);
    }
}

TEST (MatchEq, StagedCurveMatchesAnalyticPeakingProductScaledByAmount)
{
    const double rate = 48000.0;
    const float gains[15] = { 3, -2, 4, -6, 1.5f, 0, 2.5f, -3, 5, -1, 0.5f, -4, 6, -2, 3 };
    const float amount = 0.7f;

    for (double f : { 40.0, 100.0, 330.0, 1000.0, 2600.0, 7000.0, 15000.0 })
    {
        MatchEq eq;
        eq.prepare (rate);
        eq.amount = amount;
        eq.stageGains (gains);

        // Sections in series multiply their magnitudes, so their dB values add up. The sum leaves
        // out bands under 0.02 dB after the amount; here that is only the band with gain 0, since
        // the smallest other gain still gives 0.5 x 0.7 = 0.35 dB.
        double expected = 0.0;
        for (int k = 0; k < 15; ++k)
            if (std::abs (gains[k] * amount) >= 0.02f)
                expected += peakingMagnitudeDb (rate, MatchEq::bandCentreHz (k), gains[k] * amount, f);
        EXPECT_NEAR (measuredGainDb (eq, rate, f), expected, 0.05) << f << " Hz";
    }
}

// Sections skipped while the amount is 0 come back from a clear state: after
// loud noise, amount 0 and silence, turning the amount up on silent input
// leaves the output silent.
TEST (MatchEq, SectionsComingBackStartFromSilence)
{
    MatchEq eq;
    eq.prepare (48000.0);
    float gains[15];
    for (int k = 0; k < 15; ++k)
        gains[k] = k % 2 == 0 ? 12.0f : -12.0f;
    eq.stageGains (gains);

    eq.amount = 1.0f;
    auto l = noise (48000, 3), r = noise (48000, 4);
    eq.process (l.data(), r.data(), 48000);
    ASSERT_EQ (eq.activeCount, 15);

    eq.amount = 0.0f;
    std::vector<float> silenceL (96000, 0.0f), silenceR (96000, 0.0f);
    eq.process (silenceL.data(), silenceR.data(), 96000);
    ASSERT_EQ (eq.activeCount, 0);

    eq.amount = 1.0f;
    // process works in place, so the buffers are zeroed again to make the input exact silence
    // whatever the previous call wrote.
    std::fill (silenceL.begin(), silenceL.end(), 0.0f);
    std::fill (silenceR.begin(), silenceR.end(), 0.0f);
    eq.process (silenceL.data(), silenceR.data(), 4800);
    EXPECT_EQ (eq.activeCount, 15);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (silenceL[(size_t) i], 0.0f) << i;
        ASSERT_EQ (silenceR[(size_t) i], 0.0f) << i;
    }
}

// A burst near the float limit overflows between the sections; the states it
// made non-finite are cleared, so the following audio comes out finite.
TEST (MatchEq, RecoversFromAnOverflowingBurst)
{
    MatchEq eq;
    eq.prepare (48000.0);
    float gains[15];
    std::fill (std::begin (gains), std::end (gains), 12.0f);
    eq.stageGains (gains);
    eq.amount = 1.0f;

    std::vector<float> l (512), r (512);
    // A square wave with 24 samples per half period, close to the largest float of about 3.4e38. A
    // 12 dB boost is a factor of about 4, for which no room is left.
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (i / 24) % 2 == 0 ? 3.0e38f : -3.0e38f;
    eq.process (l.data(), r.data(), 512);

    l = noise (4800, 5);
    r = noise (4800, 6);
    eq.process (l.data(), r.data(), 4800);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (l[i])) << i;
        ASSERT_TRUE (std::isfinite (r[i])) << i;
    }
}

TEST (MatchEq, BandSelectionThresholdsAndRateLimit)
{
    struct Case { double rate; float gain; float amount; int expectedActive; };
    // The first two cases sit on either side of the 0.02 dB threshold, the last two on either side
    // of the rate limit: 0.45 x 44.1 kHz is 19.8 kHz and keeps the 16 kHz band, while 0.45 x 32
    // kHz is 14.4 kHz and drops it.
    const Case cases[] = {
        { 48000.0, 0.028f, 0.7f, 0 },   // 0.0196 dB after the amount
        { 48000.0, 0.029f, 0.7f, 15 },  // 0.0203 dB
        { 44100.0, 1.0f, 1.0f, 15 },
        { 32000.0, 1.0f, 1.0f, 14 },    // 16 kHz lies above 0.45 x 32 kHz
    };
    for (const auto& c : cases)
    {
        MatchEq eq;
        eq.prepare (c.rate);
        eq.amount = c.amount;
        float gains[15];
        std::fill (std::begin (gains), std::end (gains), c.gain);
        eq.stageGains (gains);
        float l = 0, r = 0;
        eq.process (&l, &r, 0); // a block of 0 samples still picks up
        EXPECT_EQ (eq.activeCount, c.expectedActive) << c.rate << " " << c.gain;
    }
}

TEST (MatchEq, ChannelFlagsAndHeldLock)
{
    MatchEq eq;
    eq.prepare (48000.0);
    eq.amount = 1.0f;
    eq.processSecond = false;
    float gains[15];
    std::fill (std::begin (gains), std::end (gains), 6.0f);
    eq.stageGains (gains);

    auto l = noise (512, 3), r = noise (512, 4);
    const auto l0 = l, r0 = r;
    eq.process (l.data(), r.data(), 512);
    EXPECT_NE (l, l0);
    EXPECT_EQ (r, r0);

    // While the message thread holds the lock, the previous sections stay.
    std::fill (std::begin (gains), std::end (gains), -6.0f);
    eq.stageGains (gains);
    {
        // The lock is held by the same thread that calls process, so a process that waited for it
        // would spin here forever. The gains staged above are not lost: the call after this scope
        // takes them up.
        const juce::SpinLock::ScopedLockType held (eq.stagingLock);
        eq.process (l.data(), r.data(), 512);
        EXPECT_FLOAT_EQ (eq.currentGains[0], 6.0f);
    }
    eq.process (l.data(), r.data(), 512);
    EXPECT_FLOAT_EQ (eq.currentGains[0], -6.0f);
}

TEST (MatchEq, ConcurrentPublishingNeverHandsOverAMixedSet)
{
    MatchEq eq;
    eq.prepare (48000.0);
    eq.amount = 1.0f;
    std::atomic<bool> running { true };

    std::thread publisher ([&]
    {
        float gains[15];
        for (int round = 0; running.load(); ++round)
        {
            // All 15 gains of a round are equal, from -3 to 3 dB in steps of 1, so a set mixed
            // from two successive rounds shows up as a band that differs from band 0.
            std::fill (std::begin (gains), std::end (gains), (float) (round % 7) - 3.0f);
            eq.stageGains (gains);
        }
    });

    std::vector<float> l (64, 0.0f), r (64, 0.0f);
    // Mismatches are counted, not asserted in the loop: a fatal assertion would return while the
    // publisher is still joinable, and destroying such a thread terminates the program.
    int mixed = 0;
    for (int block = 0; block < 20000; ++block)
    {
        eq.process (l.data(), r.data(), 64);
        for (int k = 1; k < 15; ++k)
            mixed += eq.currentGains[k] != eq.currentGains[0];
    }
    running = false;
    publisher.join();
    EXPECT_EQ (mixed, 0);
}

// Both channels run side by side; each must come out bit for bit as the same
// sections run one channel at a time through Biquad::process, across pieces.
TEST (MatchEq, StereoPathEqualsTheSectionsRunPerChannel)
{
    const double rate = 48000.0;
    const float gains[15] = { 3, -2, 4, -6, 1.5f, 0, 2.5f, -3, 5, -1, 0.5f, -4, 6, -2, 3 };
    MatchEq eq;
    eq.prepare (rate);
    eq.amount = 0.8f;
    eq.stageGains (gains);

    std::vector<orvo::Biquad> plain[2];
    for (int k = 0; k < 15; ++k)
        if (std::abs (gains[k] * eq.amount) >= 0.02f)
            for (auto& channel : plain)
                channel.push_back ({ MatchEq::peakingSection (rate, MatchEq::bandCentreHz (k), gains[k] * eq.amount) });

    auto l = noise (3000, 5), r = noise (3000, 6);
    std::vector<float> expected[2] { l, r };
    for (int c = 0; c < 2; ++c)
        for (auto& x : expected[c])
            for (auto& section : plain[c])
                x = section.process (x);

    // The pieces are 1, 4, 13, 40, 121, 364 and 1093 samples long, then the remaining 1364, so the
    // filter states have to carry over the borders of very uneven blocks.
    for (size_t start = 0, piece = 1; start < l.size(); start += piece, piece = piece * 3 + 1)
    {
        const int n = (int) std::min (piece, l.size() - start);
        eq.process (l.data() + start, r.data() + start, n);
    }
    EXPECT_EQ (eq.activeCount, (int) plain[0].size());
    EXPECT_EQ (l, expected[0]);
    EXPECT_EQ (r, expected[1]);
}
