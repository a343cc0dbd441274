#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/ClipDisplay.h"

namespace orvo
{
// The soft clipper before the limiter: its curve and clip history, three
// knobs and a readout of how much is clipped now.
class ClipperPanel : public ModulePanel
{
public:
    explicit ClipperPanel (OrvoMasterProcessor& processor);
    ~ClipperPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    ClipDisplay display;
    Knob driveKnob, ceilingKnob, softKnob;
    juce::Rectangle<int> readoutArea;

private:
    juce::String shownReadout { "0.0" }; // text and colour band last painted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipperPanel)
};
} // namespace orvo
