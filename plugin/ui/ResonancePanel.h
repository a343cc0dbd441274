#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
#include "displays/ResonanceDisplay.h"

namespace orvo
{
// The resonance tamer: its display, six knobs, the switch that plays only
// what the tamer removes, and a readout of the strongest cut right now.
class ResonancePanel : public ModulePanel
{
public:
    explicit ResonancePanel (OrvoMasterProcessor& processor);
    ~ResonancePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    // The largest held cut in dB, 0 when nothing is cut.
    float strongestCut() const;

    ResonanceDisplay display;
    Knob amountKnob, sensitivityKnob, focusKnob, speedKnob, fromKnob, toKnob;
    juce::TextButton hearRemovedButton;
    juce::Rectangle<int> noteArea; // under the switch: the strongest-cut readout

    // The strongest-cut readout's text, and where it sits in the panel.
    static juce::String readoutText (float strongest);
    juce::Rectangle<int> readoutArea() const;

    // The note under the readout, which states the delay the module adds at
    // the current rate, and where it sits.
    juce::String delayNote() const;
    juce::Rectangle<int> noteTextArea() const;

private:
    std::array<Knob*, 6> knobs();

    RepaintWhenChanged<juce::String> shownReadout; // text and colour last painted
    RepaintWhenChanged<juce::String> shownNote;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResonancePanel)
};
} // namespace orvo
