#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A toggle button bound to a parameter; re-binding moves it to another one.
class Toggle : public juce::Component
{
public:
    Toggle (const juce::String& text, juce::Colour tickColour);
    ~Toggle() override;

    // An identifier that names no parameter leaves the toggle unbound.
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void resized() override;

    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace orvo
