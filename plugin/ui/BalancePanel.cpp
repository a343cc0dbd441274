#include "BalancePanel.h"
#include "theme/Theme.h"

namespace orvo
{
BalancePanel::BalancePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::accent, {}, {}), display (p)
{
    setName ("Tonal Balance");
    addAndMakeVisible (display);
}

BalancePanel::~BalancePanel() = default;

void BalancePanel::refresh() {}

void BalancePanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int>)
{
    display.setBounds (controls);
}
} // namespace orvo
