#include "WindowHarness.h"

#include "../GestureCounter.h"
#include "Identifiers.h"

namespace orvo::uitest
{
// Knob drags with the real pointer, through the X server, while the window
// closes or the history is asked to undo, redo or switch slots.
class EditorGestures : public WindowTest
{
protected:
    void SetUp() override
    {
        if (! haveXdotool())
            GTEST_SKIP() << "xdotool is not installed";
    }

    void TearDown() override
    {
        xdotool ("mouseup 1"); // never leave the button held for the next test
        WindowTest::TearDown();
    }

    juce::RangedAudioParameter& gain() { return *processor.apvts.getParameter (id::outputGain); }
    float gainDb() { return gain().convertFrom0to1 (gain().getValue()); }

    // The middle of the knob's dial, above its text box.
    static juce::Point<int> dialOf (Knob& knob)
    {
        return knob.slider.getScreenBounds().withTrimmedBottom (20).getCentre();
    }

    static void run (const juce::String& xdotoolArguments)
    {
        ASSERT_TRUE (xdotool (xdotoolArguments)) << xdotoolArguments;
        pumpMessages (150);
    }

    static juce::String moveTo (juce::Point<int> p) { return "mousemove " + juce::String (p.x) + " " + juce::String (p.y); }

    // Presses on the dial and drags up by `pixels`, the button kept down. A
    // click on the window's background first lets the framework see the button
    // up, whatever an earlier window was left with.
    void pressAndDrag (Knob& knob, int pixels)
    {
        run (moveTo (editor->getScreenPosition() + juce::Point<int> (5, 300)) + " click 1");
        dial = dialOf (knob);
        run (moveTo (dial) + " mousedown 1");
        dragBy (pixels);
    }

    // Drags further up from where the press started.
    void dragBy (int pixels)
    {
        raised += pixels;
        for (int step = 1; step <= 3; ++step)
            run (moveTo (dial.translated (0, -raised + pixels * (3 - step) / 3)));
    }

    // What the bar's slot button does when clicked.
    void clickSlotButton (const juce::String& name)
    {
        for (auto* child : editor->historyBar.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == name)
                return button->onClick();
        FAIL() << "no slot button " << name;
    }

    juce::Point<int> dial;
    int raised = 0;
};

TEST_F (EditorGestures, ClosingTheWindowDuringAKnobDragEndsItsGesture)
{
    auto& e = open();
    showOnDesktop();
    GestureCounter counter (&gain());

    pressAndDrag (e.outputKnob, 40);
    ASSERT_EQ (counter.begins, 1);
    ASSERT_EQ (counter.ends, 0);
    ASSERT_GT (counter.changes, 0) << "the drag moved the knob";

    close();
    EXPECT_EQ (counter.ends, 1) << "the host keeps the parameter touched";
    run ("mouseup 1");
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changesOutsideGesture, 0);
}

// Undo, redo and a slot switch wait while a knob is held: the drag stays one
// gesture, and the values after the release are the ones shown and stored.
TEST_F (EditorGestures, UndoRedoAndSlotSwitchWaitForAHeldKnobDrag)
{
    auto& e = open();
    showOnDesktop();
    auto& history = processor.history;

    // Slot B holds a gain of its own; back on A there is a step to undo.
    history.selectSlot (1);
    gain().beginChangeGesture();
    gain().setValueNotifyingHost (gain().convertTo0to1 (-6.0f));
    gain().endChangeGesture();
    history.selectSlot (0);
    const float gainOfA = gainDb();
    ASSERT_NE (gainOfA, -6.0f);
    ASSERT_FALSE (history.undoStack.empty());

    GestureCounter counter (&gain());
    pressAndDrag (e.outputKnob, 30);
    run ("key ctrl+z");
    dragBy (20);
    run ("key ctrl+shift+z");
    dragBy (20);
    clickSlotButton ("B");
    dragBy (20);
    const float dragged = gainDb();
    run ("mouseup 1");

    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.nestedBegins, 0);
    EXPECT_EQ (counter.changesOutsideGesture, 0);
    EXPECT_GT (dragged, gainOfA) << "the drag moved the gain up";
    EXPECT_EQ (gainDb(), dragged);
    EXPECT_NEAR (e.outputKnob.slider.getValue(), dragged, 1e-4) << "shown is stored";
    EXPECT_EQ (history.currentSlot, 0);

    // The keys and the button work again once the knob is let go.
    clickSlotButton ("B");
    EXPECT_EQ (gainDb(), -6.0f) << "slot B keeps its own value";
    clickSlotButton ("A");
    EXPECT_EQ (gainDb(), dragged) << "slot A took the drag";
    run ("key ctrl+z");
    EXPECT_EQ (gainDb(), -6.0f);
}
} // namespace orvo::uitest
