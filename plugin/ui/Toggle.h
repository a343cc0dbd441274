#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A toggle button that can be bound to one on/off parameter.
class Toggle : public juce::Component
{
public:
    Toggle (const juce::String& text, juce::Colour tick);
    ~Toggle() override;

    void resized() override;
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace orvo
