/*
 * Couples a toggle button to one audio parameter at a time through a JUCE attachment.
 */
#include "Toggle.h"

namespace orvo
{
Toggle::Toggle (const juce::String& text, juce::Colour tickColour)
{
    button.setButtonText (text);
    button.setColour (juce::ToggleButton::tickColourId, tickColour);
    addAndMakeVisible (button);
}

Toggle::~Toggle()
{
    attachment.reset();
}

void Toggle::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    // The old link goes first, so the button never follows two parameters at once.
    attachment.reset();
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, button);
}

void Toggle::resized()
{
    button.setBounds (getLocalBounds());
}
} // namespace orvo
