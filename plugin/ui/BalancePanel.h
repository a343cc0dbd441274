#pragma once
#include "ModulePanel.h"
#include "displays/TonalBalanceDisplay.h"

namespace orvo
{
// The tonal-balance view: the finished master against the assistant's target.
// Every third refresh it analyses the newest output into octave-zone energies
// and smooths them into the display, which fills the panel below its header.
class BalancePanel : public ModulePanel
{
public:
    explicit BalancePanel (OrvoMasterProcessor&);
    ~BalancePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

    TonalBalanceDisplay display;

private:
    void analyseNewestOutput();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BalancePanel)
};
} // namespace orvo
