#include "WindowHarness.h"

#include "Identifiers.h"

namespace orvo::uitest
{
namespace
{
    constexpr int ctrl = juce::ModifierKeys::commandModifier; // Ctrl on Linux
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
} // namespace

class EditorKeys : public WindowTest
{
protected:
    juce::RangedAudioParameter& gain() { return *processor.apvts.getParameter (id::outputGain); }

    // A change made on the message thread, not yet committed to the history.
    // Returns the value the parameter took.
    float changeGain (float normalised)
    {
        gain().beginChangeGesture();
        gain().setValueNotifyingHost (normalised);
        gain().endChangeGesture();
        return gain().getValue();
    }
};

TEST_F (EditorKeys, UndoAndRedoKeysOfTheCommandModifier)
{
    auto& e = open();
    const float start = gain().getValue();
    struct Case { int key; int modifiers; bool used; };
    for (auto c : { Case { 'z', ctrl | alt, false }, Case { 'y', ctrl | alt, false }, Case { 'z', 0, false },
                    Case { 'x', ctrl, false }, Case { 'y', ctrl | shift, false } })
        EXPECT_FALSE (e.keyPressed (juce::KeyPress (c.key, c.modifiers, 0))) << (char) c.key << " " << c.modifiers;

    const float changed = changeGain (0.8f);
    ASSERT_NE (changed, start);
    ASSERT_TRUE (processor.history.dirty);
    // An uncommitted change is committed first, so the change itself is undone.
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('z', ctrl, 'z')));
    EXPECT_FLOAT_EQ (gain().getValue(), start);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('Z', ctrl | shift, 'Z')));
    EXPECT_FLOAT_EQ (gain().getValue(), changed);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('Z', ctrl, 'Z'))) << "caps lock";
    EXPECT_FLOAT_EQ (gain().getValue(), start);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('y', ctrl, 'y')));
    EXPECT_FLOAT_EQ (gain().getValue(), changed);
}

TEST_F (EditorKeys, TheWindowTakesTheKeysWhenItOpensAndWhenClicked)
{
    auto& e = open();
    showOnDesktop();
    EXPECT_TRUE (e.hasKeyboardFocus (true)) << "focus on opening";

    // A click on a component that takes no keys of its own gives them back.
    e.unfocusAllComponents();
    ASSERT_FALSE (e.hasKeyboardFocus (true));
    clickAt (e, e.referenceStrip.getBounds().getCentre());
    EXPECT_TRUE (e.hasKeyboardFocus (true));

    e.unfocusAllComponents();
    clickAt (e, { 5, 300 }); // the window's own background
    EXPECT_TRUE (e.hasKeyboardFocus (true));

    // Synthetic keys through the peer reach the editor from the focused child.
    const float start = gain().getValue();
    changeGain (0.3f);
    pressKey (e, juce::KeyPress ('z', ctrl, 'z'));
    EXPECT_FLOAT_EQ (gain().getValue(), start);
}

// Real key presses through the X server, as a user types them.
TEST_F (EditorKeys, RealKeyEventsUndoAndRedo)
{
    if (! haveXdotool())
        GTEST_SKIP() << "xdotool is not installed";

    auto& e = open();
    showOnDesktop();
    const float start = gain().getValue();
    const float changed = changeGain (0.75f);

    auto type = [] (const char* keys) {
        ASSERT_TRUE (xdotool (juce::String ("key --clearmodifiers ") + keys));
        pumpMessages (200);
    };
    type ("ctrl+z");
    EXPECT_FLOAT_EQ (gain().getValue(), start);
    type ("ctrl+shift+z");
    EXPECT_FLOAT_EQ (gain().getValue(), changed);
    type ("ctrl+z");
    EXPECT_FLOAT_EQ (gain().getValue(), start);
    type ("ctrl+y");
    EXPECT_FLOAT_EQ (gain().getValue(), changed);

    // After a real click on a module button the keys still reach the window.
    const auto button = e.moduleButtons[6].getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ("mousemove " + juce::String (button.x) + " " + juce::String (button.y) + " click 1"));
    pumpMessages (200);
    EXPECT_EQ (processor.singleModule.load(), 6);
    type ("ctrl+z");
    EXPECT_FLOAT_EQ (gain().getValue(), start);
}
} // namespace orvo::uitest
