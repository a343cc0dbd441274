#include "DynamicsPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
DynamicsPanel::DynamicsPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[2], {}, {})
{
    setName (module::names[2]);
}

DynamicsPanel::~DynamicsPanel() = default;

void DynamicsPanel::refresh() {}

void DynamicsPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
