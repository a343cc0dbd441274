#include "ModulePanel.h"
#include "theme/Theme.h"

namespace orvo
{
ModulePanel::ModulePanel (OrvoMasterProcessor& processorToUse, juce::Colour panelColour, juce::String descriptionText)
    : processor (processorToUse), colour (panelColour), description (std::move (descriptionText))
{
}

ModulePanel::~ModulePanel() = default;

// Until the panel's own controls exist it shows the module's name.
void ModulePanel::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (theme::font (16.0f, true));
    g.drawText (getName(), getLocalBounds().reduced (12), juce::Justification::topLeft, true);
}

void ModulePanel::resized()
{
    layout (getLocalBounds(), {});
}
} // namespace orvo
