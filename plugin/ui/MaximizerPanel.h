#pragma once
#include "ModulePanel.h"
#include "displays/GainReductionHistory.h"

namespace orvo
{
// Panel of the Maximizer. Its history and held gain reduction are fed by the
// editor's timer on every tick, whichever panel is shown, so the history is
// complete when the panel is opened.
class MaximizerPanel : public ModulePanel
{
public:
    explicit MaximizerPanel (OrvoMasterProcessor&);
    ~MaximizerPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

    // One timer tick: the limiter's gain reduction since the last tick (dB,
    // positive), the larger output peak (linear) and the current ceiling (dB).
    void feedTick (float gainReductionDb, float outputPeak, float ceilingDb);

    GainReductionHistory history;
    float grHold = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MaximizerPanel)
};
} // namespace orvo
