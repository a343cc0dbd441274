#include "../PluginProcessor.h"

namespace orvo
{
// Placeholder until the equalizer's processing lands.
void OrvoMasterProcessor::prepareEqualizer (double rate) { eqSampleRate = rate; }
void OrvoMasterProcessor::processEqualizer (float*, float*, int) {}
}
