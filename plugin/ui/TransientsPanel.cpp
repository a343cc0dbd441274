#include "TransientsPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
TransientsPanel::TransientsPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[9], {}, {})
{
    setName (module::names[9]);
}

TransientsPanel::~TransientsPanel() = default;

void TransientsPanel::refresh() {}

void TransientsPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
