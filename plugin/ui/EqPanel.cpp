#include "EqPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
EqPanel::EqPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[0], {}, {})
{
    setName (module::names[0]);
}

EqPanel::~EqPanel() = default;

void EqPanel::refresh() {}

void EqPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
