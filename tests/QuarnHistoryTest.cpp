#include "../framework/QuarnHistory.h"
#include "NullProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
// A processor with a few plain parameters and no audio, enough to drive the history.
class HistoryTestProcessor : public orvo::test::NullProcessor
{
public:
    static constexpr int numParams = 4;

    HistoryTestProcessor()
    {
        for (int i = 0; i < numParams; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "p" + juce::String (i), 1 },
                                                         "P" + juce::String (i),
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    }

    const juce::String getName() const override { return "HistoryTest"; }
};

// Counts the gestures the host would see, per parameter.
struct GestureCounter : juce::AudioProcessorListener
{
    std::vector<int> begins = std::vector<int> (HistoryTestProcessor::numParams, 0);
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[(size_t) index]; }
};

using Snapshot = qv::QuarnHistory::Snapshot;

class QuarnHistoryTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    HistoryTestProcessor processor;
    qv::QuarnHistory history { processor };

    juce::AudioProcessorParameter& param (int i) { return *processor.getParameters()[i]; }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            history.timerCallback();
    }

    // A knob turn as the window makes it: gesture, several values, gesture end.
    void turn (int i, float value)
    {
        param (i).beginChangeGesture();
        param (i).setValueNotifyingHost (value * 0.5f);
        param (i).setValueNotifyingHost (value);
        param (i).endChangeGesture();
    }

    void turnAndSettle (int i, float value)
    {
        turn (i, value);
        tick (3);
    }
};

TEST_F (QuarnHistoryTest, KnobTurnBecomesOneUndoStepOnTheThirdQuietTick)
{
    const auto before = history.capture();

    param (0).beginChangeGesture();
    for (float v : { 0.6f, 0.7f, 0.8f })
        param (0).setValueNotifyingHost (v);
    tick (5);   // a drag held open never commits
    EXPECT_TRUE (history.undoStack.empty());
    param (0).endChangeGesture();

    tick (2);
    EXPECT_TRUE (history.undoStack.empty());
    tick();
    ASSERT_EQ (history.undoStack.size(), 1u);
    EXPECT_EQ (history.undoStack.back(), before);
    EXPECT_EQ (history.current, history.capture());
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_FALSE (history.dirty);

    tick (5);
    EXPECT_EQ (history.undoStack.size(), 1u);
}

TEST_F (QuarnHistoryTest, SeveralValuesChangedAtOnceBecomeOneStep)
{
    // A program change sets many values in one call, without gestures.
    for (int i = 0; i < HistoryTestProcessor::numParams; ++i)
        param (i).setValueNotifyingHost (0.1f * (float) i);

    tick (3);
    EXPECT_EQ (history.undoStack.size(), 1u);
}

TEST_F (QuarnHistoryTest, ChangingAndChangingBackRecordsNothing)
{
    turn (1, 0.9f);
    tick();
    turn (1, 0.5f);
    tick (3);
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_FALSE (history.dirty);
}

TEST_F (QuarnHistoryTest, HundredAndOneEditsKeepTheNewestHundred)
{
    for (int n = 1; n <= 101; ++n)
        turnAndSettle (0, (float) n / 200.0f);

    ASSERT_EQ (history.undoStack.size(), 100u);

    while (! history.undoStack.empty())
        history.step (history.undoStack, history.redoStack);

    // The state after the first edit is as far back as it goes.
    EXPECT_FLOAT_EQ (param (0).getValue(), 1.0f / 200.0f);
    EXPECT_EQ (history.redoStack.size(), 100u);
}

TEST_F (QuarnHistoryTest, UndoRedoRoundTripTouchesOnlyChangedParameters)
{
    turnAndSettle (2, 0.9f);
    const auto edited = history.capture();

    GestureCounter gestures;
    processor.addListener (&gestures);

    history.step (history.undoStack, history.redoStack);
    EXPECT_FLOAT_EQ (param (2).getValue(), 0.5f);
    EXPECT_EQ (gestures.begins, (std::vector<int> { 0, 0, 1, 0 }));
    EXPECT_FALSE (history.dirty);   // its own writes are not edits

    history.step (history.redoStack, history.undoStack);
    EXPECT_EQ (history.capture(), edited);
    EXPECT_EQ (gestures.begins, (std::vector<int> { 0, 0, 2, 0 }));

    history.step (history.undoStack, history.redoStack);
    turnAndSettle (3, 0.1f);
    EXPECT_TRUE (history.redoStack.empty());

    processor.removeListener (&gestures);
}

TEST_F (QuarnHistoryTest, OffThreadAutomationOnlyMovesTheBaseline)
{
    std::thread automation ([this] { param (0).setValueNotifyingHost (0.9f); });
    automation.join();

    EXPECT_FALSE (history.dirty);
    tick();
    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_FLOAT_EQ (history.current[0], 0.9f);

    turnAndSettle (1, 0.2f);
    history.step (history.undoStack, history.redoStack);
    EXPECT_FLOAT_EQ (param (0).getValue(), 0.9f);   // undo returns to the automated value
    EXPECT_FLOAT_EQ (param (1).getValue(), 0.5f);
}

TEST_F (QuarnHistoryTest, CompareSlots)
{
    const auto valuesA = history.capture();

    // First visit of B: A keeps what is heard, nothing is applied.
    history.selectSlot (1);
    EXPECT_EQ (history.currentSlot, 1);
    EXPECT_EQ (history.slots[0], valuesA);
    EXPECT_TRUE (history.undoStack.empty());

    turn (0, 0.8f);   // a pending edit on B, committed by the switch
    const auto valuesB = history.capture();

    history.selectSlot (0);
    EXPECT_EQ (history.capture(), valuesA);
    EXPECT_EQ (history.slots[1], valuesB);
    ASSERT_EQ (history.undoStack.size(), 2u);   // the edit on B, then the switch

    const auto undoDepth = history.undoStack.size();
    history.selectSlot (0);   // the active slot: nothing at all
    EXPECT_EQ (history.undoStack.size(), undoDepth);

    history.selectSlot (1);   // back to B with nothing changed on A
    EXPECT_EQ (history.capture(), valuesB);
    history.selectSlot (0);
    EXPECT_EQ (history.capture(), valuesA);

    // Undoing a switch restores the values, the slot stays.
    history.step (history.undoStack, history.redoStack);
    EXPECT_EQ (history.capture(), valuesB);
    EXPECT_EQ (history.currentSlot, 0);

    history.selectSlot (7);
    EXPECT_EQ (history.currentSlot, 3);
}

TEST_F (QuarnHistoryTest, SwitchingToAnUnchangedSlotAddsNoUndoStep)
{
    history.selectSlot (1);
    history.selectSlot (0);
    EXPECT_TRUE (history.undoStack.empty());
}

TEST_F (QuarnHistoryTest, ResetEmptiesStacksAndSlotsAndTakesTheLiveValues)
{
    turnAndSettle (0, 0.1f);
    history.selectSlot (2);
    history.step (history.undoStack, history.redoStack);
    param (3).setValueNotifyingHost (0.7f);   // a restore's values

    history.resetPending = true;
    tick();

    EXPECT_TRUE (history.undoStack.empty());
    EXPECT_TRUE (history.redoStack.empty());
    EXPECT_EQ (history.slots.size(), 4u);
    for (const auto& slot : history.slots)
        EXPECT_TRUE (slot.empty());
    EXPECT_EQ (history.current, history.capture());
    EXPECT_FALSE (history.dirty);
    EXPECT_FALSE (history.resetPending);
}

// Regression: a gesture that is never ended (window closed mid-drag) used to block
// every later commit, so undo stopped for good.
TEST_F (QuarnHistoryTest, UnmatchedGestureDoesNotStopUndoForGood)
{
    param (0).beginChangeGesture();
    param (0).setValueNotifyingHost (0.9f);
    tick (10);
    EXPECT_TRUE (history.undoStack.empty());

    history.endAllGestures();   // what the closing window does
    EXPECT_EQ (history.gestureDepth, 0);
    tick (3);
    EXPECT_EQ (history.undoStack.size(), 1u);

    param (1).beginChangeGesture();   // left open again, then a restore
    history.doReset();
    EXPECT_EQ (history.gestureDepth, 0);
    turnAndSettle (2, 0.3f);
    EXPECT_EQ (history.undoStack.size(), 1u);
}

// Undo, redo and slot switches wait while a drag holds a gesture: applying values
// under it would nest the host's gestures and be overwritten by the drag's next step.
TEST_F (QuarnHistoryTest, UndoRedoAndSlotSwitchesWaitWhileAGestureIsHeld)
{
    turnAndSettle (1, 0.2f);
    turnAndSettle (1, 0.3f);
    history.step (history.undoStack, history.redoStack);
    ASSERT_EQ (history.undoStack.size(), 1u);
    ASSERT_EQ (history.redoStack.size(), 1u);

    GestureCounter host;
    processor.addListener (&host);
    param (0).beginChangeGesture();
    param (0).setValueNotifyingHost (0.9f);
    const auto held = history.capture();

    struct Case { const char* name; std::function<void()> operation; };
    for (const auto& c : { Case { "undo", [&] { history.step (history.undoStack, history.redoStack); } },
                           Case { "redo", [&] { history.step (history.redoStack, history.undoStack); } },
                           Case { "slot B", [&] { history.selectSlot (1); } } })
    {
        c.operation();
        EXPECT_EQ (history.capture(), held) << c.name;
        EXPECT_EQ (history.undoStack.size(), 1u) << c.name;
        EXPECT_EQ (history.redoStack.size(), 1u) << c.name;
        EXPECT_EQ (history.currentSlot, 0) << c.name;
        EXPECT_TRUE (history.slots[1].empty()) << c.name;
    }
    EXPECT_EQ (host.begins, (std::vector<int> { 1, 0, 0, 0 })) << "only the drag's own";
    processor.removeListener (&host);

    // Once let go, the drag is an undo step of slot A and the slots work again.
    param (0).endChangeGesture();
    history.selectSlot (1);
    EXPECT_EQ (history.currentSlot, 1);
    EXPECT_EQ (history.slots[0], held);
    EXPECT_EQ (history.undoStack.size(), 2u);
    param (2).setValueNotifyingHost (0.1f);
    const auto valuesB = history.capture();
    history.selectSlot (0);
    EXPECT_EQ (history.capture(), held);
    history.selectSlot (1);
    EXPECT_EQ (history.capture(), valuesB);
}

TEST_F (QuarnHistoryTest, NegativeSlotIndexSelectsA)
{
    history.selectSlot (2);
    history.selectSlot (-5);
    EXPECT_EQ (history.currentSlot, 0);
}
} // namespace
