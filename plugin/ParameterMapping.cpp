#include "PluginProcessor.h"

namespace orvo
{
void OrvoMasterProcessor::updateDspParameters() {}
}
