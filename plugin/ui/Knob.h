#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A captioned rotary control that can be bound to one parameter.
class Knob : public juce::Component
{
public:
    Knob (const juce::String& captionText, juce::Colour fill);
    ~Knob() override;

    void resized() override;
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    juce::Label caption;
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace orvo
