#pragma once
#include "NullProcessor.h"
#include "ParameterLayout.h"

namespace orvo::test
{
// The smallest processor that can own the parameter layout, so the tests see
// the parameters exactly as a host does, without the audio engine.
class LayoutHost final : public NullProcessor
{
public:
    LayoutHost() = default;

    juce::RangedAudioParameter& parameter (const juce::String& identifier)
    {
        auto* found = apvts.getParameter (identifier);
        jassert (found != nullptr);
        return *found;
    }

    const juce::String getName() const override { return "LayoutHost"; }

    juce::AudioProcessorValueTreeState apvts { *this, nullptr, "OrvoMasterState", createParameterLayout() };
};
} // namespace orvo::test
