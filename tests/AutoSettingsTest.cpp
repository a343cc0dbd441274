#include <gtest/gtest.h>
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using orvo::OrvoMasterProcessor;

// The automatic settings at the end of listening: the test gives the band
// analyser known octave-zone levels and the input meter a loudness, then
// checks the 75 parameter writes against values worked out here from the
// settings tables, and the explanation lines against the sentences they form.
namespace
{
struct Write
{
    juce::String id;
    double value;
};

double clampTo (double x, double lo, double hi) { return x < lo ? lo : std::min (x, hi); }

// The target as the assistant sees it: a profile row, or row 0 carrying the
// captured reference's loudness, curve and clip amount.
struct Target
{
    double lufs, monoHz, clipAmount, clipSoft, lePunch, leSustain, leHarm, midWidth, highWidth, ratio, exciterHighs;
    bool vinyl;
};

Target targetOf (const orvo::TechnoProfile& p)
{
    return { p.lufs, p.monoHz, p.clipAmount, p.clipSoft, p.lePunch, p.leSustain, p.leHarm,
             p.midWidth, p.highWidth, p.ratio, p.exciterHighs, p.vinyl };
}

// Deviations worked out from the zone levels and the target curve.
struct Deviations
{
    double sub, bass, lowMid, presence, air;
};

Deviations deviationsOf (const double (&zones)[10], const float (&curve)[10])
{
    double d[10];
    for (int z = 0; z < 10; ++z)
        d[z] = zones[z] - curve[z];
    const double m = (d[3] + d[4] + d[5] + d[6]) / 4.0;
    return { d[0] - m, (d[1] + d[2]) / 2.0 - m, (d[3] + d[4]) / 2.0 - m, (d[6] + d[7]) / 2.0 - m, (d[8] + d[9]) / 2.0 - m };
}

// The settings tables, in their order.
std::vector<Write> expectedWrites (const Target& t, const Deviations& d, double src)
{
    const double excHigh = clampTo (t.exciterHighs + ((d.air < -2.0 && ! t.vinyl) ? 10.0 : 0.0), 0.0, 40.0);
    const double outerRatio = std::max (t.ratio - 0.1, 1.0);
    return {
        { "eq_on", 1 },
        { "eq1_on", 1 }, { "eq1_type", 3 }, { "eq1_freq", t.vinyl ? 30.0 : 22.0 }, { "eq1_q", 0.71 },
        { "eq2_on", 1 }, { "eq2_type", 1 }, { "eq2_freq", 90 }, { "eq2_q", 0.71 }, { "eq2_gain", clampTo (-0.6 * d.bass, -4, 4) },
        { "eq3_on", 1 }, { "eq3_type", 0 }, { "eq3_freq", 320 }, { "eq3_q", 0.8 }, { "eq3_gain", clampTo (-0.5 * d.lowMid, -2.5, 2.5) },
        { "eq4_gain", 0 },
        { "eq5_on", 1 }, { "eq5_type", 0 }, { "eq5_freq", 2800 }, { "eq5_q", 0.8 }, { "eq5_gain", clampTo (-0.5 * d.presence, -2.5, 2.5) },
        { "eq6_gain", 0 },
        { "eq7_on", 1 }, { "eq7_type", 2 }, { "eq7_freq", 10000 }, { "eq7_q", 0.71 }, { "eq7_gain", clampTo (-0.6 * d.air, -4, t.vinyl ? 1 : 4) },
        { "eq8_on", 0 },
        { "le_on", 1 }, { "le_freq", 120 }, { "le_punch", t.lePunch }, { "le_sustain", t.leSustain }, { "le_harm", t.leHarm },
        { "le_sub", clampTo (-0.5 * d.sub, -3, 3) },
        { "dyn_on", 1 }, { "dyn_knee", 10 }, { "dyn_mix", 100 }, { "dyn_xover1", 150 }, { "dyn_xover2", 4000 },
        { "dyn1_thresh", clampTo (src - 2, -60, 0) }, { "dyn1_ratio", outerRatio }, { "dyn1_attack", 40 }, { "dyn1_release", 200 }, { "dyn1_gain", 0 },
        { "dyn2_thresh", clampTo (src - 4, -60, 0) }, { "dyn2_ratio", t.ratio }, { "dyn2_attack", 20 }, { "dyn2_release", 120 }, { "dyn2_gain", 0 },
        { "dyn3_thresh", clampTo (src - 10, -60, 0) }, { "dyn3_ratio", outerRatio }, { "dyn3_attack", 20 }, { "dyn3_release", 120 }, { "dyn3_gain", 0 },
        { "exc_on", excHigh > 0 ? 1.0 : 0.0 }, { "exc1_amount", 0 }, { "exc2_amount", 0 }, { "exc3_amount", excHigh }, { "exc3_mode", 0 },
        { "img_on", 1 }, { "img1_width", 0 }, { "img2_width", t.midWidth }, { "img3_width", t.highWidth },
        { "img_mono_on", 1 }, { "img_mono_freq", t.monoHz },
        { "clip_on", t.clipAmount > 0 ? 1.0 : 0.0 }, { "clip_drive", 0 }, { "clip_soft", t.clipSoft },
        { "clip_ceiling", std::min (-1.0 + clampTo (4 - t.clipAmount, 1, 3.5), 3.0) },
        { "max_on", 1 }, { "max_ceiling", -1 }, { "max_truepeak", 1 }, { "max_mode", 0 },
        { "max_release", t.lufs > -9.5 ? 60.0 : 100.0 }, { "max_threshold", clampTo (-1.1 * (t.lufs - src), -24, 0) },
    };
}

// Records every gesture and value change the processor reports to the host.
struct HostLog : juce::AudioProcessorListener
{
    enum Kind { begin, change, end };
    std::vector<std::pair<Kind, int>> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ change, index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ begin, index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ end, index }); }
};

struct Scenario
{
    int target;
    double zoneOffset[10]; // zone level = target curve + offset (+ a common 5 dB)
    double src;
};

struct Result
{
    std::vector<Write> expected;
    juce::StringArray lines;
    HostLog log;
};

// Puts each zone's power into its middle band, one frame counted.
void setZones (OrvoMasterProcessor& p, const double (&zones)[10])
{
    std::fill (std::begin (p.bandAnalyzer.bandSums), std::end (p.bandAnalyzer.bandSums), 0.0);
    for (int z = 0; z < 10; ++z)
        p.bandAnalyzer.bandSums[3 * z + 1] = std::pow (10.0, zones[z] / 10.0);
    p.bandAnalyzer.frameCount = 1;
}

void run (OrvoMasterProcessor& p, const Scenario& s, Result& r)
{
    p.assistantTarget = s.target;
    const auto profile = p.currentTargetProfile();
    double zones[10];
    for (int z = 0; z < 10; ++z)
        zones[z] = profile.curve[z] + 5.0 + s.zoneOffset[z];
    setZones (p, zones);
    p.inputMeter.integrated.store ((float) s.src);
    p.reportLines = { "a line from an earlier run" };

    r.expected = expectedWrites (targetOf (profile), deviationsOf (zones, profile.curve), s.src);
    p.addListener (&r.log);
    p.finishSourceAnalysis();
    p.removeListener (&r.log);
    r.lines = p.reportLines;
}

float plainValue (juce::RangedAudioParameter& param) { return param.convertFrom0to1 (param.getValue()); }

void expectWrites (OrvoMasterProcessor& p, const Result& r)
{
    ASSERT_EQ (r.expected.size(), 75u);
    ASSERT_EQ (r.log.events.size(), 3 * r.expected.size());
    const auto& params = p.getParameters();

    for (size_t w = 0; w < r.expected.size(); ++w)
    {
        const auto& want = r.expected[w];
        SCOPED_TRACE (want.id);
        auto* param = p.apvts.getParameter (want.id);
        ASSERT_NE (param, nullptr);

        // One gesture of its own per parameter: begin, set, end.
        const int index = param->getParameterIndex();
        EXPECT_EQ (r.log.events[3 * w], std::make_pair (HostLog::begin, index));
        EXPECT_EQ (r.log.events[3 * w + 1], std::make_pair (HostLog::change, index));
        EXPECT_EQ (r.log.events[3 * w + 2], std::make_pair (HostLog::end, index));
        EXPECT_EQ (params[index], param);

        const float snappedWant = param->convertFrom0to1 (param->convertTo0to1 ((float) want.value));
        EXPECT_NEAR (plainValue (*param), snappedWant, 1e-4 * std::max (1.0f, std::abs (snappedWant)));
    }
}

} // namespace

//==============================================================================
TEST (AutoSettings, ATrackOnTheTargetCurveIsLeftAlone)
{
    OrvoMasterProcessor p;
    Result r;
    run (p, { 0, {}, -14.0 }, r);
    expectWrites (p, r);

    const juce::StringArray expected {
        "Bass (60-125 Hz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone.",
        "Low mids (250-500 Hz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone.",
        "Presence (2-4 kHz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone.",
        "Air (8-16 kHz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone.",
        "Sub (around 30 Hz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone.",
        "Rumble: low cut at 22 Hz removes energy below what speakers can play.",
        "Dynamics: thresholds sit just under your track's level (-14.0 LUFS), so the compressor only catches peaks. "
        "The low band has a slower attack to keep the kick's punch.",
        "Exciter: 10% on the highs.",
        "Stereo: everything below 120 Hz is mono so the kick and bass hit hard on club systems.",
    };
    EXPECT_EQ (r.lines, expected);

    EXPECT_FLOAT_EQ (plainValue (*p.apvts.getParameter ("eq2_gain")), 0.0f);
    EXPECT_NEAR (plainValue (*p.apvts.getParameter ("max_threshold")), -6.6f, 1e-4f);
    EXPECT_NEAR (plainValue (*p.apvts.getParameter ("max_release")), 60.0f, 1e-3f);
}

TEST (AutoSettings, HandsOverToFineTuning)
{
    OrvoMasterProcessor p;
    p.assistantState = 2;
    p.tunePass = 3;
    p.tuneTicks = 42;
    p.outputMeter.resetRequested.store (false);
    Result r;
    run (p, { 4, {}, -12.5 }, r);
    EXPECT_EQ (p.assistantState, 3);
    EXPECT_FLOAT_EQ (p.sourceLufs, -12.5f);
    EXPECT_TRUE (p.outputMeter.resetRequested.load());
    EXPECT_EQ (p.tunePass, 0);
    EXPECT_EQ (p.tuneTicks, 0);
}

TEST (AutoSettings, EveryRunWritesAllSeventyFiveInTheirOwnGestures)
{
    // The second run changes no value, yet every parameter is written again.
    OrvoMasterProcessor p;
    Result first, second;
    run (p, { 2, { 0, 2, -1, 0, 1, 0, 0, -2, 3, 1 }, -11.0 }, first);
    run (p, { 2, { 0, 2, -1, 0, 1, 0, 0, -2, 3, 1 }, -11.0 }, second);
    expectWrites (p, second);
}

TEST (AutoSettings, CorrectionsAndTheirLines)
{
    struct Case
    {
        const char* name;
        Scenario scenario;
        std::map<int, juce::String> lines; // by position in reportLines
        std::map<juce::String, float> values;
    };

    const Case cases[] = {
        { "bass 2.3 dB over the first profile",
          { 0, { 0, 2.3, 2.3, 0, 0, 0, 0, 0, 0, 0 }, -14.0 },
          { { 0, "Bass (60-125 Hz): your track had 2.3 dB more than a typical Peak-Time / Berlin master. Low shelf at 90 Hz -1.4 dB." } },
          { { "eq2_gain", -1.38f } } },

        { "bass 0.49 dB over: a small change is still made",
          { 0, { 0, 0.49, 0.49, 0, 0, 0, 0, 0, 0, 0 }, -14.0 },
          { { 0, "Bass (60-125 Hz): within 0.5 dB of a typical Peak-Time / Berlin master, so left alone." } },
          { { "eq2_gain", -0.29f } } },

        { "bass 0.6 dB over",
          { 0, { 0, 0.6, 0.6, 0, 0, 0, 0, 0, 0, 0 }, -14.0 },
          { { 0, "Bass (60-125 Hz): your track had 0.6 dB more than a typical Peak-Time / Berlin master. Low shelf at 90 Hz -0.4 dB." } },
          { { "eq2_gain", -0.36f } } },

        { "dull presence and air, deep sub, against a middle-heavy track",
          // Middle zones 1 dB up move the alignment: every other region reads 1 dB lower.
          { 7, { -4, 1, 1, 1, 1, 1, 1, -1, -2, -2 }, -9.0 },
          { { 1, "Low mids (250-500 Hz): within 0.5 dB of a typical Detroit / Machine Funk master, so left alone." },
            { 2, "Presence (2-4 kHz): your track had 1.0 dB less than a typical Detroit / Machine Funk master. Bell at 2.8 kHz +0.5 dB." },
            { 3, "Air (8-16 kHz): your track had 3.0 dB less than a typical Detroit / Machine Funk master. High shelf at 10 kHz +1.8 dB." },
            { 4, "Sub (around 30 Hz): your track had 5.0 dB less than a typical Detroit / Machine Funk master. Low End sub level +2.5 dB." },
            { 7, "Exciter: 25% on the highs (extra, because the top end was dull)." } },
          { { "eq7_gain", 1.8f }, { "le_sub", 2.5f }, { "exc3_amount", 25.0f }, { "max_release", 100.0f } } },

        { "vinyl pre-master",
          { 8, { 0, 0, 0, 0, 0, 0, 0, 0, -5, -5 }, -13.0 },
          { { 3, "Air (8-16 kHz): your track had 5.0 dB less than a typical Vinyl Pre-Master master. High shelf at 10 kHz +1.0 dB." },
            { 5, "Rumble: low cut at 30 Hz removes energy below what speakers can play." },
            { 7, "Stereo: everything below 150 Hz is mono so the kick and bass hit hard on club systems and cut cleanly to vinyl." } },
          { { "eq1_freq", 30.0f }, { "eq7_gain", 1.0f }, { "exc_on", 0.0f }, { "clip_on", 0.0f }, { "clip_ceiling", 2.5f },
            { "max_release", 100.0f } } },

        { "captured reference as the target",
          { 10, { 0, -3, -3, 0, 0, 0, 0, 0, 0, 0 }, -12.0 },
          { { 0, "Bass (60-125 Hz): your track had 3.0 dB less than your reference track. Low shelf at 90 Hz +1.8 dB." },
            { 1, "Low mids (250-500 Hz): within 0.5 dB of your reference track, so left alone." } },
          { { "clip_on", 1.0f }, { "clip_ceiling", 1.5f }, { "max_threshold", -3.3f } } },

        { "silent track",
          { 4, {}, -100.0 },
          { { 6, "Dynamics: thresholds sit just under your track's level (-100.0 LUFS), so the compressor only catches peaks. "
                 "The low band has a slower attack to keep the kick's punch." } },
          { { "dyn1_thresh", -60.0f }, { "dyn2_thresh", -60.0f }, { "dyn3_thresh", -60.0f }, { "max_threshold", -24.0f } } },

        { "track already louder than the target",
          { 9, {}, -5.0 },
          {},
          { { "max_threshold", 0.0f }, { "dyn1_thresh", -7.0f }, { "dyn3_thresh", -15.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvoMasterProcessor p;
        p.capturedLufs = -9.0f;
        p.referenceCaptured = true;
        const float capturedCurve[10] { 3, 6, 5, 2, 1, 0, -1, -3, -6, -11 };
        std::copy (std::begin (capturedCurve), std::end (capturedCurve), p.capturedCurve);

        Result r;
        run (p, c.scenario, r);
        expectWrites (p, r);

        // Five region lines, rumble, dynamics, the exciter line when it works, stereo.
        const bool exciterUsed = std::find_if (r.expected.begin(), r.expected.end(), [] (const Write& w) {
                                     return w.id == "exc_on";
                                 })->value > 0.0;
        EXPECT_EQ (r.lines.size(), exciterUsed ? 9 : 8);
        for (const auto& [index, line] : c.lines)
            EXPECT_EQ (r.lines[index], line) << "line " << index;
        for (const auto& [identifier, value] : c.values)
            EXPECT_NEAR (plainValue (*p.apvts.getParameter (identifier)), value, 1e-4f) << identifier;
    }
}
