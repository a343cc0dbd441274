#include "PluginProcessor.h"

namespace orvo
{
// Placeholder until the match fit and the reference reload land.
void OrvoMasterProcessor::handleAsyncUpdate()
{
    setLatencySamples (moduleLatencySamples (singleModule.load()));
}
} // namespace orvo
