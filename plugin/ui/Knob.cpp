#include "Knob.h"

namespace orvo
{
Knob::Knob (const juce::String& captionText, juce::Colour fill)
{
    setName (captionText);
    caption.setText (captionText, juce::dontSendNotification);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
}

Knob::~Knob() = default;

void Knob::resized() {}

void Knob::bind (juce::AudioProcessorValueTreeState&, const juce::String&) {}
} // namespace orvo
