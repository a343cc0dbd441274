#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/MatchDisplay.h"

namespace orvo
{
// The Match EQ: where it learns a reference and the user's track by
// listening (the processor's assistant runs the phases; the buttons start and
// cancel them), with the amount and smoothing of the fitted correction.
class MatchPanel : public ModulePanel
{
public:
    explicit MatchPanel (OrvoMasterProcessor& processor);
    ~MatchPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    MatchDisplay display;
    juce::TextButton learnReferenceButton, learnTrackButton, clearButton;
    Knob amountKnob, smoothingKnob;
    // Where the instructions go in the strip; empty before the first layout.
    juce::Rectangle<int> textArea;

private:
    void learnReferencePressed();
    void learnTrackPressed();
    void clearPressed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchPanel)
};
} // namespace orvo
