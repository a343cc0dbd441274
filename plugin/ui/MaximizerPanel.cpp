#include "MaximizerPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
MaximizerPanel::MaximizerPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[6], {}, {})
{
    setName (module::names[6]);
    addAndMakeVisible (history);
}

MaximizerPanel::~MaximizerPanel() = default;

// The editor feeds this panel itself; nothing is pulled here.
void MaximizerPanel::refresh() {}

void MaximizerPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}

void MaximizerPanel::feedTick (float gainReductionDb, float outputPeak, float ceilingDb)
{
    grHold = grHold < gainReductionDb ? gainReductionDb : grHold * 0.9f;
    history.push (outputPeak, gainReductionDb, ceilingDb);
    repaint (getLocalBounds().removeFromBottom (juce::jmin (getHeight(), 200)));
}
} // namespace orvo
