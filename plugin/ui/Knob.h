#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// A captioned rotary knob that can be bound, and later re-bound, to any
// parameter of the processor's value tree.
class Knob : public juce::Component
{
public:
    Knob (const juce::String& captionText, juce::Colour colour);
    ~Knob() override;

    // Follows parameterId from now on; an identifier that names no parameter
    // leaves the knob unbound. Never writes to either parameter; a drag still
    // held on the old one ends first.
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    void resized() override;

    juce::Label caption;
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void finishDrag();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace orvo
