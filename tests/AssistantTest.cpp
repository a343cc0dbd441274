#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "Identifiers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using orvo::OrvoMasterProcessor;

// The assistant's timer is driven by calling timerCallback() directly; the
// tests play the audio thread's part by writing the meters' atomics and the
// input capture ring.
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int ringSize = orvo::ScopeBuffer::size;
constexpr int frameSize = 8192;

const juce::String waitingText = "Waiting for audio... start playback.";

void setInputLoudness (OrvoMasterProcessor& p, float momentary, float integrated = -14.0f)
{
    p.inputMeter.momentary.store (momentary);
    p.inputMeter.integrated.store (integrated);
}

// The newest 8192 samples before writePos hold `newest` (oldest first); the
// rest of the ring holds `older`. Left and right differ by +/- `sideSignal`,
// which the mono mix must cancel.
void fillScope (orvo::ScopeBuffer& scope, int writePos,
                const std::function<float (int)>& newest,
                const std::function<float (int)>& older,
                const std::function<float (int)>& sideSignal)
{
    for (int i = 0; i < ringSize; ++i)
    {
        const int index = (writePos - frameSize + i) & (ringSize - 1);
        const float mid = i < frameSize ? newest (i) : older (i);
        const float side = sideSignal (i);
        scope.left[index] = mid + side;
        scope.right[index] = mid - side;
    }
    scope.writePos.store (writePos);
}

float sine (double hz, float amplitude, int i, double rate = 44100.0)
{
    return amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
}

void fillWithSine (OrvoMasterProcessor& p, double hz = 1000.0)
{
    fillScope (p.inputScope, 5000, [=] (int i) { return sine (hz, 0.3f, i); },
               [=] (int i) { return sine (hz, 0.3f, i); }, [] (int) { return 0.0f; });
}

int ticksUntilStateLeaves (OrvoMasterProcessor& p, int state, int limit = 1000)
{
    for (int tick = 1; tick <= limit; ++tick)
    {
        p.timerCallback();
        if (p.assistantState != state)
            return tick;
    }
    return -1;
}

float thresholdDb (OrvoMasterProcessor& p)
{
    auto* param = p.apvts.getParameter (orvo::id::maxThreshold);
    return param->convertFrom0to1 (param->getValue());
}

// A saved session with a captured reference, both learned level sets and the
// captured-reference target.
juce::MemoryBlock sessionWithItsOwnAnalysis()
{
    OrvoMasterProcessor fresh;
    juce::MemoryBlock block;
    fresh.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    juce::StringArray curve, levels;
    for (int zone = 0; zone < 10; ++zone)
        curve.add ("1.50");
    for (int band = 0; band < 30; ++band)
        levels.add ("-50.00");
    xml->setAttribute ("referenceCurve", curve.joinIntoString (","));
    xml->setAttribute ("referenceLufs", -11.0);
    xml->setAttribute ("matchReference", levels.joinIntoString (","));
    xml->setAttribute ("matchSource", levels.joinIntoString (","));
    xml->setAttribute ("assistantTarget", 10);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::MemoryBlock savedState (OrvoMasterProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void setThresholdDb (OrvoMasterProcessor& p, float dB)
{
    auto* param = p.apvts.getParameter (orvo::id::maxThreshold);
    param->setValueNotifyingHost (param->convertTo0to1 (dB));
}
} // namespace

//==============================================================================
TEST (AssistantPhases, EachPhaseEndsOnItsCountedTick)
{
    struct Case
    {
        const char* phase;
        std::function<void (OrvoMasterProcessor&)> start;
        int lastTick;
        int stateAfter;
        bool timerAfter;
    };
    const Case cases[] = {
        { "capture", [] (OrvoMasterProcessor& p) { p.startReferenceCapture(); }, 201, 5, false },
        { "listening", [] (OrvoMasterProcessor& p) { p.startSourceAnalysis (0); }, 160, 3, true },
        { "learning", [] (OrvoMasterProcessor& p) { p.startTrackLearning(); }, 160, 5, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phase);
        OrvoMasterProcessor p;
        fillWithSine (p);
        setInputLoudness (p, -12.0f);
        c.start (p);
        const int startState = p.assistantState;
        EXPECT_TRUE (p.isTimerRunning());

        EXPECT_EQ (ticksUntilStateLeaves (p, startState), c.lastTick);
        EXPECT_EQ (p.assistantState, c.stateAfter);
        EXPECT_EQ (p.isTimerRunning(), c.timerAfter);
        EXPECT_EQ (p.bandAnalyzer.frameCount, c.lastTick); // one analysis frame per counted tick
    }
}

TEST (AssistantPhases, SilenceHoldsThePhaseUntilAudioReturns)
{
    OrvoMasterProcessor p;
    fillWithSine (p);
    setInputLoudness (p, -12.0f);
    p.startReferenceCapture();

    for (int i = 0; i < 50; ++i)
        p.timerCallback();
    const float progress = p.assistantProgress;
    EXPECT_EQ (p.assistantStatus, "Capturing reference... keep the reference track playing.");

    // At or below -50 LUFS counts as silence; -100 is a freshly reset meter.
    for (float silent : { -50.0f, -100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        setInputLoudness (p, silent);
        for (int i = 0; i < 30; ++i)
            p.timerCallback();
        EXPECT_EQ (p.assistantStatus, waitingText);
        EXPECT_EQ (p.assistantProgress, progress);
        EXPECT_EQ (p.bandAnalyzer.frameCount, 50);
        EXPECT_EQ (p.assistantState, 1);
    }

    // Resumes where it stopped: 201 counted ticks in all.
    setInputLoudness (p, -49.9f);
    EXPECT_EQ (ticksUntilStateLeaves (p, 1), 151);
    EXPECT_EQ (p.assistantState, 5);
}

TEST (AssistantPhases, FineTuningWaitsOnTheOutputMeter)
{
    OrvoMasterProcessor p;
    p.assistantState = 3;
    setInputLoudness (p, -10.0f);  // the input plays ...
    p.outputMeter.momentary.store (-100.0f); // ... but the output meter was just reset
    for (int i = 0; i < 200; ++i)
        p.timerCallback();
    EXPECT_EQ (p.assistantStatus, waitingText);
    EXPECT_EQ (p.tuneTicks, 0);
    EXPECT_EQ (p.assistantState, 3);
}

TEST (AssistantPhases, CaptureReadsTheNewestFrameOldestFirstAndMixesToMono)
{
    // The newest 8192 samples hold noise, the older half of the ring a loud
    // 100 Hz tone, and the channels differ by more noise that the mono mix
    // cancels. The ring wraps inside the frame. Every frame is the same, so the
    // averaged levels must equal those of one frame of the newest noise alone.
    juce::Random random (7);
    std::vector<float> noise (frameSize), side (ringSize);
    for (auto& v : noise)
        v = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
    for (auto& v : side)
        v = 0.4f * (random.nextFloat() * 2.0f - 1.0f);

    OrvoMasterProcessor p;
    fillScope (p.inputScope, 3000, [&] (int i) { return noise[(size_t) i]; },
               [] (int i) { return sine (100.0, 0.9f, i); }, [&] (int i) { return side[(size_t) i]; });
    setInputLoudness (p, -12.0f, -9.34f);
    p.startReferenceCapture();
    ASSERT_EQ (ticksUntilStateLeaves (p, 1), 201);

    orvo::bands::Analyzer single;
    single.add (noise.data(), 44100.0);

    double zones[10];
    for (int z = 0; z < 10; ++z)
    {
        double power = 0.0;
        for (int b = 3 * z; b < 3 * z + 3; ++b)
        {
            const double level = 10.0 * std::log10 (single.bandSums[b] + 1e-20);
            EXPECT_NEAR (p.refBandLevels[b], level, 1e-3) << "band " << b;
            power += std::pow (10.0, level / 10.0);
        }
        zones[z] = 10.0 * std::log10 (power + 1e-20);
    }
    const double mid = (zones[3] + zones[4] + zones[5] + zones[6]) / 4.0;
    for (int z = 0; z < 10; ++z)
        EXPECT_NEAR (p.capturedCurve[z], zones[z] - mid, 1e-3) << "zone " << z;

    EXPECT_TRUE (p.referenceCaptured);
    EXPECT_TRUE (p.refBandLevelsValid);
    EXPECT_EQ (p.assistantTarget, 10);
    EXPECT_EQ (p.assistantProgress, 1.0f);
    EXPECT_FLOAT_EQ (p.capturedLufs, -9.34f);
    EXPECT_EQ (p.assistantStatus, "Reference captured (-9.3 LUFS). Now play YOUR track and press Learn My Track to match it.");
}

TEST (AssistantPhases, CaptureClampsItsLoudnessAndRefitsTheMatchCurve)
{
    struct Case { float integrated, stored; const char* status; };
    const Case cases[] = {
        { -25.0f, -20.0f, "Reference captured (-20.0 LUFS). Now play YOUR track and press Learn My Track to match it." },
        { -2.0f, -4.0f, "Reference captured (-4.0 LUFS). Now play YOUR track and press Learn My Track to match it." },
        { -100.0f, -20.0f, "Reference captured (-20.0 LUFS). Now play YOUR track and press Learn My Track to match it." },
        { std::numeric_limits<float>::quiet_NaN(), -20.0f,
          "Reference captured (-20.0 LUFS). Now play YOUR track and press Learn My Track to match it." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.integrated);
        OrvoMasterProcessor p;
        fillWithSine (p);
        // A learned track far from a 1 kHz tone: the refit must bend the curve.
        std::fill (std::begin (p.srcBandLevels), std::end (p.srcBandLevels), -40.0f);
        p.srcBandLevelsValid = true;

        setInputLoudness (p, -12.0f, c.integrated);
        p.startReferenceCapture();
        ASSERT_EQ (ticksUntilStateLeaves (p, 1), 201);
        EXPECT_EQ (p.capturedLufs, c.stored);
        EXPECT_EQ (p.assistantStatus, c.status);

        float largest = 0.0f;
        for (float v : p.matchCurve)
            largest = std::max (largest, std::abs (v));
        EXPECT_GT (largest, 1.0f);
    }
}

TEST (AssistantPhases, LearningEndsWithTheTrackLevelsAndTheRightAdvice)
{
    for (bool referenceLearned : { false, true })
    {
        SCOPED_TRACE (referenceLearned);
        OrvoMasterProcessor p;
        fillWithSine (p);
        setInputLoudness (p, -12.0f);
        p.refBandLevelsValid = referenceLearned;
        p.inputMeter.resetRequested.store (false);
        p.startTrackLearning();
        EXPECT_FALSE (p.inputMeter.resetRequested.load()); // learning keeps the meter running
        EXPECT_EQ (p.assistantStatus, "Learning your track... keep its loudest part playing.");

        ASSERT_EQ (ticksUntilStateLeaves (p, 4), 160);
        EXPECT_TRUE (p.srcBandLevelsValid);
        EXPECT_NEAR (p.srcBandLevels[16], 10.0 * std::log10 (p.bandAnalyzer.bandSums[16] / 160.0), 1e-3);
        EXPECT_EQ (p.assistantProgress, 1.0f);
        EXPECT_EQ (p.assistantStatus,
                   referenceLearned
                       ? "Your track is learned. Switch Match EQ on and set how much of the reference's tone you want."
                       : "Your track is learned. Now capture a reference (Learn Reference, or load a reference file).");
    }
}

// A phase that runs when the host restores a session ends unfinished: what it
// found (levels, curve, target, module settings) would replace the session's.
TEST (AssistantPhases, ARestoreEndsThePhaseThatRuns)
{
    struct Case
    {
        const char* phase;
        std::function<void (OrvoMasterProcessor&)> start;
    };
    const Case cases[] = {
        { "capture", [] (OrvoMasterProcessor& p) { p.startReferenceCapture(); } },
        { "listening", [] (OrvoMasterProcessor& p) { p.startSourceAnalysis (0); } },
        { "learning", [] (OrvoMasterProcessor& p) { p.startTrackLearning(); } },
    };
    const auto session = sessionWithItsOwnAnalysis();

    for (const auto& c : cases)
        for (const bool onHostThread : { false, true })
        {
            SCOPED_TRACE (juce::String (c.phase) + (onHostThread ? ", restored on a host thread" : ""));
            OrvoMasterProcessor p;
            fillWithSine (p);
            setInputLoudness (p, -12.0f);
            p.outputMeter.momentary.store (-12.0f);
            c.start (p);
            for (int i = 0; i < 20; ++i)
                p.timerCallback();

            auto restore = [&] { p.setStateInformation (session.getData(), (int) session.getSize()); };
            if (onHostThread)
                std::thread (restore).join();
            else
                restore();
            const auto restored = savedState (p);

            for (int i = 0; i < 400 && p.isTimerRunning(); ++i)
                p.timerCallback();
            EXPECT_EQ (p.assistantState, 0);
            EXPECT_FALSE (p.isTimerRunning());
            EXPECT_EQ (p.assistantStatus, "Assistant cancelled.");
            EXPECT_TRUE (savedState (p) == restored) << "the session is as it was restored";

            // A phase started after the restore runs as usual.
            c.start (p);
            p.timerCallback();
            EXPECT_TRUE (p.isTimerRunning());
            EXPECT_EQ (p.bandAnalyzer.frameCount, 1);
        }
}

TEST (AssistantPhases, StartersAndCancel)
{
    OrvoMasterProcessor p;
    fillWithSine (p);
    setInputLoudness (p, -12.0f);

    // The captured-reference target without a capture is refused.
    p.startSourceAnalysis (10);
    EXPECT_EQ (p.assistantStatus, "No reference captured yet: play a reference track and press Learn Reference first.");
    EXPECT_EQ (p.assistantState, 0);
    EXPECT_EQ (p.assistantTarget, 10);
    EXPECT_FALSE (p.isTimerRunning());

    // An index past the list means the captured reference, never more.
    p.startSourceAnalysis (42);
    EXPECT_EQ (p.assistantTarget, 10);
    p.startSourceAnalysis (-3);
    EXPECT_EQ (p.assistantTarget, 0);

    p.inputMeter.resetRequested.store (false);
    p.startSourceAnalysis (3);
    EXPECT_EQ (p.assistantTarget, 3);
    EXPECT_EQ (p.assistantState, 2);
    EXPECT_EQ (p.assistantStatus, "Listening to your track... keep playback running.");
    EXPECT_TRUE (p.inputMeter.resetRequested.load());
    EXPECT_TRUE (p.isTimerRunning());

    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    EXPECT_GT (p.assistantProgress, 0.1f);

    // Starting the capture mid-phase starts it afresh.
    p.startReferenceCapture();
    EXPECT_EQ (p.assistantState, 1);
    EXPECT_EQ (p.assistantProgress, 0.0f);
    EXPECT_EQ (p.bandAnalyzer.frameCount, 0);
    EXPECT_EQ (p.assistantStatus, "Capturing reference... play the loudest part of a finished track.");

    p.timerCallback();
    p.cancelAssistant();
    EXPECT_EQ (p.assistantState, 0);
    EXPECT_EQ (p.assistantProgress, 0.0f);
    EXPECT_EQ (p.assistantStatus, "Assistant cancelled.");
    EXPECT_FALSE (p.isTimerRunning());
    EXPECT_FALSE (p.referenceCaptured);

    // With a capture the reference target listens.
    p.referenceCaptured = true;
    p.startSourceAnalysis (10);
    EXPECT_EQ (p.assistantState, 2);
    p.cancelAssistant();
}

TEST (AssistantPhases, NonFiniteInputDoesNotPoisonTheBands)
{
    OrvoMasterProcessor p;
    fillScope (p.inputScope, 0, [] (int i) { return i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : sine (1000.0, 0.3f, i); },
               [] (int) { return 0.0f; }, [] (int) { return 0.0f; });
    setInputLoudness (p, -12.0f);
    p.startTrackLearning();
    ASSERT_EQ (ticksUntilStateLeaves (p, 4), 160);
    for (float level : p.srcBandLevels)
        EXPECT_TRUE (std::isfinite (level));
}

//==============================================================================
// Fine-tuning against a simulated plant: the output loudness as a function of
// the limiter threshold, published by the test before every tick.
namespace
{
struct TuningRun
{
    std::vector<float> writtenThresholds;
    int ticks = 0;
    int highestPassShown = 0;
    float finalOutput = 0.0f;
};

struct ThresholdRecorder : juce::AudioProcessorParameter::Listener
{
    std::vector<float>* values;
    juce::RangedAudioParameter* param;
    void parameterValueChanged (int, float v) override { values->push_back (param->convertFrom0to1 (v)); }
    void parameterGestureChanged (int, bool) override {}
};

// betweenPasses runs after each evaluation that continues, before the next pass.
TuningRun runFineTuning (OrvoMasterProcessor& p, int target, float startThreshold,
                         const std::function<float (float)>& plant,
                         const std::function<void (OrvoMasterProcessor&)>& betweenPasses = {})
{
    p.assistantTarget = target;
    p.sourceLufs = -14.0f;
    p.assistantProgress = 0.6f;
    p.assistantState = 3;
    p.tunePass = p.tuneTicks = 0;
    setThresholdDb (p, startThreshold);
    p.outputMeter.momentary.store (-10.0f);

    TuningRun run;
    auto* param = p.apvts.getParameter (orvo::id::maxThreshold);
    ThresholdRecorder recorder;
    recorder.values = &run.writtenThresholds;
    recorder.param = param;
    param->addListener (&recorder);

    while (p.assistantState == 3 && run.ticks < 2000)
    {
        run.finalOutput = plant (thresholdDb (p));
        p.outputMeter.integrated.store (run.finalOutput);
        p.outputMeter.resetRequested.store (false);
        p.timerCallback();
        ++run.ticks;
        EXPECT_LE (p.assistantProgress, p.assistantState == 3 ? 0.99f : 1.0f);
        const auto shown = p.assistantStatus.fromFirstOccurrenceOf ("(pass ", false, false).getIntValue();
        run.highestPassShown = std::max (run.highestPassShown, shown);
        if (p.assistantState == 3 && p.outputMeter.resetRequested.load() && betweenPasses)
            betweenPasses (p);
    }
    param->removeListener (&recorder);
    return run;
}

float snapped (OrvoMasterProcessor& p, float dB)
{
    auto* param = p.apvts.getParameter (orvo::id::maxThreshold);
    return param->convertFrom0to1 (param->convertTo0to1 (dB));
}
} // namespace

TEST (AssistantFineTuning, ConvergesWithinAQuarterLoudnessUnit)
{
    struct Case { const char* plant; float slope; float offset; };
    // output = offset - slope x threshold, around a -10 LUFS target
    const Case cases[] = {
        { "as assumed", 0.8f, -20.0f },
        { "gentle", 0.5f, -18.0f },
        { "steep", 1.0f, -22.0f },
        { "saturating", 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plant);
        OrvoMasterProcessor p;
        const auto plant = c.slope > 0.0f ? std::function<float (float)> ([&] (float thr) { return c.offset - c.slope * thr; })
                                          : std::function<float (float)> ([] (float thr) { return -16.0f + 8.0f * std::tanh (-thr / 8.0f); });
        const auto run = runFineTuning (p, 4, 0.0f, plant);

        EXPECT_EQ (p.assistantState, 5);
        EXPECT_FALSE (p.isTimerRunning());
        EXPECT_LE (run.writtenThresholds.size(), 4u);
        EXPECT_EQ (run.ticks, 100 * (int) run.writtenThresholds.size()); // passes of 100 counted ticks
        EXPECT_NEAR (plant (thresholdDb (p)), -10.0f, 0.25f + 0.1f); // the threshold snaps to 0.1 dB
        EXPECT_NEAR (run.finalOutput, -10.0f, 0.25f);
        EXPECT_EQ (p.assistantStatus.upToFirstOccurrenceOf (" done.", true, false), "Minimal done.");
    }
}

TEST (AssistantFineTuning, OnePassWhenAlreadyOnTarget)
{
    OrvoMasterProcessor p;
    p.reportLines = { "earlier line" };
    const auto run = runFineTuning (p, 0, -6.0f, [] (float) { return -8.16f; });

    // Written once even when within the tolerance, and as it was measured.
    ASSERT_EQ (run.writtenThresholds.size(), 1u);
    EXPECT_EQ (run.ticks, 100);
    EXPECT_FLOAT_EQ (run.writtenThresholds[0], -6.0f);
    EXPECT_EQ (p.assistantProgress, 1.0f);

    // A -8 LUFS target also explains the streaming turn-down.
    const juce::StringArray expected {
        "earlier line",
        "Loudness: limiter threshold -6.0 dB took the track from -14.0 to -8.2 LUFS (target -8.0), peaks held under -1.0 dBTP.",
        "Streaming: services play this about 6.0 dB quieter (they aim for around -14 LUFS). Use the streaming preview to hear it.",
    };
    EXPECT_EQ (p.reportLines, expected);
    EXPECT_EQ (p.assistantStatus,
               "Peak-Time / Berlin done. Source -14.0 LUFS, target -8.0 LUFS. Check the Low End page and fine-tune by ear.");
}

TEST (AssistantFineTuning, OnTargetAfterAFlatSlopeKeepsTheMeasuredThreshold)
{
    // The first pass misses by 0.3 LU and moves the threshold about 0.4 dB;
    // the second finds the output 0.24 LU quiet, a measured slope of 0.15.
    // Another step (0.24 / 0.15 = 1.6 dB) would leave an unmeasured loudness.
    OrvoMasterProcessor p;
    const auto run = runFineTuning (p, 4, -5.0f, [] (float thr) { return -10.3f - 0.15f * (thr + 5.0f); });

    ASSERT_EQ (run.writtenThresholds.size(), 2u);
    EXPECT_NEAR (run.writtenThresholds[0], -5.4f, 1e-4f);
    EXPECT_NEAR (run.writtenThresholds[1], -5.4f, 1e-4f);
    EXPECT_EQ (p.reportLines[0],
               "Loudness: limiter threshold -5.4 dB took the track from -14.0 to -10.2 LUFS (target -10.0), peaks held under -1.0 dBTP.");
    EXPECT_EQ (p.assistantStatus, "Minimal done. Source -14.0 LUFS, target -10.0 LUFS. Check the Low End page and fine-tune by ear.");
}

TEST (AssistantFineTuning, NoStreamingLineAtMinusTenOrQuieter)
{
    OrvoMasterProcessor p;
    runFineTuning (p, 4, -4.0f, [] (float) { return -10.1f; });
    ASSERT_EQ (p.reportLines.size(), 1);
    EXPECT_TRUE (p.reportLines[0].startsWith ("Loudness: "));
}

TEST (AssistantFineTuning, SlopeIsMeasuredAndClamped)
{
    // The second threshold shows which slope was used: the first pass always
    // assumes 0.8 dB of output per dB of threshold.
    struct Case
    {
        const char* name;
        float plantSlope;
        float startError; // LU too quiet at the start threshold of -10 dB
        bool hostMovesThresholdBack;
        float usedSlope;
    };
    const Case cases[] = {
        { "measured 2 is used as 1", 2.0f, 4.0f, false, 1.0f },
        { "measured 0.05 is used as 0.15", 0.05f, 1.2f, false, 0.15f },
        { "measured 0.5 is used as is", 0.5f, 4.0f, false, 0.5f },
        { "unmoved threshold uses 0.8", 2.0f, 4.0f, true, 0.8f },
    };
    constexpr float startThreshold = -10.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvoMasterProcessor p;
        // Target -10 LUFS
        const auto plant = [&] (float thr) { return -10.0f - c.startError - c.plantSlope * (thr - startThreshold); };
        float thresholdAtSecondPass = 0.0f;
        const auto run = runFineTuning (p, 4, startThreshold, plant, [&] (OrvoMasterProcessor& q) {
            if (c.hostMovesThresholdBack && q.tunePass == 1)
                setThresholdDb (q, startThreshold);
            if (q.tunePass == 1)
                thresholdAtSecondPass = thresholdDb (q);
        });

        ASSERT_GE (run.writtenThresholds.size(), 2u);
        EXPECT_FLOAT_EQ (run.writtenThresholds[0], snapped (p, startThreshold - c.startError / 0.8f));
        const size_t second = c.hostMovesThresholdBack ? 2 : 1; // the host's own write sits in between
        const float err = -10.0f - plant (thresholdAtSecondPass);
        const float expected = juce::jlimit (-24.0f, 0.0f, thresholdAtSecondPass - err / c.usedSlope);
        EXPECT_NEAR (run.writtenThresholds[second], snapped (p, expected), 1e-4f);
    }
}

TEST (AssistantFineTuning, NeverMoreThanFourPasses)
{
    // The output swings 1 LU either side of the target whatever the limiter does.
    OrvoMasterProcessor p;
    int evaluation = 0;
    float last = 0.0f;
    const auto run = runFineTuning (p, 4, -10.0f, [&] (float thr) {
        if (thr != last)
            ++evaluation;
        last = thr;
        return evaluation % 2 == 0 ? -11.0f : -9.0f;
    });

    EXPECT_EQ (run.writtenThresholds.size(), 4u);
    EXPECT_EQ (run.ticks, 400);
    EXPECT_EQ (run.highestPassShown, 4);
    EXPECT_EQ (p.assistantState, 5);
    EXPECT_FALSE (p.isTimerRunning());

    // The fourth pass heard -11 LUFS: a miss, not the success text.
    EXPECT_EQ (p.assistantStatus,
               "Done, but the last pass measured the output 1.0 LU quieter than the target (-10.0 LUFS). "
               "Check the loudness meter and set the limiter threshold by ear, or run the assistant again on a steady, loud section.");
}

TEST (AssistantFineTuning, EndsOfTheThresholdRange)
{
    struct Case
    {
        const char* name;
        float plantOffset; // output at a 0 dB threshold; 0.8 LU per dB below it
        float finalThreshold;
        const char* status;
    };
    const Case cases[] = {
        { "needs more than 24 dB of drive", -40.0f, -24.0f,
          "Done, but the target needs more than 24 dB of drive. Raise Input Gain or pick a quieter target." },
        { "louder than the target with the limiter at rest", -5.0f, 0.0f,
          "Done, but your track is louder than the target even with the limiter threshold at 0 dB. "
          "Lower Input Gain or pick a louder target." },
        { "reaches the target just below the top", -8.1f, -0.1f,
          "Peak-Time / Berlin done. Source -14.0 LUFS, target -8.0 LUFS. Check the Low End page and fine-tune by ear." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvoMasterProcessor p;
        const auto run = runFineTuning (p, 0, -10.0f, [&] (float thr) { return c.plantOffset - 0.8f * thr; });
        EXPECT_EQ (p.assistantState, 5);
        EXPECT_NEAR (thresholdDb (p), c.finalThreshold, 0.051f);
        EXPECT_EQ (p.assistantStatus, c.status);
        EXPECT_LE (run.writtenThresholds.size(), 4u);
        EXPECT_TRUE (p.reportLines[0].startsWith ("Loudness: limiter threshold "));
    }
}

//==============================================================================
TEST (AssistantPhases, CapturesAReferencePlayedThroughTheEngine)
{
    // A 997 Hz tone with a peak of 0.3 in both channels measures
    // 20 log10 (0.3) = -10.46 LUFS: K-weighting adds about +0.69 dB at 1 kHz,
    // which the -0.691 of the loudness formula takes back.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 2400; // one 50 ms tick of audio
    OrvoMasterProcessor p;
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int64_t played = 0;
    const auto play = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (float) (0.3 * std::sin (2.0 * pi * 997.0 * (double) (played + i) / rate)));
        played += blockSize;
        p.processBlock (buffer, midi);
    };

    play();
    p.startReferenceCapture();
    int ticks = 0;
    while (p.assistantState == 1 && ticks < 400)
    {
        play();
        p.timerCallback();
        ++ticks;
    }

    // The freshly reset meter reads -100 until its first 100 ms block: one
    // waiting tick, then the 201 counted ones.
    EXPECT_EQ (ticks, 202);
    EXPECT_NEAR (p.capturedLufs, -10.46f, 0.1f);
    EXPECT_EQ (p.assistantStatus, "Reference captured (-10.5 LUFS). Now play YOUR track and press Learn My Track to match it.");

    // The tone sits in zone 5 (around 1 kHz); the curve is centred on zones 3 to 6.
    for (int z = 0; z < 10; ++z)
    {
        if (z == 5)
            continue;
        EXPECT_GT (p.capturedCurve[5], p.capturedCurve[z] + 20.0f) << "zone " << z;
    }
    EXPECT_NEAR (p.capturedCurve[3] + p.capturedCurve[4] + p.capturedCurve[5] + p.capturedCurve[6], 0.0f, 1e-3f);
}
