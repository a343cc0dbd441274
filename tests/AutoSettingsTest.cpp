#include <gtest/gtest.h>
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using orvo::OrvoMasterProcessor;

// The automatic settings at the end of listening: the test gives the band
// analyser known octave-zone levels and the input meter a loudness, then
// checks the 75 parameter writes, in their order and each in its own host
// gesture, against values worked out by hand for the scenario, and the
// explanation lines against the sentences they form.
namespace
{
struct Write
{
    juce::String id;
    double value;
};

// The figures that depend on the target and the track, worked out by hand.
struct Worked
{
    double lowCutHz, bassDb, lowMidDb, presenceDb, airDb;
    double punch, sustain, harmonics, subDb;
    double dyn1Thresh, dyn2Thresh, dyn3Thresh, outerRatio, ratio;
    double exciterHighs, midWidth, highWidth, monoHz;
    double clipOn, clipSoft, clipCeiling;
    double releaseMs, thresholdDb;
};

// The 75 writes in their order; everything not in Worked is fixed.
std::vector<Write> writesFor (const Worked& w)
{
    return {
        { "eq_on", 1 },
        { "eq1_on", 1 }, { "eq1_type", 3 }, { "eq1_freq", w.lowCutHz }, { "eq1_q", 0.71 },
        { "eq2_on", 1 }, { "eq2_type", 1 }, { "eq2_freq", 90 }, { "eq2_q", 0.71 }, { "eq2_gain", w.bassDb },
        { "eq3_on", 1 }, { "eq3_type", 0 }, { "eq3_freq", 320 }, { "eq3_q", 0.8 }, { "eq3_gain", w.lowMidDb },
        { "eq4_gain", 0 },
        { "eq5_on", 1 }, { "eq5_type", 0 }, { "eq5_freq", 2800 }, { "eq5_q", 0.8 }, { "eq5_gain", w.presenceDb },
        { "eq6_gain", 0 },
        { "eq7_on", 1 }, { "eq7_type", 2 }, { "eq7_freq", 10000 }, { "eq7_q", 0.71 }, { "eq7_gain", w.airDb },
        { "eq8_on", 0 },
        { "le_on", 1 }, { "le_freq", 120 }, { "le_punch", w.punch }, { "le_sustain", w.sustain }, { "le_harm", w.harmonics },
        { "le_sub", w.subDb },
        { "dyn_on", 1 }, { "dyn_knee", 10 }, { "dyn_mix", 100 }, { "dyn_xover1", 150 }, { "dyn_xover2", 4000 },
        { "dyn1_thresh", w.dyn1Thresh }, { "dyn1_ratio", w.outerRatio }, { "dyn1_attack", 40 }, { "dyn1_release", 200 }, { "dyn1_gain", 0 },
        { "dyn2_thresh", w.dyn2Thresh }, { "dyn2_ratio", w.ratio }, { "dyn2_attack", 20 }, { "dyn2_release", 120 }, { "dyn2_gain", 0 },
        { "dyn3_thresh", w.dyn3Thresh }, { "dyn3_ratio", w.outerRatio }, { "dyn3_attack", 20 }, { "dyn3_release", 120 }, { "dyn3_gain", 0 },
        { "exc_on", w.exciterHighs > 0 ? 1.0 : 0.0 }, { "exc1_amount", 0 }, { "exc2_amount", 0 }, { "exc3_amount", w.exciterHighs }, { "exc3_mode", 0 },
        { "img_on", 1 }, { "img1_width", 0 }, { "img2_width", w.midWidth }, { "img3_width", w.highWidth },
        { "img_mono_on", 1 }, { "img_mono_freq", w.monoHz },
        { "clip_on", w.clipOn }, { "clip_drive", 0 }, { "clip_soft", w.clipSoft }, { "clip_ceiling", w.clipCeiling },
        { "max_on", 1 }, { "max_ceiling", -1 }, { "max_truepeak", 1 }, { "max_mode", 0 },
        { "max_release", w.releaseMs }, { "max_threshold", w.thresholdDb },
    };
}

// Peak-Time / Berlin (-8 LUFS, clip amount 2, softness 30, punch 20, sustain
// -10, harmonics 10, widths 5 and 10, ratio 1.5, exciter 10, mono 120 Hz) and
// a track on its curve at -14 LUFS: no tonal change; thresholds 2, 4 and 10 dB
// under -14; clip ceiling -1 + clamp (4 - 2, 1, 3.5) = 1; -8 is louder than
// -9.5, so 60 ms; threshold -1.1 x (-8 - -14) = -6.6.
const Worked peakTimeOnItsCurve { 22, 0, 0, 0, 0, 20, -10, 10, 0, -16, -18, -24, 1.4, 1.5, 10, 5, 10, 120, 1, 30, 1, 60, -6.6 };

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

    p.addListener (&r.log);
    p.finishSourceAnalysis();
    p.removeListener (&r.log);
    r.lines = p.reportLines;
}

float plainValue (juce::RangedAudioParameter& param) { return param.convertFrom0to1 (param.getValue()); }

// Each write in its own gesture, in the order of `expected`; the values too
// unless only the order is checked.
void expectWrites (OrvoMasterProcessor& p, const Result& r, bool checkValues = true)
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
        if (checkValues)
        {
            EXPECT_NEAR (plainValue (*param), snappedWant, 1e-4 * std::max (1.0f, std::abs (snappedWant)));
        }
    }
}

} // namespace

//==============================================================================
TEST (AutoSettings, ATrackOnTheTargetCurveIsLeftAlone)
{
    OrvoMasterProcessor p;
    Result r;
    r.expected = writesFor (peakTimeOnItsCurve);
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
    // Hypnotic / Raw Groove (-9 LUFS, clip amount 1.5, softness 40, punch 15,
    // sustain 0, harmonics 5, widths 5 and 12, ratio 1.4, no exciter, mono
    // 120 Hz) against a track at -11 LUFS whose zones sit 0, 2, -1, 0, 1, 0, 0,
    // -2, 3, 1 dB off the curve. Aligned on the middle zones (mean 0.25):
    // sub -0.25, bass (1.75 - 1.25) / 2 = 0.25, low mids (-0.25 + 0.75) / 2 = 0.25,
    // presence (-0.25 - 2.25) / 2 = -1.25, air (2.75 + 0.75) / 2 = 1.75. The
    // gains: -0.6 x 0.25, -0.5 x 0.25, -0.5 x -1.25, -0.6 x 1.75, sub -0.5 x -0.25.
    // Clip ceiling -1 + 2.5 = 1.5; -9 is louder than -9.5: 60 ms; threshold -1.1 x 2.
    const Worked hypnotic { 22, -0.15, -0.125, 0.625, -1.05, 15, 0, 5, 0.125, -13, -15, -21, 1.3, 1.4, 0, 5, 12, 120,
                            1, 40, 1.5, 60, -2.2 };

    // The second run changes no value, yet every parameter is written again.
    OrvoMasterProcessor p;
    Result first, second;
    run (p, { 2, { 0, 2, -1, 0, 1, 0, 0, -2, 3, 1 }, -11.0 }, first);
    second.expected = writesFor (hypnotic);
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
        const Worked* all = nullptr; // every value, where worked out in full
    };

    // Vinyl Pre-Master (-11 LUFS, no clipper, softness 60, widths 0 and 5,
    // ratio 1.4, mono 150 Hz) against a track at -13 LUFS whose air zones are
    // 5 dB low: the air boost stops at +1 dB, and a vinyl target gets no
    // exciter for a dull top; clip ceiling -1 + 3.5 = 2.5; 100 ms; -1.1 x 2.
    const Worked vinyl { 30, 0, 0, 0, 1, 0, 0, 0, 0, -15, -17, -23, 1.3, 1.4, 0, 0, 5, 150, 0, 60, 2.5, 100, -2.2 };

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
            { "max_release", 100.0f } },
          &vinyl },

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
        r.expected = writesFor (c.all != nullptr ? *c.all : peakTimeOnItsCurve);
        run (p, c.scenario, r);
        expectWrites (p, r, c.all != nullptr); // elsewhere the order; the values below

        // Five region lines, rumble, dynamics, the exciter line when it works, stereo.
        const bool exciterUsed = plainValue (*p.apvts.getParameter ("exc_on")) > 0.5f;
        EXPECT_EQ (r.lines.size(), exciterUsed ? 9 : 8);
        for (const auto& [index, line] : c.lines)
            EXPECT_EQ (r.lines[index], line) << "line " << index;
        for (const auto& [identifier, value] : c.values)
            EXPECT_NEAR (plainValue (*p.apvts.getParameter (identifier)), value, 1e-4f) << identifier;
    }
}
