#include "ResonancePanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
ResonancePanel::ResonancePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[8], {}, {})
{
    setName (module::names[8]);
}

ResonancePanel::~ResonancePanel() = default;

void ResonancePanel::refresh() {}

void ResonancePanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
