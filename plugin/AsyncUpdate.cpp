#include "PluginProcessor.h"

namespace orvo
{
// After a restore or a change of "match_smooth": refit the Match EQ and report the latency.
void OrvoMasterProcessor::handleAsyncUpdate()
{
    updateMatchCurve();
    reportLatency();
}
} // namespace orvo
