#pragma once
#include "ChoiceBox.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
#include "displays/CompDisplay.h"

namespace orvo
{
// The one-band vintage compressor: its curve and gain-reduction history, the
// model box, seven knobs and a readout of how far it turns the signal down.
class VintagePanel : public ModulePanel
{
public:
    explicit VintagePanel (OrvoMasterProcessor& processor);
    ~VintagePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    CompDisplay display;
    ChoiceBox modelBox;
    Knob thresholdKnob, ratioKnob, attackKnob, releaseKnob, makeupKnob, mixKnob, ignoreBelowKnob;
    juce::Rectangle<int> readoutArea;

private:
    std::array<Knob*, 7> knobs();
    RepaintWhenChanged<juce::String> shownReadout { "0.0" }; // the readout as last painted
    // The settings the display was last repainted for; it is built showing the current ones.
    RepaintWhenChanged<PictureCache::Key> shownSettings { display.settings() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VintagePanel)
};
} // namespace orvo
