/*
 * Drives the undo, redo and snapshot bar as a user would and checks the result in three places:
 * the buttons, the processor's history and the output_gain parameter. Parameter turns reach the
 * history through the processor, and hand-called timer ticks commit them, so no test waits for
 * real time. The bar shows such outside changes only after refresh(), while a click on one of its
 * own buttons updates it at once. Bars made in one test share the same history, slot count
 * included.
 */
#include "ComponentProbes.h"
#include "PluginProcessor.h"
#include "framework/QuarnHistoryBar.h"
#include "framework/QuarnUi.h"

#include <gtest/gtest.h>

namespace
{
namespace ui = qv::ui;
using Rect = juce::Rectangle<int>;

// Searches by component name and not by the text shown, because the copy button keeps the name
// "A>B" while its text switches to "B>A".
juce::TextButton& button (juce::Component& bar, const juce::String& name)
{
    for (auto* child : bar.getChildren())
        if (child->getName() == name)
            if (auto* found = dynamic_cast<juce::TextButton*> (child))
                return *found;

    // The failure does not stop the test, so the caller still needs a button to refer to; the
    // static one outlives the call.
    ADD_FAILURE() << "no button " << name;
    static juce::TextButton missing;
    return missing;
}

// The bar over a real processor's history, as the window builds it. A history
// with fewer slots is made by shrinking the processor's before the bar is built.
struct HistoryBarFixture : ::testing::Test
{
    // The resize acts on the shared history, so it also reaches a bar made earlier in the same
    // test. Finish the checks on the first bar before asking for one with another slot count.
    std::unique_ptr<qv::QuarnHistoryBar> makeBar (size_t slots = qv::QuarnHistory::slotCount, int width = 190)
    {
        processor.history.slots.resize (slots);
        auto bar = std::make_unique<qv::QuarnHistoryBar> (processor.history);
        bar->setBounds (0, 0, width, 26);
        return bar;
    }

    // A knob turn and release, then the history's three quiet ticks that commit it.
    void turnAndCommit (float value)
    {
        // The value is normalised, 0 to 1, not in decibels.
        turn (value);

        for (int tick = 0; tick < 3; ++tick)
            processor.history.timerCallback();
    }

    // Leaves the change pending: without ticks the history stays dirty, which the test of an
    // uncommitted undo relies on.
    void turn (float value)
    {
        gain.beginChangeGesture();
        gain.setValueNotifyingHost (value);
        gain.endChangeGesture();
    }

    // The order of these three members matters: gain refers to a parameter owned by processor, and
    // start reads gain before a test has moved it.
    orvo::OrvoMasterProcessor processor;
    juce::RangedAudioParameter& gain = *processor.apvts.getParameter ("output_gain");
    const float start = gain.getValue();
};

TEST_F (HistoryBarFixture, LayoutOfTheFourSlots)
{
    // The rows agree with this sum: the space from A to 3 px before the right edge, less three
    // gaps of 2 px, is split in four and rounded down. At 214 that is (211 - 108 - 6) / 4 = 24, at
    // 107 it is (104 - 56 - 6) / 4 = 10. Where the space runs out, x stops at the right margin,
    // such as 17 for a width of 20.
    struct Case { int width; Rect undo, redo, a, b, c, d; int dividerX; };
    const Case cases[] = {
        // Nominal widths from 214 px on.
        { 214, { 3, 3, 46, 20 }, { 51, 3, 46, 20 }, { 108, 3, 24, 20 }, { 134, 3, 24, 20 }, { 160, 3, 24, 20 }, { 186, 3, 24, 20 }, 102 },
        // The window's bar: scale 190 / 214.
        { 190, { 3, 3, 41, 20 }, { 46, 3, 41, 20 }, { 96, 3, 21, 20 }, { 119, 3, 21, 20 }, { 142, 3, 21, 20 }, { 165, 3, 21, 20 }, 91 },
        // Scale 0.5: the gap after REDO rounds 2.5 to 2.
        { 107, { 3, 3, 23, 20 }, { 28, 3, 23, 20 }, { 56, 3, 10, 20 }, { 68, 3, 10, 20 }, { 80, 3, 10, 20 }, { 92, 3, 10, 20 }, 53 },
        // Nothing left for the slots; no width ever negative.
        { 20, { 3, 3, 4, 20 }, { 9, 3, 4, 20 }, { 14, 3, 0, 20 }, { 16, 3, 0, 20 }, { 17, 3, 0, 20 }, { 17, 3, 0, 20 }, 13 },
        { 0, { 3, 3, 0, 20 }, { 3, 3, 0, 20 }, { 3, 3, 0, 20 }, { 3, 3, 0, 20 }, { 3, 3, 0, 20 }, { 3, 3, 0, 20 }, 3 },
    };

    for (const auto& c : cases)
    {
        auto bar = makeBar (4, c.width);
        EXPECT_EQ (button (*bar, "UNDO").getBounds(), c.undo) << c.width;
        EXPECT_EQ (button (*bar, "REDO").getBounds(), c.redo) << c.width;
        EXPECT_EQ (button (*bar, "A").getBounds(), c.a) << c.width;
        EXPECT_EQ (button (*bar, "B").getBounds(), c.b) << c.width;
        EXPECT_EQ (button (*bar, "C").getBounds(), c.c) << c.width;
        EXPECT_EQ (button (*bar, "D").getBounds(), c.d) << c.width;

        // A bar of width 0 has no pixels to read. For the others, the pixel just left of the
        // divider must differ, which fixes where the line starts.
        if (c.width > 0)
        {
            const orvo::test::PaintedComponent painted (*bar);
            EXPECT_EQ (painted.pixel (c.dividerX, 13), ui::C::chromeLo) << c.width;
            EXPECT_NE (painted.pixel (c.dividerX - 1, 13), ui::C::chromeLo) << c.width;
        }
    }
}

TEST_F (HistoryBarFixture, LayoutOfTheTwoSlots)
{
    // With two slots the copy button takes the rest of the row: at 214 it runs from 166 to 211,
    // again 3 px before the edge.
    struct Case { int width; Rect a, b, copy; };
    const Case cases[] = {
        { 214, { 108, 3, 26, 20 }, { 136, 3, 26, 20 }, { 166, 3, 45, 20 } },
        { 107, { 56, 3, 13, 20 }, { 71, 3, 13, 20 }, { 86, 3, 18, 20 } },
    };

    for (const auto& c : cases)
    {
        auto bar = makeBar (2, c.width);
        EXPECT_EQ (button (*bar, "A").getBounds(), c.a) << c.width;
        EXPECT_EQ (button (*bar, "B").getBounds(), c.b) << c.width;
        EXPECT_EQ (button (*bar, "A>B").getBounds(), c.copy) << c.width;
        // C and D still exist as children of a two-slot bar and are only hidden, so the lookup by
        // name finds them.
        EXPECT_FALSE (button (*bar, "C").isVisible());
        EXPECT_FALSE (button (*bar, "D").isVisible());
        EXPECT_TRUE (button (*bar, "A>B").isVisible());
    }
}

TEST_F (HistoryBarFixture, FreshHistoryHasNothingToUndoAndALit)
{
    auto bar = makeBar();

    EXPECT_FALSE (button (*bar, "UNDO").isEnabled());
    EXPECT_FALSE (button (*bar, "REDO").isEnabled());
    EXPECT_TRUE (button (*bar, "A").getToggleState());

    for (const auto* name : { "B", "C", "D" })
    {
        EXPECT_FALSE (button (*bar, name).getToggleState()) << name;
        EXPECT_TRUE (button (*bar, name).isVisible()) << name;
    }

    EXPECT_FALSE (button (*bar, "A>B").isVisible());

    // A disabled button does nothing when clicked.
    orvo::test::click (button (*bar, "UNDO"));
    EXPECT_EQ (gain.getValue(), start);
}

TEST_F (HistoryBarFixture, Tooltips)
{
#if JUCE_MAC
    const juce::String command = "Cmd";
#else
    const juce::String command = "Ctrl";
#endif
    const juce::String snapshot = "Snapshot: switch to compare. One you have not used yet starts as a copy of what you hear now.";
    const juce::String copy = "Copy the settings you hear now into the other slot";

    auto fourSlots = makeBar (4);
    EXPECT_EQ (button (*fourSlots, "UNDO").getTooltip(), "Undo the last change (" + command + "+Z)");
    EXPECT_EQ (button (*fourSlots, "REDO").getTooltip(), "Redo (" + command + "+Shift+Z)");

    for (const auto* name : { "A", "B", "C", "D" })
        EXPECT_EQ (button (*fourSlots, name).getTooltip(), snapshot) << name;

    // In a four-slot bar the copy button is hidden, yet it has its tooltip.
    EXPECT_EQ (button (*fourSlots, "A>B").getTooltip(), copy);

    // This shrinks the history under fourSlots too, so that bar is not looked at again.
    auto twoSlots = makeBar (2);
    EXPECT_EQ (button (*twoSlots, "A").getTooltip(), "Compare: settings A");
    EXPECT_EQ (button (*twoSlots, "B").getTooltip(), "Compare: settings B");
    EXPECT_EQ (button (*twoSlots, "A>B").getTooltip(), copy);
}

TEST_F (HistoryBarFixture, UndoAndRedoThroughTheBar)
{
    auto bar = makeBar();
    turnAndCommit (0.8f);
    EXPECT_FALSE (button (*bar, "UNDO").isEnabled()) << "the bar follows at its next refresh";
    bar->refresh();
    EXPECT_TRUE (button (*bar, "UNDO").isEnabled());

    orvo::test::click (button (*bar, "UNDO"));
    // No refresh() is called from here on: the click itself must bring both buttons up to date.
    EXPECT_EQ (gain.getValue(), start);
    EXPECT_FALSE (button (*bar, "UNDO").isEnabled());
    EXPECT_TRUE (button (*bar, "REDO").isEnabled());

    orvo::test::click (button (*bar, "REDO"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.8f);
    EXPECT_TRUE (button (*bar, "UNDO").isEnabled());
    EXPECT_FALSE (button (*bar, "REDO").isEnabled());
}

// A change not yet committed is the one an undo takes back.
TEST_F (HistoryBarFixture, UndoCommitsAPendingChangeFirst)
{
    auto bar = makeBar();
    turnAndCommit (0.8f);
    bar->refresh();
    turn (0.3f);
    ASSERT_TRUE (processor.history.dirty);

    // The pending 0.3 is committed first and then undone, which gives 0.8 and leaves 0.3 for redo.
    // Were it skipped, the undo would take back the 0.8 and land on the start value.
    orvo::test::click (button (*bar, "UNDO"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.8f);
    EXPECT_TRUE (button (*bar, "REDO").isEnabled());

    orvo::test::click (button (*bar, "REDO"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.3f);
}

TEST_F (HistoryBarFixture, SnapshotSlots)
{
    auto bar = makeBar();

    // B for the first time: the sound stays and A keeps what was heard.
    turnAndCommit (0.7f);
    orvo::test::click (button (*bar, "B"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.7f);
    EXPECT_EQ (processor.history.currentSlot, 1);
    EXPECT_TRUE (button (*bar, "B").getToggleState());
    EXPECT_FALSE (button (*bar, "A").getToggleState());

    // A change on B, then A brings A's settings back as one undoable change.
    turnAndCommit (0.2f);
    // Taken after the turn to 0.2 is committed, so the difference below counts the switch to A
    // alone.
    const auto undoEntries = processor.history.undoStack.size();
    orvo::test::click (button (*bar, "A"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.7f);
    EXPECT_EQ (processor.history.undoStack.size(), undoEntries + 1);
    EXPECT_TRUE (button (*bar, "A").getToggleState());

    orvo::test::click (button (*bar, "UNDO"));
    EXPECT_FLOAT_EQ (gain.getValue(), 0.2f);

    // The active slot again changes nothing.
    const auto entries = processor.history.undoStack.size();
    // The undo brought back the sound but not the slot: A is still active while 0.2 is heard.
    // Clicking it must therefore not load the 0.7 again.
    orvo::test::click (button (*bar, "A"));
    EXPECT_EQ (processor.history.undoStack.size(), entries);
    EXPECT_FLOAT_EQ (gain.getValue(), 0.2f);
}

TEST_F (HistoryBarFixture, CopyIntoTheOtherOfTwoSlots)
{
    auto bar = makeBar (2);
    int changes = 0;
    processor.history.onChange = [&changes] { ++changes; };
    auto& copy = button (*bar, "A>B");

    turnAndCommit (0.6f);
    // Drops the notifications of the turn, so that the count below is the copy's own.
    changes = 0;
    const auto undoEntries = processor.history.undoStack.size();
    orvo::test::click (copy);

    ASSERT_EQ (processor.history.slots[1].size(), processor.history.params.size());
    EXPECT_EQ (processor.history.slots[1], processor.history.capture());
    // The active slot's settings are live in the parameters; its entry stays empty here because A
    // has not been left yet.
    EXPECT_TRUE (processor.history.slots[0].empty());
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (processor.history.undoStack.size(), undoEntries);
    EXPECT_FLOAT_EQ (gain.getValue(), 0.6f);

    // Leaving A stores 0.6 in its slot, and B plays the copied 0.6. The next copy must overwrite
    // that entry with 0.1, or the return to A at the end would give 0.6.
    orvo::test::click (button (*bar, "B"));
    EXPECT_EQ (copy.getButtonText(), "B>A");
    turnAndCommit (0.1f);
    orvo::test::click (copy);
    EXPECT_EQ (processor.history.slots[0], processor.history.capture());
    EXPECT_FLOAT_EQ (gain.getValue(), 0.1f);

    orvo::test::click (button (*bar, "A"));
    EXPECT_EQ (copy.getButtonText(), "A>B");
    EXPECT_FLOAT_EQ (gain.getValue(), 0.1f) << "A holds the copy of B";
}

// No slots: there is nothing to copy into and nothing to select.
TEST_F (HistoryBarFixture, HistoryWithoutSlots)
{
    auto bar = makeBar (0);
    auto& copy = button (*bar, "A>B");
    EXPECT_FALSE (copy.isVisible());
    EXPECT_FALSE (button (*bar, "A").isEnabled());
    EXPECT_FALSE (button (*bar, "B").isEnabled());

    // What clicks would run, were the buttons shown and enabled.
    copy.onClick();
    button (*bar, "B").onClick();
    EXPECT_EQ (processor.history.currentSlot, 0);
    EXPECT_TRUE (processor.history.slots.empty());
}

TEST_F (HistoryBarFixture, RefreshRepaintsOnlyWhatChanged)
{
    auto bar = makeBar();
    bar->setVisible (true);
    // One counter per child, in child order, so repaints[0] belongs to UNDO as long as the bar
    // adds that button first.
    std::vector<std::shared_ptr<int>> repaints;

    for (auto* child : bar->getChildren())
        repaints.push_back (orvo::test::countRepaints (*child));

    const auto total = [&repaints]
    {
        int sum = 0;

        for (const auto& count : repaints)
            sum += *count;

        return sum;
    };

    // Nothing has changed since the bar was built, so neither the first nor a repeated refresh may
    // repaint a child.
    bar->refresh();
    bar->refresh();
    EXPECT_EQ (total(), 0);

    turnAndCommit (0.9f);
    bar->refresh();
    EXPECT_EQ (*repaints[0], 1) << "UNDO becomes enabled";
    // The sum covers the other buttons as well: REDO stays disabled and A stays lit, so UNDO's
    // repaint is the only one.
    EXPECT_EQ (total(), 1);
}

TEST_F (HistoryBarFixture, LookOfTheButtons)
{
    auto bar = makeBar (4, 190);
    turnAndCommit (0.9f);
    bar->refresh(); // UNDO enabled, REDO disabled, A lit

    // The painting is made here, so the refresh has to come before it or UNDO would still be drawn
    // disabled.
    const orvo::test::PaintedComponent painted (*bar);

    // Backgrounds, away from the texts.
    EXPECT_EQ (painted.pixel (97, 12), ui::C::orange) << "A, lit";
    EXPECT_EQ (painted.pixel (120, 12), ui::C::panel) << "B";
    EXPECT_EQ (painted.pixel (4, 12), ui::C::panel) << "UNDO";

    const auto& recorder = painted.recorder;

    // REDO is the disabled one: its dim colour is drawn at alpha 0x80, about half opacity. A uses
    // the dark colour because it sits on the orange of a lit button.
    for (const auto& [text, colour] : { std::pair { "UNDO", ui::C::text },
                                        std::pair { "REDO", ui::C::textDim.withAlpha ((juce::uint8) 0x80) },
                                        std::pair { "A", ui::C::dark },
                                        std::pair { "B", ui::C::text } })
    {
        const auto* drawn = recorder.find (text);
        ASSERT_NE (drawn, nullptr) << text << " in " << recorder.allTexts().joinIntoString ("|");
        EXPECT_EQ (drawn->colour, colour) << text;
        EXPECT_EQ (drawn->fontHeight, 11.0f) << text;
        EXPECT_TRUE (drawn->bold) << text;
    }

    // The pictures are only checked to exist; their content is not compared with anything.
    EXPECT_TRUE (orvo::test::writePicture (*bar, "QuarnHistoryBar-190.png", 4.0f).existsAsFile());

    bar->setSize (107, 26);
    EXPECT_TRUE (orvo::test::writePicture (*bar, "QuarnHistoryBar-107.png", 4.0f).existsAsFile());

    // Comes last because it resizes the history that the four-slot bar also uses.
    auto twoSlots = makeBar (2, 190);
    EXPECT_TRUE (orvo::test::writePicture (*twoSlots, "QuarnHistoryBar-two-slots.png", 4.0f).existsAsFile());
}
} // namespace
