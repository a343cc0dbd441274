#include "ParameterLayout.h"

namespace orvo
{
// Placeholder until the full layout lands.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "match_smooth", 2 }, "Match Smooth",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
    return layout;
}
} // namespace orvo
