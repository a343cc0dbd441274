#include "PluginProcessor.h"

namespace orvo
{
// Placeholder until the factory presets land.
int OrvoMasterProcessor::getNumPrograms() { return 1; }
int OrvoMasterProcessor::getCurrentProgram() { return currentProgram; }
void OrvoMasterProcessor::setCurrentProgram (int) {}
const juce::String OrvoMasterProcessor::getProgramName (int) { return {}; }
void OrvoMasterProcessor::changeProgramName (int, const juce::String&) {}
} // namespace orvo
