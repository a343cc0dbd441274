#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

#include "../../framework/QuarnHistoryBar.h"
#include "../assistant/ReferenceLoadResult.h"
#include "../LearnedAnalysis.h"
#include "ChoiceBox.h"
#include "displays/PictureCache.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "ReferenceStrip.h"
#include "Toggle.h"
#include "displays/LevelMeter.h"
#include "displays/LoudnessPanel.h"
#include "theme/LookAndFeel.h"
#include "theme/Theme.h"

namespace orvo
{
class OrvoMasterProcessor;
class MaximizerPanel;
class TonalBalanceDisplay;

// The plug-in window: header with the status line, the module column on the
// left, the listening row and the module panels in the centre, the meters and
// gain knobs on the right. Everything runs on the message thread; the 33 ms
// timer is the window's only loop.
class OrvoMasterEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int moduleCount = 12;
    static constexpr int panelCount = moduleCount + 1; // the modules, then the tonal balance
    static constexpr int balancePanelIndex = moduleCount;
    // Top-to-bottom order of the module buttons; the module order never moves them.
    static constexpr std::array<int, moduleCount> buttonOrder { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4, 5, 6 };

    explicit OrvoMasterEditor (OrvoMasterProcessor&);
    ~OrvoMasterEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Shows the panel of a module (clamped to 0..11) and makes the processor run it.
    void selectModule (int index);
    // Copies the processor's module order and places the module buttons.
    void layoutChain();
    // Refills the assistant's target box for the current captured reference.
    void refreshTargetBox();
    // "Reference...": the file chooser, or with a reference loaded a menu to
    // load another track or remove it.
    void chooseReference();
    // What the chooser does with the file chosen (an empty file: cancelled).
    void referenceFileChosen (const juce::File& file);

    // Runs the timer's work n times, as n ticks would.
    void runTimerTicksForTest (int n);

    // The message of the assistant's report dialog for its explanation lines.
    static juce::String reportMessage (const juce::StringArray& lines);

    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override;
    // Everything of the window's own drawing that changes only with its size.
    void paintBody (juce::Graphics&);
    void updateLinkLine();
    void updateStreamingMessage();
    void feedMeters();
    void updateListeningRow();
    void updateAssistantControls();
    void setUpListeningRow();
    void setUpReferenceControls();
    void setUpStreamingPreview();
    void openReferenceChooser();
    void referenceMenuChosen (int item);
    void showReferenceLoadResult (const ReferenceLoadResult& result);
    // The status line while a track loads, and the line it gives way to.
    void showLoadingLine (const juce::File& file);
    void endLoadingLine();
    void followProcessorModule();
    // The window wants the keys (undo, redo) rather than leaving them to the host.
    void takeKeyboardFocus();

    // Controls of the full suite that this edition builds, wires and keeps
    // current but never shows: presets, the assistant, the tonal-balance view,
    // the module order, the power switches and dither.
    void buildPresetBox();
    void buildAssistantControls();
    void buildProgressBar();
    void buildPowerToggle (int module);
    void buildMoveButtons();
    void buildTonalBalanceButton();
    void buildDitherControls();
    void buildWhyButton();
    void presetChosen();
    void targetChosen();
    void captureClicked();
    void listenClicked();
    void showReport();
    void toggleBalanceView();
    void moveSelectedModule (int direction);
    TonalBalanceDisplay& balanceDisplay();
    // The processor's learned analysis, copied now unless a host thread holds
    // the state's lock; then the copy of an earlier call.
    const LearnedAnalysis& latestLearned();

public:
    // Members, in construction order (destroyed in reverse). Public so that the
    // window tests can check the layout and the states.
    OrvoMasterProcessor& processorRef;
    theme::LookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 700 };
    int lastAssistantState = 0;
    juce::ComboBox presetBox, targetBox;
    juce::TextButton listenButton { "Listen" }, captureButton { "Capture Ref" };
    bool cachedRefCaptured = false;
    LearnedAnalysis learned;
    juce::Label statusLabel;
    qv::QuarnHistoryBar historyBar;
    juce::Label linkLabel;
    juce::ComboBox streamingBox;
    juce::Label streamingLabel;
    juce::TextButton whyButton { "Why?" };
    int tickCount = 0;
    double progressBarValue = 0.0;
    juce::ProgressBar progressBar { progressBarValue };
    std::array<juce::TextButton, moduleCount> moduleButtons;
    std::array<std::unique_ptr<Toggle>, moduleCount> powerToggles;
    std::array<std::unique_ptr<ModulePanel>, panelCount> panels;
    MaximizerPanel* maximizerPanel = nullptr;
    juce::TextButton moveUpButton { "UP" }, moveDownButton { "DOWN" };
    std::array<int, 10> chainOrder {};
    juce::Rectangle<int> chainArea;
    int selectedModule = 1;
    bool balanceView = false;
    juce::TextButton masterButton { "Master" }, originalButton { "Original" }, referenceListenButton { "Reference" };
    juce::TextButton levelMatchButton { "Level Match" };
    juce::TextButton referenceButton { "Reference..." };
    juce::TextButton tonalBalanceButton { "Tonal Balance" };
    ReferenceStrip referenceStrip;
    std::unique_ptr<juce::FileChooser> chooser;
    // Told by the processor when a reference load ends; registered while the window lives.
    std::function<void (const ReferenceLoadResult&)> referenceLoadEnded;
    juce::String statusBeforeLoading; // the status line to return to when a load fails
    juce::String loadingLine;         // the loading text this window shows, empty when none
    juce::Rectangle<int> listenRow;
    Toggle ditherToggle { "Dither", theme::accent };
    ChoiceBox ditherBitsBox { juce::String() }, ditherShapeBox { juce::String() };
    LevelMeter inputLevelMeter { "IN" }, outputLevelMeter { "OUT" };
    LoudnessPanel loudnessPanel;
    Knob inputKnob { "Input", theme::accent }, outputKnob { "Output", theme::accent };

private:
    PictureCache background { true }; // paintBody's picture at the current size and scale

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoMasterEditor)
};
} // namespace orvo
