#include "ChoiceBox.h"

namespace orvo
{
ChoiceBox::ChoiceBox (const juce::String& captionText)
{
    caption.setText (captionText, juce::dontSendNotification);
}

ChoiceBox::~ChoiceBox() = default;

void ChoiceBox::resized() {}

void ChoiceBox::bind (juce::AudioProcessorValueTreeState&, const juce::String&) {}
} // namespace orvo
