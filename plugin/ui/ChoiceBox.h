#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A captioned combo box listing a choice parameter's choices (item ID =
// choice index + 1) and bound to it.
class ChoiceBox : public juce::Component
{
public:
    explicit ChoiceBox (const juce::String& captionText);
    ~ChoiceBox() override;

    // Replaces the items with the parameter's choices and follows it. An
    // identifier that names no parameter leaves the box empty and unbound.
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void resized() override;

    juce::Label caption;
    juce::ComboBox combo;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBox)
};
} // namespace orvo
