#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
