#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "../LearnedAnalysis.h"
#include "RepaintWhenChanged.h"
#include "displays/MatchDisplay.h"

#include <array>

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
    // Everything the display's paint reads from the processor; the fitted
    // correction by the version of the gains staged for the Match EQ.
    struct DisplayedState
    {
        bool referenceLearned = false, trackLearned = false;
        std::array<float, 30> referenceLevels {}, trackLevels {};
        int correctionVersion = -1;
        float amount = 0.0f;
        bool on = false;
        double sampleRate = 0.0;

        bool operator== (const DisplayedState& other) const;
    };
    DisplayedState displayedState() const;

    void learnReferencePressed();
    void learnTrackPressed();
    void clearPressed();

    RepaintWhenChanged<DisplayedState> shownOnDisplay;
    LearnedAnalysis learned; // the processor's, as last copied

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchPanel)
};
} // namespace orvo
