#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A captioned combo box that can be bound to one choice parameter.
class ChoiceBox : public juce::Component
{
public:
    explicit ChoiceBox (const juce::String& captionText = {});
    ~ChoiceBox() override;

    void resized() override;
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    juce::Label caption;
    juce::ComboBox combo;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBox)
};
} // namespace orvo
