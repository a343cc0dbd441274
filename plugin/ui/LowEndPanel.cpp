#include "LowEndPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
LowEndPanel::LowEndPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[1], {}, {})
{
    setName (module::names[1]);
}

LowEndPanel::~LowEndPanel() = default;

void LowEndPanel::refresh() {}

void LowEndPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
