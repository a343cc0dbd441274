#include "../PluginProcessor.h"

namespace orvo
{
// Placeholder until the imager's processing lands.
void OrvoMasterProcessor::prepareImager (double rate) { imager.sampleRate = rate; }
void OrvoMasterProcessor::processImager (float*, float*, int) {}
}
