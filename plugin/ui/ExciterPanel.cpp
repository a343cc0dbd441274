#include "ExciterPanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
ExciterPanel::ExciterPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[3], {}, {})
{
    setName (module::names[3]);
}

ExciterPanel::~ExciterPanel() = default;

void ExciterPanel::refresh() {}

void ExciterPanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
