#include "PluginProcessor.h"

namespace orvo
{
// Placeholder until the saved state lands.
void OrvoMasterProcessor::getStateInformation (juce::MemoryBlock&) {}
void OrvoMasterProcessor::setStateInformation (const void*, int) {}
} // namespace orvo
