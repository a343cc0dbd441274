#include "Toggle.h"

namespace orvo
{
Toggle::Toggle (const juce::String& text, juce::Colour tick)
{
    setName (text);
    button.setButtonText (text);
    button.setColour (juce::ToggleButton::tickColourId, tick);
}

Toggle::~Toggle() = default;

void Toggle::resized() {}

void Toggle::bind (juce::AudioProcessorValueTreeState&, const juce::String&) {}
} // namespace orvo
