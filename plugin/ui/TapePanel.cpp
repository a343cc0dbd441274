#include "TapePanel.h"
#include "theme/Theme.h"
#include "../Identifiers.h"

namespace orvo
{
TapePanel::TapePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[10], {})
{
    setName (module::names[10]);
}

TapePanel::~TapePanel() = default;

void TapePanel::refresh() {}

void TapePanel::layout (juce::Rectangle<int>, juce::Rectangle<int>) {}
} // namespace orvo
