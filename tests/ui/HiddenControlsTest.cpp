#include "WindowHarness.h"

#include "Identifiers.h"
#include "assistant/Presets.h"
#include "ui/BalancePanel.h"

namespace orvo::uitest
{
namespace
{
    // Counts the change messages a combo box sends, synchronous or not.
    struct ChangeCounter : juce::ComboBox::Listener
    {
        explicit ChangeCounter (juce::ComboBox& b) : box (b) { box.addListener (this); }
        ~ChangeCounter() override { box.removeListener (this); }
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        juce::ComboBox& box;
        int count = 0;
    };

    float plain (OrvoMasterProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

    void setPlain (OrvoMasterProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A hidden button is clicked as the framework clicks it: through its
    // message queue, and only while it is enabled.
    void click (juce::Button& button)
    {
        button.triggerClick();
        pumpMessages (20);
    }

    TonalBalanceDisplay& balanceDisplay (OrvoMasterEditor& e) { return static_cast<BalancePanel&> (*e.panels[12]).display; }

    void giveMeasurement (TonalBalanceDisplay& d)
    {
        std::fill (std::begin (d.octaveEnergy), std::end (d.octaveEnergy), 2.0);
        d.active = true;
    }

    // What the assistant's members say, to compare a window's action with the
    // processor's own operation on a twin processor.
    struct AssistantView
    {
        int state, target;
        float progress;
        juce::String status;
        bool timerRunning, meterResetRequested;

        static AssistantView of (OrvoMasterProcessor& p)
        {
            return { p.assistantState, p.assistantTarget, p.assistantProgress, p.assistantStatus, p.isTimerRunning(),
                     p.inputMeter.resetRequested.load() };
        }
        bool operator== (const AssistantView& o) const
        {
            return state == o.state && target == o.target && progress == o.progress && status == o.status
                   && timerRunning == o.timerRunning && meterResetRequested == o.meterResetRequested;
        }
    };

    std::ostream& operator<< (std::ostream& os, const AssistantView& v)
    {
        return os << "state " << v.state << ", target " << v.target << ", timer " << v.timerRunning << ", \""
                  << v.status << "\"";
    }

    // The assistant is where the processor's own operation leaves a twin processor.
    void expectAsStartSourceAnalysisLeavesIt (OrvoMasterProcessor& p, int target)
    {
        OrvoMasterProcessor twin;
        twin.startSourceAnalysis (target);
        EXPECT_EQ (AssistantView::of (p), AssistantView::of (twin)) << "target " << target;
        twin.cancelAssistant();
    }
} // namespace

using HiddenControls = WindowTest;

TEST_F (HiddenControls, PresetListHasEveryCategoryUnderItsHeading)
{
    auto& e = open();
    // Preset indices: 0 Default, 1-10 techno targets, 11-14 fixes, 15-19 where
    // it plays, 20-28 genre. The list shows them by section; an item's ID is
    // its preset index + 1.
    const std::vector<int> expectedIds { 1,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                         2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15 };
    ASSERT_EQ (e.presetBox.getNumItems(), 29);
    for (int i = 0; i < 29; ++i)
    {
        EXPECT_EQ (e.presetBox.getItemId (i), expectedIds[(size_t) i]) << "position " << i;
        EXPECT_EQ (e.presetBox.getItemText (i), getFactoryPresets()[(size_t) expectedIds[(size_t) i] - 1].name);
    }

    juce::StringArray headings;
    for (juce::PopupMenu::MenuItemIterator it (*e.presetBox.getRootMenu()); it.next();)
        if (it.getItem().isSectionHeader)
            headings.add (it.getItem().text);
    EXPECT_EQ (headings.joinIntoString ("|"), "WHERE IT PLAYS|GENRE|TECHNO TARGETS|FIXES");
    EXPECT_EQ (e.presetBox.getSelectedId(), 1);
}

TEST_F (HiddenControls, PresetBoxFollowsTheHostAndLoadsWhatTheUserPicks)
{
    auto& e = open();
    ChangeCounter changes (e.presetBox);

    // A program chosen by the host shows at the next tick, without a second load.
    processor.setCurrentProgram (11); // "Kick Punch Only": punch 40 %
    ASSERT_FLOAT_EQ (plain (processor, "le_punch"), 40.0f);
    setPlain (processor, "le_punch", 5.0f);
    e.runTimerTicksForTest (1);
    pumpMessages (60);
    EXPECT_EQ (e.presetBox.getSelectedId(), 12);
    EXPECT_EQ (changes.count, 0);
    EXPECT_FLOAT_EQ (plain (processor, "le_punch"), 5.0f);

    // Picking another preset in the box loads it; picking the current one does nothing.
    e.presetBox.setSelectedId (2, juce::sendNotificationSync); // the first techno target
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (plain (processor, "le_punch"), getTechnoProfiles()[0].lePunch);
    setPlain (processor, "le_punch", 5.0f);
    e.presetBox.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, "le_punch"), 5.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    // The host's program, picked before the box showed it, is not loaded again.
    processor.setCurrentProgram (3);
    setPlain (processor, "le_punch", 5.0f);
    e.presetBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, "le_punch"), 5.0f);
}

TEST_F (HiddenControls, TargetBoxFollowsTheCapturedReference)
{
    auto& e = open();
    ASSERT_EQ (e.targetBox.getNumItems(), 11);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (e.targetBox.getItemText (i), processor.getTargetName (i));
        EXPECT_TRUE (e.targetBox.isItemEnabled (i + 1));
    }
    EXPECT_EQ (e.targetBox.getItemText (10), "Captured reference (none yet)");
    EXPECT_FALSE (e.targetBox.isItemEnabled (11));
    EXPECT_EQ (e.targetBox.getSelectedId(), 1);

    // A capture (or a loaded reference) makes item 11 selectable within a tick.
    processor.referenceCaptured = true;
    processor.capturedLufs = -8.4f;
    processor.assistantTarget = 10;
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.targetBox.getItemText (10), "Captured reference  -8.4 LUFS");
    EXPECT_TRUE (e.targetBox.isItemEnabled (11));
    EXPECT_EQ (e.targetBox.getSelectedId(), 11);
    EXPECT_TRUE (e.cachedRefCaptured);
    // The tonal-balance target is taken from the box before the box is
    // refilled, so it follows one tick later.
    e.runTimerTicksForTest (1);
    EXPECT_EQ (balanceDisplay (e).targetIndex, 10);
    EXPECT_EQ (balanceDisplay (e).targetName, "Captured reference");
}

TEST_F (HiddenControls, RefillingTheTargetBoxRunsNoHandlerLater)
{
    // A reference arrives: the next tick refills the target box. No change
    // message may follow, or its handler would rewrite the status line and
    // drop the tonal-balance measurement a tick later.
    auto& e = open();
    ChangeCounter changes (e.targetBox);
    giveMeasurement (balanceDisplay (e));
    e.statusLabel.setText ("Reference loaded: Track.", juce::dontSendNotification);

    processor.referenceCaptured = true;
    e.runTimerTicksForTest (1);
    ASSERT_TRUE (e.cachedRefCaptured) << "the tick refilled the box";
    pumpMessages (150);

    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (e.statusLabel.getText(), "Reference loaded: Track.");
    EXPECT_TRUE (balanceDisplay (e).active);
    EXPECT_EQ (balanceDisplay (e).octaveEnergy[4], 2.0);
}

TEST_F (HiddenControls, ChoosingATargetExplainsItAndClearsTheMeasurement)
{
    auto& e = open();
    const auto& profile = getTechnoProfiles()[2];

    giveMeasurement (balanceDisplay (e));
    e.targetBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (e.statusLabel.getText(), profile.bpmText + "  |  " + profile.description);
    EXPECT_FALSE (balanceDisplay (e).active);
    EXPECT_EQ (balanceDisplay (e).octaveEnergy[4], 0.0);
    EXPECT_EQ (processor.assistantTarget, 0) << "the choice waits for Listen";

    e.targetBox.setSelectedId (11, juce::sendNotificationSync);
    EXPECT_EQ (e.statusLabel.getText(), "Play a finished commercial techno track through the plugin and press Capture Ref first.");
    processor.referenceCaptured = true;
    e.targetBox.setSelectedId (1, juce::sendNotificationSync);
    e.targetBox.setSelectedId (11, juce::sendNotificationSync);
    EXPECT_EQ (e.statusLabel.getText(), "Matches the loudness and tonal balance of the reference track you captured.");

    // While the assistant works the status line stays its own; the measurement still goes.
    processor.assistantState = 2;
    e.statusLabel.setText ("Listening.", juce::dontSendNotification);
    giveMeasurement (balanceDisplay (e));
    e.targetBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (e.statusLabel.getText(), "Listening.");
    EXPECT_FALSE (balanceDisplay (e).active);
}

TEST_F (HiddenControls, ListenAndCaptureRunThePhasesThroughTheProcessor)
{
    auto& e = open();
    e.runTimerTicksForTest (1);

    // Listen with a profile starts listening exactly as the processor's own
    // operation does.
    e.targetBox.setSelectedId (4, juce::dontSendNotification);
    click (e.listenButton);
    expectAsStartSourceAnalysisLeavesIt (processor, 3);
    EXPECT_EQ (processor.assistantState, 2);
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.listenButton.getButtonText(), "Cancel");
    EXPECT_FALSE (e.targetBox.isEnabled());
    click (e.listenButton);
    EXPECT_EQ (processor.assistantState, 0);
    EXPECT_EQ (processor.assistantStatus, "Assistant cancelled.");
    EXPECT_FALSE (processor.isTimerRunning());

    // The captured-reference target without a capture: the target is stored,
    // the status says why, the assistant stays idle.
    processor.inputMeter.resetRequested = false;
    e.runTimerTicksForTest (1);
    e.targetBox.setSelectedId (11, juce::dontSendNotification);
    click (e.listenButton);
    expectAsStartSourceAnalysisLeavesIt (processor, 10);
    EXPECT_EQ (processor.assistantTarget, 10);
    EXPECT_EQ (processor.assistantState, 0);
    EXPECT_FALSE (processor.isTimerRunning());

    // Capture Ref starts the capture and cancels it; Listen is disabled meanwhile.
    click (e.captureButton);
    EXPECT_EQ (processor.assistantState, 1);
    EXPECT_TRUE (processor.isTimerRunning());
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.captureButton.getButtonText(), "Cancel");
    EXPECT_FALSE (e.listenButton.isEnabled());
    click (e.listenButton);
    EXPECT_EQ (processor.assistantState, 1) << "a disabled button does nothing";
    click (e.captureButton);
    EXPECT_EQ (processor.assistantState, 0);
    EXPECT_EQ (processor.assistantStatus, "Assistant cancelled.");
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.captureButton.getButtonText(), "Capture Ref");
    EXPECT_TRUE (e.listenButton.isEnabled());
}

TEST_F (HiddenControls, ProgressBarAndReport)
{
    auto& e = open();
    processor.assistantState = 2;
    processor.assistantProgress = 0.4f;
    e.runTimerTicksForTest (1);
    EXPECT_DOUBLE_EQ (e.progressBarValue, 0.4f);
    EXPECT_EQ (e.progressBar.findColour (juce::ProgressBar::foregroundColourId), theme::accent);
    EXPECT_EQ (e.progressBar.findColour (juce::ProgressBar::backgroundColourId), theme::panelHi);
    processor.assistantState = 0;

    const juce::String closing ("Every move is a normal setting: change any of them by ear.");
    EXPECT_EQ (OrvoMasterEditor::reportMessage ({ "Bass: lowered 1.2 dB.", "Air: raised 0.5 dB." }),
               "- Bass: lowered 1.2 dB.\n- Air: raised 0.5 dB.\n\n" + closing);
    EXPECT_EQ (OrvoMasterEditor::reportMessage ({}), "- \n\n" + closing);

    // "Why?" opens the report as a dialog of the window.
    click (e.whyButton);
    juce::AlertWindow* dialog = nullptr;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            dialog = w;
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "What the assistant did");
    dialog->exitModalState (0);
    pumpMessages (50);
}

TEST_F (HiddenControls, TonalBalanceViewIsMeasuredOnlyWhileShown)
{
    processor.singleModule = 8;
    auto& e = open();
    auto& display = balanceDisplay (e);
    e.runTimerTicksForTest (6);
    EXPECT_EQ (display.refreshCount, 0) << "a hidden view is not fed";

    click (e.tonalBalanceButton);
    EXPECT_TRUE (e.balanceView);
    EXPECT_TRUE (e.panels[12]->isVisible());
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (e.panels[(size_t) i]->isVisible()) << i;
    EXPECT_TRUE (e.tonalBalanceButton.getToggleState());
    // (The window's own timer may tick while messages are pumped.)
    const int shownAt = display.refreshCount;
    e.runTimerTicksForTest (6);
    EXPECT_EQ (display.refreshCount, shownAt + 6);

    click (e.tonalBalanceButton);
    EXPECT_FALSE (e.balanceView);
    EXPECT_FALSE (e.panels[12]->isVisible());
    EXPECT_TRUE (e.panels[8]->isVisible());
    EXPECT_FALSE (e.tonalBalanceButton.getToggleState());
    const int hiddenAt = display.refreshCount;
    e.runTimerTicksForTest (3);
    pumpMessages (100);
    EXPECT_EQ (display.refreshCount, hiddenAt);
}

TEST_F (HiddenControls, MoveButtonsChangeTheModuleOrder)
{
    processor.singleModule = 8; // Resonance, slot 2 of 0 7 8 1 9 2 11 10 3 4
    auto& e = open();
    click (e.moveDownButton);
    const std::array<int32_t, 10> down { 0, 7, 1, 8, 9, 2, 11, 10, 3, 4 };
    EXPECT_EQ (processor.getModuleOrder(), down);
    EXPECT_EQ (e.chainOrder, down);
    click (e.moveUpButton);
    click (e.moveUpButton);
    const std::array<int32_t, 10> up { 0, 8, 7, 1, 9, 2, 11, 10, 3, 4 };
    EXPECT_EQ (processor.getModuleOrder(), up);

    // The Clipper is not in the order: both buttons are off and do nothing.
    e.selectModule (5);
    click (e.moveUpButton);
    click (e.moveDownButton);
    EXPECT_EQ (processor.getModuleOrder(), up);
    EXPECT_EQ (e.moveUpButton.getName(), "^");
    EXPECT_EQ (e.moveDownButton.getButtonText(), "DOWN");
}

TEST_F (HiddenControls, PowerSwitchesAndDitherAreBound)
{
    auto& e = open();
    for (int i = 0; i < 12; ++i)
    {
        auto& toggle = e.powerToggles[(size_t) i]->button;
        EXPECT_EQ (toggle.findColour (juce::ToggleButton::tickColourId), theme::moduleColours[(size_t) i]);
        EXPECT_TRUE (toggle.getButtonText().isEmpty());
        const bool wasOn = plain (processor, powerParam (i)) > 0.5f;
        EXPECT_EQ (toggle.getToggleState(), wasOn) << module::names[(size_t) i];
        toggle.setToggleState (! wasOn, juce::sendNotificationSync);
        EXPECT_EQ (plain (processor, powerParam (i)) > 0.5f, ! wasOn) << module::names[(size_t) i];
    }
    setPlain (processor, "tape_on", 0.0f);
    EXPECT_FALSE (e.powerToggles[10]->button.getToggleState()) << "the host moves the hidden switch";

    e.ditherToggle.button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, id::ditherOn), 1.0f);
    e.ditherBitsBox.combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (processor, id::ditherBits), 2.0f);
    setPlain (processor, id::ditherShape, 1.0f);
    EXPECT_EQ (e.ditherShapeBox.combo.getSelectedId(), 2);
    EXPECT_EQ (e.ditherShapeBox.combo.getText(), "Noise shaped");
    EXPECT_TRUE (e.ditherShapeBox.caption.getTooltip().startsWith ("Noise shaped moves"));

    // None of it ever shows.
    e.runTimerTicksForTest (31);
    for (juce::Component* c : { (juce::Component*) &e.ditherToggle, (juce::Component*) &e.ditherBitsBox,
                                (juce::Component*) &e.ditherShapeBox, (juce::Component*) &e.presetBox,
                                (juce::Component*) &e.targetBox, (juce::Component*) &e.tonalBalanceButton })
        EXPECT_FALSE (c->isVisible());
    for (auto& toggle : e.powerToggles)
        EXPECT_FALSE (toggle->isVisible());
}
} // namespace orvo::uitest
