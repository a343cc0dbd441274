#pragma once
#include "ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo::test
{
// The smallest processor that can own the parameter layout, so the tests see
// the parameters exactly as a host does, without the audio engine.
class LayoutHost final : public juce::AudioProcessor
{
public:
    LayoutHost() = default;

    juce::RangedAudioParameter& parameter (const juce::String& identifier)
    {
        auto* found = apvts.getParameter (identifier);
        jassert (found != nullptr);
        return *found;
    }

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "LayoutHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts { *this, nullptr, "OrvoMasterState", createParameterLayout() };
};
} // namespace orvo::test
