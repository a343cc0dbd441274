#include "PluginProcessor.h"

#include <algorithm>
#include <iterator>

namespace orvo
{
// After a restore or a change of "match_smooth": drop the reference load the
// restore superseded, refit the Match EQ, report the latency, and load the
// reference file a restore named. The restored analysis wins over the file's
// own; a state without one takes the file's.
void OrvoMasterProcessor::handleAsyncUpdate()
{
    dropLoadStartedBeforeRestore();
    updateMatchCurve();
    reportLatency();

    juce::String path;
    {
        const juce::ScopedLock lock (savedStateLock);
        if (pendingReferencePath != referencePath)
            path = pendingReferencePath;
        // Examined once: left pending, a removed reference would come back at
        // the next update.
        pendingReferencePath.clear();
    }

    // A path that is gone, relative, or no regular file is dropped silently.
    const auto file = juce::File::createFileWithoutCheckingPath (path);
    if (path.isEmpty() || ! isOpenableReferenceFile (file))
        return;

    bool hadCapture = false, hadLevels = false;
    float savedCurve[10] {};
    float savedLufs = 0.0f;
    float savedLevels[30] {};
    {
        const juce::ScopedLock lock (savedStateLock);
        hadCapture = referenceCaptured;
        hadLevels = refBandLevelsValid;
        std::copy (std::begin (capturedCurve), std::end (capturedCurve), savedCurve);
        savedLufs = capturedLufs;
        std::copy (std::begin (refBandLevels), std::end (refBandLevels), savedLevels);
    }

    if (loadReferenceFile (file).isNotEmpty())
        return; // a failed load changed nothing

    {
        const juce::ScopedLock lock (savedStateLock);
        if (hadCapture)
        {
            std::copy (std::begin (savedCurve), std::end (savedCurve), capturedCurve);
            capturedLufs = savedLufs;
        }
        if (hadLevels)
        {
            std::copy (std::begin (savedLevels), std::end (savedLevels), refBandLevels);
            refBandLevelsValid = true;
        }
    }
    if (hadLevels)
        updateMatchCurve();
}
} // namespace orvo
