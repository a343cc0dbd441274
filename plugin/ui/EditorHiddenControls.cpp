// The window's controls of the full suite that this edition keeps hidden:
// the preset list, the assistant's target box, buttons, progress bar and
// report, the tonal-balance button, the module-order buttons, the power
// switches and the dither controls. Each is built, wired and kept current
// (the timer does that part), so showing it is all it takes to use it.
#include "PluginEditor.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "../assistant/AssistantPhase.h"
#include "../assistant/Presets.h"
#include "BalancePanel.h"

namespace orvo
{
namespace
{
    using assistant::waitsForUser;

    // Also the index of the captured reference, which follows the last profile in the target list.
    int profileCount() { return (int) getTechnoProfiles().size(); }
} // namespace

// Item IDs are preset index + 1, because a combo box uses ID 0 for "nothing selected". The index
// is the one in the full list, not the place under a heading, so preset 7 has ID 8 in whichever
// category it appears. presetChosen() relies on this.
void OrvoMasterEditor::buildPresetBox()
{
    // Filling the box must not look like a choice: no change message.
    presetBox.clear (juce::dontSendNotification);
    const auto& presets = getFactoryPresets();
    presetBox.addItem (presets.front().name, 1);
    // The strings have to match the presets' category text exactly; a preset with another category
    // gets no item. The first preset is already listed above the headings, so the inner loop
    // starts at 1.
    for (const juce::String category : { "Where it plays", "Genre", "Techno targets", "Fixes" })
    {
        presetBox.addSectionHeading (category.toUpperCase());
        for (size_t i = 1; i < presets.size(); ++i)
            if (presets[i].category == category)
                presetBox.addItem (presets[i].name, (int) i + 1);
    }
    presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
    presetBox.onChange = [this] { presetChosen(); };
    addChildComponent (presetBox);
}

void OrvoMasterEditor::buildAssistantControls()
{
    // Filled before the handler is attached; the list is built from the analysis as it stands now.
    refreshTargetBox();
    targetBox.onChange = [this] { targetChosen(); };
    addChildComponent (targetBox);

    captureButton.setTooltip ("Play a finished commercial techno track through the plugin, "
                              "then press to learn its loudness and tonal balance.");
    captureButton.onClick = [this] { captureClicked(); };
    addChildComponent (captureButton);

    listenButton.getProperties().set ("accent", true);
    listenButton.onClick = [this] { listenClicked(); };
    addChildComponent (listenButton);

    // The preset box is hidden here too, although buildPresetBox() added it.
    for (juce::Component* c : { (juce::Component*) &presetBox, (juce::Component*) &targetBox,
                                (juce::Component*) &captureButton, (juce::Component*) &listenButton })
        c->setVisible (false);
}

void OrvoMasterEditor::buildProgressBar()
{
    progressBar.setColour (juce::ProgressBar::foregroundColourId, theme::accent);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, theme::panelHi);
    progressBar.setPercentageDisplay (false);
    addChildComponent (progressBar);
    progressBar.setVisible (false);
}

// The module number picks the slot, the colour and the power parameter alike, so it has to be
// valid for all three. A toggle already in the slot is destroyed and replaced.
void OrvoMasterEditor::buildPowerToggle (int module)
{
    auto& toggle = powerToggles[(size_t) module];
    toggle = std::make_unique<Toggle> (juce::String(), theme::moduleColours[(size_t) module]);
    toggle->bind (processorRef.apvts, powerParam (module));
    addChildComponent (*toggle);
    toggle->setVisible (false);
}

void OrvoMasterEditor::buildMoveButtons()
{
    moveUpButton.setName ("^");
    moveDownButton.setName ("v");
    moveUpButton.setTooltip ("Move the selected module one place earlier in the chain. "
                             "The clipper and the limiter always stay last.");
    moveDownButton.setTooltip ("Move the selected module one place later in the chain. "
                               "The clipper and the limiter always stay last.");
    moveUpButton.onClick = [this] { moveSelectedModule (-1); };
    moveDownButton.onClick = [this] { moveSelectedModule (+1); };
    addChildComponent (moveUpButton);
    addChildComponent (moveDownButton);
    moveUpButton.setVisible (false);
    moveDownButton.setVisible (false);
}

void OrvoMasterEditor::buildTonalBalanceButton()
{
    tonalBalanceButton.setTooltip ("Shows where your master's tone sits against the chosen target, band by band.");
    tonalBalanceButton.onClick = [this] { toggleBalanceView(); };
    addChildComponent (tonalBalanceButton);
    tonalBalanceButton.setVisible (false);
}

void OrvoMasterEditor::buildDitherControls()
{
    ditherToggle.bind (processorRef.apvts, id::ditherOn);
    ditherToggle.button.setTooltip ("Switch on for the final export only, and export at the bit depth chosen here. "
                                    "It replaces rounding distortion with a steady, very quiet hiss.");
    ditherBitsBox.bind (processorRef.apvts, id::ditherBits);
    ditherShapeBox.bind (processorRef.apvts, id::ditherShape);
    const juce::String shapeTip ("Noise shaped moves most of the dither hiss up to the top of the spectrum, "
                                 "where the ear is least sensitive.");
    // The tip goes on both children because a tooltip is looked up from the component under the
    // mouse, and the ChoiceBox around them has none of its own.
    ditherShapeBox.combo.setTooltip (shapeTip);
    ditherShapeBox.caption.setTooltip (shapeTip);
    for (juce::Component* c : { (juce::Component*) &ditherToggle, (juce::Component*) &ditherBitsBox,
                                (juce::Component*) &ditherShapeBox })
    {
        addChildComponent (*c);
        c->setVisible (false);
    }
}

void OrvoMasterEditor::buildWhyButton()
{
    whyButton.setTooltip ("What the assistant changed, and why");
    whyButton.onClick = [this] { showReport(); };
    addChildComponent (whyButton);
}

//==============================================================================
void OrvoMasterEditor::refreshTargetBox()
{
    // No change message: it would reach targetChosen a tick later and
    // overwrite the status line and the tonal-balance measurement.
    targetBox.clear (juce::dontSendNotification);
    // One reference serves the whole rebuild, so the names, the enabled state and the cached flag
    // come from the same copy of the analysis.
    const auto& analysis = latestLearned();
    const int count = profileCount();
    // The upper bound is inclusive: with 5 profiles, indices 0 to 4 are the profiles with IDs 1 to
    // 5, and index 5 is the captured reference with ID 6.
    for (int i = 0; i <= count; ++i)
        targetBox.addItem (OrvoMasterProcessor::targetName (i, analysis.referenceCaptured, analysis.capturedLufs), i + 1);
    // Clearing the box dropped the old items, so the reference entry is enabled or disabled afresh
    // on each rebuild. It can be chosen only once a reference was captured.
    targetBox.setItemEnabled (count + 1, analysis.referenceCaptured);
    targetBox.setSelectedId (analysis.assistantTarget + 1, juce::dontSendNotification);
    // Records which state the list was built for, so that a later change of the flag can be
    // noticed.
    cachedRefCaptured = analysis.referenceCaptured;
}

void OrvoMasterEditor::presetChosen()
{
    const int id = presetBox.getSelectedId();
    // ID 0 means that nothing is selected. Choosing the program that is already current does not
    // set it again.
    if (id < 1 || id - 1 == processorRef.getCurrentProgram())
        return;
    processorRef.setCurrentProgram (id - 1);
}

void OrvoMasterEditor::targetChosen()
{
    // The status line is left alone while the assistant is busy; the measurement below is cleared
    // in either case.
    if (waitsForUser (processorRef.assistantState))
    {
        const int t = targetBox.getSelectedId() - 1;
        juce::String text;
        if (t >= 0 && t < profileCount())
        {
            const auto& profile = getTechnoProfiles()[(size_t) t];
            text = profile.bpmText + "  |  " + profile.description;
        }
        else if (latestLearned().referenceCaptured)
            text = "Matches the loudness and tonal balance of the reference track you captured.";
        else
            text = "Play a finished commercial techno track through the plugin and press Capture Ref first.";
        statusLabel.setText (text, juce::dontSendNotification);
    }
    // The measurement was taken against the previous target.
    balanceDisplay().clearMeasurement();
}

// One button both starts and stops: while the assistant is busy, a press cancels its run instead
// of starting a capture.
void OrvoMasterEditor::captureClicked()
{
    if (waitsForUser (processorRef.assistantState))
        processorRef.startReferenceCapture();
    else
        processorRef.cancelAssistant();
}

// A press during a run only cancels it; a new analysis takes another press.
void OrvoMasterEditor::listenClicked()
{
    if (! waitsForUser (processorRef.assistantState))
    {
        processorRef.cancelAssistant();
        return;
    }
    const int id = targetBox.getSelectedId();
    // With nothing selected the first profile is used. The upper limit is the profile count
    // itself, not one less, since that index is the reference: with 5 profiles, ID 6 gives target
    // 5.
    processorRef.startSourceAnalysis (id < 1 ? 0 : juce::jmin (id - 1, profileCount()));
}

juce::String OrvoMasterEditor::reportMessage (const juce::StringArray& lines)
{
    // Joining puts the separator only between lines, so the first dash is added by hand.
    return "- " + lines.joinIntoString ("\n- ") + "\n\nEvery move is a normal setting: change any of them by ear.";
}

void OrvoMasterEditor::showReport()
{
    // The box opens asynchronously, so this returns at once and the message thread keeps running
    // while the report is open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "What the assistant did",
                                            reportMessage (processorRef.reportLines), "OK", this);
}

// Opening the view leaves selectedModule as it was, so the second press can go back to that module
// through selectModule().
void OrvoMasterEditor::toggleBalanceView()
{
    if (balanceView)
    {
        selectModule (selectedModule);
        return;
    }
    balanceView = true;
    for (int i = 0; i < moduleCount; ++i)
        panels[(size_t) i]->setVisible (false);
    panels[balancePanelIndex]->setVisible (true);
    tonalBalanceButton.setToggleState (true, juce::dontSendNotification);
    repaint();
}

void OrvoMasterEditor::moveSelectedModule (int direction)
{
    // The processor's order is changed first, so that the chain is laid out and painted after the
    // move. A direction of -1 is one place earlier, +1 one later.
    processorRef.moveModule (selectedModule, direction);
    layoutChain();
    repaint();
}

TonalBalanceDisplay& OrvoMasterEditor::balanceDisplay()
{
    // The cast is unchecked: this slot has to hold a BalancePanel already when a target is chosen,
    // because targetChosen() comes through here.
    return static_cast<BalancePanel&> (*panels[balancePanelIndex]).display;
}

// Returns the editor's own copy, refreshed on each call. The result of the copy attempt is not
// looked at, so callers get whatever `learned` holds afterwards. The reference stays bound to that
// member, so a later call can change what an earlier caller still reads.
const LearnedAnalysis& OrvoMasterEditor::latestLearned()
{
    processorRef.tryCopyLearnedAnalysis (learned);
    return learned;
}
} // namespace orvo
