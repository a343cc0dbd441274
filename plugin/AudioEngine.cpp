#include "PluginProcessor.h"

namespace orvo
{
// Placeholder engine: passes the audio through.
void OrvoMasterProcessor::prepareToPlay (double rate, int blockSize)
{
    sampleRate = rate;
    maxBlock = juce::jmax (blockSize, 32);
    setLatencySamples (moduleLatencySamples (singleModule.load()));
}

void OrvoMasterProcessor::releaseResources() {}

void OrvoMasterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int ch = 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

int OrvoMasterProcessor::moduleLatencySamples (int) const { return 0; }
} // namespace orvo
