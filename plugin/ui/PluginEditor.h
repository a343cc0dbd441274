#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
class OrvoMasterProcessor;

// The plug-in window. For now a resizable 1300 x 800 frame with the
// window's 33 ms refresh timer; the panels come with the window's build.
class OrvoMasterEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit OrvoMasterEditor (OrvoMasterProcessor&);
    ~OrvoMasterEditor() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    OrvoMasterProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoMasterEditor)
};
} // namespace orvo
