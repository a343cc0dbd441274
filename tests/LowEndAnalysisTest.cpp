#include "ui/displays/LowEndAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// One sample per channel at time index i.
using StereoSource = std::function<void (int i, float& left, float& right)>;

// A fresh ring filled with the source for `seconds`, then analysed `ticks`
// times, a 33 ms window tick apart (the ring keeps moving between ticks).
struct LowEndRun
{
    double rate = 48000.0;
    std::unique_ptr<orvo::ScopeBuffer> ring = std::make_unique<orvo::ScopeBuffer>();
    orvo::LowEndAnalysis analysis;
    int written = 0;

    void feed (const StereoSource& source, int samples)
    {
        std::vector<float> l ((size_t) samples), r ((size_t) samples);
        for (int i = 0; i < samples; ++i)
            source (written + i, l[(size_t) i], r[(size_t) i]);
        ring->write (l.data(), r.data(), samples);
        written += samples;
    }

    void run (const StereoSource& source, int ticks)
    {
        if (written == 0)
            feed (source, orvo::ScopeBuffer::size);
        for (int t = 0; t < ticks; ++t)
        {
            feed (source, (int) (0.033 * rate));
            analysis.update (*ring, rate, 0.0f);
        }
    }
};

StereoSource sine (double rate, double hz, float leftGain, float rightGain)
{
    return [=] (int i, float& l, float& r)
    {
        const float s = (float) (0.5 * std::sin (2.0 * pi * hz * i / rate));
        l = leftGain * s;
        r = rightGain * s;
    };
}

// A techno kick at 126 BPM: the pitch falls from 160 Hz onto its
// fundamental within a few milliseconds, and the body decays over 200 ms.
StereoSource kick (double rate, double fundamentalHz)
{
    return [=] (int i, float& l, float& r)
    {
        const double period = rate * 60.0 / 126.0;
        const double t = std::fmod ((double) i, period) / rate;
        const double sweep = 0.012;
        // Phase of f(t) = f0 + (160 - f0) exp(-t / sweep), integrated.
        const double phase = 2.0 * pi * (fundamentalHz * t + (160.0 - fundamentalHz) * sweep * (1.0 - std::exp (-t / sweep)));
        l = r = (float) (0.8 * std::exp (-t / 0.2) * std::sin (phase));
    };
}

const StereoSource silence = [] (int, float& l, float& r) { l = r = 0.0f; };
} // namespace

// The fundamental comes from a 16384-point transform (about 3 Hz per bin),
// refined between bins; the tolerances allow for that refinement and for the
// kick's falling pitch, which leans the peak upward.
TEST (LowEndAnalysis, FindsTheFundamentalOfToneAndKick)
{
    struct Case { const char* name; double rate; bool isKick; double hz; double tolerance; };
    const Case cases[] = {
        { "sine 55 Hz at 48 kHz", 48000.0, false, 55.0, 0.3 },
        { "sine 41.2 Hz at 44.1 kHz", 44100.0, false, 41.2, 0.3 },
        { "sine 87 Hz at 96 kHz", 96000.0, false, 87.0, 0.5 },
        { "kick on 52 Hz at 48 kHz", 48000.0, true, 52.0, 1.0 },
        { "kick on 46 Hz at 44.1 kHz", 44100.0, true, 46.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LowEndRun run;
        run.rate = c.rate;
        run.run (c.isKick ? kick (c.rate, c.hz) : sine (c.rate, c.hz, 1.0f, 1.0f), 30);
        EXPECT_TRUE (run.analysis.hasSignal);
        EXPECT_NEAR (run.analysis.kickHz, c.hz, c.tolerance);
        EXPECT_FLOAT_EQ (run.analysis.binHz, (float) (c.rate / 16384.0));
    }
}

TEST (LowEndAnalysis, SineLevelAndEnergyBands)
{
    // A sine of amplitude 0.5 on both channels reads -6 dB at its bin (the
    // window's coherent gain of one half is undone by the factor 4 / N).
    LowEndRun sub;
    sub.run (sine (48000.0, 40.0, 1.0f, 1.0f), 60);
    const int bin = (int) std::lround (40.0 / sub.analysis.binHz);
    EXPECT_NEAR (sub.analysis.levels[(size_t) bin], -6.0, 1.5);
    EXPECT_GT (sub.analysis.subDb, sub.analysis.bassDb + 40.0f);

    LowEndRun bass;
    bass.run (sine (48000.0, 120.0, 1.0f, 1.0f), 60);
    EXPECT_GT (bass.analysis.bassDb, bass.analysis.subDb + 40.0f);
}

// The display reaches 500 Hz and interpolates towards the bin above it, so
// that bin must read a tone centred on it as well as any lower one.
TEST (LowEndAnalysis, ReadsATonePastTheTopOfTheDisplay)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const int bin = (int) std::floor (500.0 * 16384.0 / rate) + 1;
        LowEndRun run;
        run.rate = rate;
        run.run (sine (rate, bin * rate / 16384.0, 1.0f, 1.0f), 5);
        EXPECT_NEAR (run.analysis.levels[(size_t) bin], -6.02, 0.1);
    }
}

// Correlation of the two channels below 150 Hz; it moves a quarter of the way
// per tick, so 60 ticks reach the target to within 1e-6 from either end.
TEST (LowEndAnalysis, MonoReadingForCorrelatedAnticorrelatedAndSilentSignals)
{
    struct Case { const char* name; StereoSource source; float correlation; bool hasSignal; };
    const Case cases[] = {
        { "same tone on both channels", sine (48000.0, 60.0, 1.0f, 1.0f), 1.0f, true },
        { "opposite polarity", sine (48000.0, 60.0, 1.0f, -1.0f), -1.0f, true },
        { "left and right at 90 degrees apart",
          [] (int i, float& l, float& r)
          {
              l = (float) (0.5 * std::sin (2.0 * pi * 60.0 * i / 48000.0));
              r = (float) (0.5 * std::cos (2.0 * pi * 60.0 * i / 48000.0));
          },
          0.0f, true },
        { "silence", silence, 1.0f, false },
        // The left channel alone decides whether there is a signal.
        { "right channel only", sine (48000.0, 60.0, 0.0f, 1.0f), 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LowEndRun run;
        run.run (c.source, 60);
        EXPECT_NEAR (run.analysis.lowCorrelation, c.correlation, 0.01);
        EXPECT_EQ (run.analysis.hasSignal, c.hasSignal);
    }
}

TEST (LowEndAnalysis, CorrelationListensBelow150HzOnly)
{
    // In-phase 60 Hz under a 3 kHz tone of opposite polarity: the low end is mono.
    LowEndRun run;
    run.run ([] (int i, float& l, float& r)
             {
                 const float low = (float) (0.4 * std::sin (2.0 * pi * 60.0 * i / 48000.0));
                 const float high = (float) (0.4 * std::sin (2.0 * pi * 3000.0 * i / 48000.0));
                 l = low + high;
                 r = low - high;
             },
             20);
    EXPECT_NEAR (run.analysis.lowCorrelation, 1.0f, 0.01f);
}

TEST (LowEndAnalysis, SilenceAfterMusicClearsAtOnceAndDecaysSlowly)
{
    LowEndRun run;
    // Wide bass whose mono sum still carries the tone.
    run.run (sine (48000.0, 60.0, 1.0f, -0.5f), 30);
    ASSERT_GT (run.analysis.kickHz, 0.0f);

    // Overwrite the ring with silence, then one tick.
    run.feed (silence, orvo::ScopeBuffer::size);
    run.run (silence, 1);
    EXPECT_FALSE (run.analysis.hasSignal);
    // The spectrum falls by a fifth of the distance per tick: still above -80 dB.
    EXPECT_GT (run.analysis.kickHz, 0.0f);
    EXPECT_LT (run.analysis.lowCorrelation, 0.0f);

    run.run (silence, 60);
    EXPECT_EQ (run.analysis.kickHz, 0.0f);
    EXPECT_NEAR (run.analysis.lowCorrelation, 1.0f, 1e-4);
    EXPECT_NEAR (run.analysis.subDb, -120.0f, 0.1f);
    for (float level : run.analysis.levels)
        ASSERT_LT (level, -119.0f);
}

TEST (LowEndAnalysis, PunchActivityTakesRisesAndDecaysByFifteenPercent)
{
    auto ring = std::make_unique<orvo::ScopeBuffer>();
    orvo::LowEndAnalysis analysis;
    analysis.update (*ring, 48000.0, 6.0f);
    EXPECT_FLOAT_EQ (analysis.punchActivity, 6.0f);
    analysis.update (*ring, 48000.0, 0.0f);
    EXPECT_FLOAT_EQ (analysis.punchActivity, 6.0f * 0.85f);
    // A value a little below the held one replaces the decayed hold.
    analysis.update (*ring, 48000.0, 5.0f);
    EXPECT_FLOAT_EQ (analysis.punchActivity, 5.0f);
}

TEST (LowEndAnalysis, NonFiniteSamplesReadAsSilence)
{
    LowEndRun run;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    run.run ([&] (int i, float& l, float& r)
             {
                 l = (i % 3 == 0) ? nan : 0.3f;
                 r = (i % 5 == 0) ? inf : -0.3f;
             },
             3);
    for (float level : run.analysis.levels)
        ASSERT_TRUE (std::isfinite (level));
    EXPECT_TRUE (std::isfinite (run.analysis.kickHz));
    EXPECT_TRUE (std::isfinite (run.analysis.subDb));
    EXPECT_TRUE (std::isfinite (run.analysis.bassDb));
    EXPECT_TRUE (std::isfinite (run.analysis.lowCorrelation));
}

// One block that blew up upstream, then the mono tone again: every reading
// is a number at once and back where the tone puts it once the block has
// left the ring (the squares of 1e20 overflow a float).
TEST (LowEndAnalysis, ReadsMonoAgainAfterABlockNearTheFloatLimit)
{
    for (float extreme : { 1e20f, 3e38f })
    {
        SCOPED_TRACE (extreme);
        LowEndRun run;
        const auto tone = sine (48000.0, 60.0, 1.0f, 1.0f);
        run.run (tone, 10);
        run.feed ([=] (int i, float& l, float& r) { l = r = (i / 24) % 2 == 0 ? extreme : -extreme; }, 512);
        run.analysis.update (*run.ring, run.rate, 0.0f);

        const auto allFinite = [&]
        {
            const auto& a = run.analysis;
            return std::all_of (a.levels.begin(), a.levels.end(), [] (float x) { return std::isfinite (x); })
                   && std::isfinite (a.kickHz) && std::isfinite (a.subDb) && std::isfinite (a.bassDb)
                   && std::isfinite (a.lowCorrelation);
        };
        EXPECT_TRUE (allFinite());

        run.feed (tone, orvo::ScopeBuffer::size);
        run.run (tone, 60);
        EXPECT_TRUE (allFinite());
        EXPECT_NEAR (run.analysis.lowCorrelation, 1.0f, 0.01f);
        EXPECT_TRUE (run.analysis.hasSignal);
        EXPECT_NEAR (run.analysis.kickHz, 60.0f, 1.5f);
    }
}
