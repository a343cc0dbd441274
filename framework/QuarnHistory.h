#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace qv
{
// Placeholder until the history lands.
class QuarnHistory
{
public:
    explicit QuarnHistory (juce::AudioProcessor& p) : processor (p) {}
    juce::AudioProcessor& processor;
};
} // namespace qv
