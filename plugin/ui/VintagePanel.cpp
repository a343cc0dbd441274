#include "VintagePanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
VintagePanel::VintagePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[11], {})
{
    setName (module::names[11]);
}

VintagePanel::~VintagePanel() = default;

void VintagePanel::refresh() {}

void VintagePanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
