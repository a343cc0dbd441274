#include "../PluginProcessor.h"

namespace orvo
{
// Placeholder until the assistant lands.
void OrvoMasterProcessor::timerCallback() { stopTimer(); }
}
