#pragma once
#include "ChoiceBox.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
#include "Toggle.h"
#include "displays/GainReductionHistory.h"

namespace orvo
{
// The lookahead true-peak limiter: its gain-reduction history above, and in
// the strip its seven controls beside a gain-reduction bar and readout. The
// window's timer feeds the history and the held reduction on every tick,
// whichever panel is shown, so the panel's own refresh has nothing to do.
class MaximizerPanel : public ModulePanel
{
public:
    explicit MaximizerPanel (OrvoMasterProcessor& processor);
    ~MaximizerPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    // One timer tick: the limiter's reduction taken since the last tick (dB,
    // positive), the louder output channel's peak (linear) and the
    // current ceiling (dB). Holds the reduction and advances the history,
    // which repaints itself; the bar and the readout are repainted only when
    // what they show changes.
    void feedTick (float grDb, float outputPeak, float ceilingDb);

    GainReductionHistory history;
    Knob thresholdKnob, ceilingKnob, releaseKnob, linkKnob;
    ChoiceBox characterBox, qualityBox;
    Toggle truePeakToggle;
    // The held reduction the bar and readout show: a larger one at once,
    // otherwise 0.9 of itself per tick.
    float grHold = 0.0f;

private:
    RepaintWhenChanged<int> shownBarFill;             // in whole pixels
    RepaintWhenChanged<juce::String> shownReadout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MaximizerPanel)
};
} // namespace orvo
