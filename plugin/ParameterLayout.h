#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// The 177 host parameters in index order, flat (no groups). Each call builds
// a fresh set; the processor's parameter tree takes it over.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
