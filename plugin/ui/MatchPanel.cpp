#include "MatchPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
MatchPanel::MatchPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[7], {}, {})
{
    setName (module::names[7]);
}

MatchPanel::~MatchPanel() = default;

void MatchPanel::refresh() {}

void MatchPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
