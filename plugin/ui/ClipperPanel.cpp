#include "ClipperPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
ClipperPanel::ClipperPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[5], {})
{
    setName (module::names[5]);
}

ClipperPanel::~ClipperPanel() = default;

void ClipperPanel::refresh() {}

void ClipperPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
