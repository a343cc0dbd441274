#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/LowEndDisplay.h"

namespace orvo
{
// Kick and bass below the crossover: the low-end display with its kick, sub
// and mono analysis of the output, the module's five knobs and a short guide.
class LowEndPanel : public ModulePanel
{
public:
    explicit LowEndPanel (OrvoMasterProcessor& processor);
    ~LowEndPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    LowEndDisplay display;
    Knob crossoverKnob, punchKnob, sustainKnob, subKnob, harmonicsKnob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowEndPanel)
};
} // namespace orvo
