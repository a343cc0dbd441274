#include "PluginProcessor.h"
#include "assistant/Presets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <map>
#include <thread>

namespace
{
using orvo::OrvoMasterProcessor;
using Values = std::vector<float>;

// Counts what the host would see: value changes and change gestures.
struct HostWatcher : juce::AudioProcessorListener
{
    int valueChanges = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
};

// Normalised values go through each parameter's plain value, so a round trip
// may move them by a rounding step; compare within that.
void expectSameValues (const Values& actual, const Values& expected, bool includingGains = true)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = includingGains ? 0 : 2; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << "parameter " << i;
}

class Programs : public ::testing::Test
{
protected:
    OrvoMasterProcessor processor;

    const juce::Array<juce::AudioProcessorParameter*>& parameters() { return processor.getParameters(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    Values values()
    {
        Values v;
        for (auto* p : parameters())
            v.push_back (p->getValue());
        return v;
    }

    // Moves every parameter, the gains included, away from its default.
    void scramble (int seed)
    {
        juce::Random random (seed);
        for (auto* p : parameters())
        {
            float v = random.nextFloat();
            if (std::abs (v - p->getDefaultValue()) < 0.05f)
                v = p->getDefaultValue() < 0.5f ? 0.9f : 0.1f;
            p->setValueNotifyingHost (v);
        }
        setPlain ("input_gain", 3.5f);
        setPlain ("output_gain", -2.0f);
    }

    void setPlain (const char* id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    float plain (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // What the restore does that matters here: the saved values and program
    // come back, then the processor is told.
    void restore (const Values& saved, int program)
    {
        for (int i = 0; i < parameters().size(); ++i)
            parameters()[i]->setValueNotifyingHost (saved[(size_t) i]);
        processor.currentProgram = program;
        processor.noteStateRestored();
    }
};

TEST_F (Programs, CountNamesAndNumbersOutsideTheList)
{
    const auto& presets = orvo::getFactoryPresets();
    ASSERT_EQ (processor.getNumPrograms(), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ (processor.getProgramName (i), presets[(size_t) i].name);

    for (int index : { 29, -1, INT_MIN, INT_MAX })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;

    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST_F (Programs, NumberOutsideTheListChangesNothing)
{
    processor.setCurrentProgram (3);
    scramble (1);
    const auto before = values();

    for (int index : { 29, -1, INT_MIN, INT_MAX })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << index;
        EXPECT_EQ (values(), before) << index;
    }
}

// For every program: the gains stay, listed parameters take the preset's
// values, everything else returns to its default, a second choice gives the
// same result, and the host sees value changes but not one gesture.
TEST_F (Programs, EveryProgramResetsAllButTheGainsAndRepeats)
{
    HostWatcher host;
    processor.addListener (&host);
    const auto& presets = orvo::getFactoryPresets();

    for (int index = 0; index < 29; ++index)
    {
        SCOPED_TRACE (presets[(size_t) index].name.toStdString());
        scramble (100 + index);
        const float inputGain = parameter ("input_gain").getValue();
        const float outputGain = parameter ("output_gain").getValue();
        host = {};

        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), index);

        std::map<juce::String, float> listed (presets[(size_t) index].values.begin(),
                                              presets[(size_t) index].values.end());
        for (auto* p : parameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ASSERT_NE (ranged, nullptr);
            const auto& id = ranged->paramID;

            if (id == "input_gain")
                EXPECT_EQ (p->getValue(), inputGain);
            else if (id == "output_gain")
                EXPECT_EQ (p->getValue(), outputGain);
            else if (auto it = listed.find (id); it != listed.end())
                EXPECT_NEAR (p->getValue(), ranged->convertTo0to1 (it->second), 1e-6f) << id;
            else
                EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1e-6f) << id;

            // The parameter tree follows at once.
            EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(),
                             ranged->convertFrom0to1 (p->getValue())) << id;
        }

        EXPECT_GT (host.valueChanges, 0);
        EXPECT_EQ (host.gestureBegins, 0);
        EXPECT_EQ (host.gestureEnds, 0);

        const auto first = values();
        processor.setCurrentProgram (index);
        EXPECT_EQ (values(), first);
    }

    processor.removeListener (&host);
}

TEST_F (Programs, PresetValuesAreSnappedToTheParameterStep)
{
    processor.setCurrentProgram (19); // "Stereo (home hi-fi, headphones)": makeup 2.389 dB
    EXPECT_FLOAT_EQ (plain ("vc_makeup"), 2.4f);
    EXPECT_FLOAT_EQ (plain ("eq1_freq"), 22.0f); // continuous range, kept as it is
}

TEST_F (Programs, ProgramChangeOnTheMessageThreadIsOneUndoStep)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    auto& history = processor.history;
    scramble (7);
    history.doReset();
    const auto before = values();

    processor.setCurrentProgram (24);
    for (int tick = 0; tick < 3; ++tick)
        history.timerCallback();

    ASSERT_EQ (history.undoStack.size(), 1u);
    expectSameValues (history.undoStack.back(), before);
    EXPECT_EQ (history.current, values());

    history.step (history.undoStack, history.redoStack);
    expectSameValues (values(), before);
}

// Hosts re-select the saved program right after restoring a session; that
// must not reset the restored settings to the preset.
TEST_F (Programs, ReselectingTheRestoredProgramKeepsTheRestoredValues)
{
    processor.setCurrentProgram (16);
    scramble (11);
    const auto saved = values();

    processor.setCurrentProgram (4); // something else was loaded before
    HostWatcher host;
    processor.addListener (&host);
    restore (saved, 16);
    host = {};

    processor.setCurrentProgram (16);

    expectSameValues (values(), saved);
    EXPECT_EQ (processor.getCurrentProgram(), 16);
    EXPECT_EQ (host.valueChanges, 0);

    processor.removeListener (&host);
}

// A restore on a host thread while the message thread changes the program:
// the restore's snapshot is written and read under the state's lock (shown
// under ThreadSanitizer; the vector's reallocation could touch freed memory).
TEST_F (Programs, RestoreOnAHostThreadDuringProgramChanges)
{
    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        for (int i = 0; i < 2000; ++i)
            processor.noteStateRestored();
        done = true;
    });
    for (int i = 0; ! done.load() || i < 100; ++i)
        processor.setCurrentProgram (i % 2 == 0 ? 16 : 20);
    host.join();

    // Whatever the interleaving, the program asked for last is in force.
    processor.setCurrentProgram (4);
    processor.setCurrentProgram (20);
    EXPECT_EQ (processor.getCurrentProgram(), 20);
}

TEST_F (Programs, OtherProgramChoicesAfterARestoreApplyAsUsual)
{
    processor.setCurrentProgram (16);
    const auto preset16 = values();
    processor.setCurrentProgram (20);
    const auto preset20 = values();

    scramble (21);
    const auto saved = values();

    // A different program.
    restore (saved, 16);
    processor.setCurrentProgram (20);
    expectSameValues (values(), preset20, false);

    // The same program after the user changed something.
    restore (saved, 16);
    setPlain ("max_threshold", -3.0f);
    processor.setCurrentProgram (16);
    expectSameValues (values(), preset16, false);

    // The same program chosen a second time: the first call was the echo.
    restore (saved, 16);
    processor.setCurrentProgram (16);
    expectSameValues (values(), saved);
    processor.setCurrentProgram (16);
    expectSameValues (values(), preset16, false);

    // An ignored number still ends the wait for the echo.
    restore (saved, 16);
    processor.setCurrentProgram (-1);
    expectSameValues (values(), saved);
    processor.setCurrentProgram (16);
    expectSameValues (values(), preset16, false);
}

} // namespace
