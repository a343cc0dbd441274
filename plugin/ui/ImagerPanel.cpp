#include "ImagerPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
ImagerPanel::ImagerPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[4], {}, {})
{
    setName (module::names[4]);
}

ImagerPanel::~ImagerPanel() = default;

void ImagerPanel::refresh() {}

void ImagerPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
