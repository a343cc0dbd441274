#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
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
    RepaintWhenChanged<juce::String> shownReadout { "0.0" }; // the readout as last painted
    // The settings the display was last repainted for; it is built showing the current ones.
    RepaintWhenChanged<PictureCache::Key> shownSettings { display.settings() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipperPanel)
};
} // namespace orvo
