/*
 * Hands out the learned analysis as one snapshot taken under savedStateLock, so its flags, levels
 * and curves belong together.
 */
#include "PluginProcessor.h"

#include <algorithm>
#include <iterator>

namespace orvo
{
bool OrvoMasterProcessor::tryCopyLearnedAnalysis (LearnedAnalysis& copy) const
{
    // Only tries the lock, so the caller never waits; on failure copy is untouched and its earlier
    // values stay whole.
    const juce::ScopedTryLock lock (savedStateLock);
    if (! lock.isLocked())
        return false;

    copy.assistantTarget = assistantTarget;
    copy.referenceCaptured = referenceCaptured;
    std::copy (std::begin (capturedCurve), std::end (capturedCurve), copy.capturedCurve);
    copy.capturedLufs = capturedLufs;
    copy.referenceLevelsValid = refBandLevelsValid;
    copy.trackLevelsValid = srcBandLevelsValid;
    std::copy (std::begin (refBandLevels), std::end (refBandLevels), copy.referenceLevels);
    std::copy (std::begin (srcBandLevels), std::end (srcBandLevels), copy.trackLevels);
    return true;
}
} // namespace orvo
