#include "../PluginProcessor.h"
#include "ReferenceAnalysis.h"

#include <utility>

// The processor's reference track: taken over from an analysed file, kept in
// memory at the file's rate, copied at the host rate for the audio thread.
namespace orvo
{
bool OrvoMasterProcessor::isOpenableReferenceFile (const juce::File& file)
{
    return orvo::isOpenableReferenceFile (file);
}

juce::String OrvoMasterProcessor::loadReferenceFile (const juce::File& file)
{
    auto analysed = analyseReferenceFile (file);
    if (analysed.message.isEmpty())
        adoptReference (file, analysed);
    return analysed.message;
}

void OrvoMasterProcessor::loadReferenceFileInBackground (const juce::File& file)
{
    restoreCountAtLoadStart = restoreCount.load();
    referenceLoader.start (file, sampleRate);
}

void OrvoMasterProcessor::finishBackgroundLoad (const juce::File& file, AnalysedReference& analysed)
{
    ReferenceLoadResult result { ReferenceLoadResult::Outcome::failed, analysed.message, file };
    {
        // The check and the takeover under one lock: a restore on a host
        // thread comes wholly before them, and the load is dropped, or after.
        const juce::ScopedLock lock (savedStateLock);
        if (restoreCount.load() != restoreCountAtLoadStart)
        {
            result.outcome = ReferenceLoadResult::Outcome::dropped;
        }
        else if (analysed.message.isEmpty())
        {
            adoptReference (file, analysed);
            result.outcome = ReferenceLoadResult::Outcome::loaded;
        }
    }
    reportReferenceLoad (result);
}

void OrvoMasterProcessor::dropLoadStartedBeforeRestore()
{
    const auto file = referenceLoader.fileBeingLoaded();
    if (file == juce::File() || restoreCount.load() == restoreCountAtLoadStart)
        return;
    referenceLoader.cancel();
    reportReferenceLoad ({ ReferenceLoadResult::Outcome::dropped, {}, file });
}

void OrvoMasterProcessor::reportReferenceLoad (const ReferenceLoadResult& result)
{
    if (referenceLoadListeners.isEmpty())
        unshownReferenceLoad = result;
    else
        referenceLoadListeners.call ([&result] (auto& listener) { listener (result); });
}

std::optional<ReferenceLoadResult> OrvoMasterProcessor::takeUnshownReferenceLoad()
{
    auto result = std::exchange (unshownReferenceLoad, std::nullopt);
    if (result.has_value() && result->outcome == ReferenceLoadResult::Outcome::loaded
        && result->file.getFullPathName() != referencePath)
        return std::nullopt;
    return result;
}

void OrvoMasterProcessor::adoptReference (const juce::File& file, AnalysedReference& analysed)
{
    {
        const juce::ScopedLock lock (referenceAudioLock);
        referenceAudio = std::move (analysed.audio);
        referenceAudioRate = analysed.rate;
        // A copy made at another rate (the host changed it meanwhile) is made again.
        if (analysed.playbackRate > 0.0 && analysed.playbackRate == sampleRate)
            swapInReferencePlayback (analysed.playback);
        else
            rebuildReferencePlayback();
    }

    referenceName = file.getFileNameWithoutExtension();
    {
        const juce::ScopedLock lock (savedStateLock);
        referencePath = file.getFullPathName();
        // A restore still waiting would otherwise replace the user's choice.
        pendingReferencePath.clear();
    }
    referenceOverview = std::move (analysed.overview);
    referenceFileLufs.store (analysed.integratedLufs);
    referenceLoaded.store (true);

    adoptReferenceAnalysis (*analysed.bands, analysed.integratedLufs);
}

void OrvoMasterProcessor::rebuildReferencePlayback()
{
    const juce::ScopedLock audioLock (referenceAudioLock);
    auto playback = makeReferencePlayback (referenceAudio, referenceAudioRate, sampleRate);
    swapInReferencePlayback (playback);
}

void OrvoMasterProcessor::swapInReferencePlayback (juce::AudioBuffer<float>& playback)
{
    {
        const juce::SpinLock::ScopedLockType lock (referencePlaybackLock);
        std::swap (playback, referencePlayback);
    }
    // The previous copy is released by the caller, outside the spin lock.
}

void OrvoMasterProcessor::removeReference()
{
    {
        const juce::ScopedLock lock (referenceAudioLock);
        referenceAudio = juce::AudioBuffer<float> (2, 0);
    }
    rebuildReferencePlayback();

    referenceLoaded.store (false);
    referenceFileLufs.store (LoudnessMeter::noLoudness);
    referenceName.clear();
    {
        const juce::ScopedLock lock (savedStateLock);
        referencePath.clear();
        pendingReferencePath.clear();
    }
    referenceOverview.clear();

    int reference = 2;
    listenMode.compare_exchange_strong (reference, 0);
}
} // namespace orvo
