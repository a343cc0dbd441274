#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ReferenceAnalysis.h"

namespace orvo
{
// Reads and analyses reference files on a worker thread, so that a long file
// never holds up the message thread. One load counts at a time: starting
// another drops the running one, which stops at its next checkpoint. The
// result of the load that counts is handed over on the message thread.
class ReferenceLoader : private juce::AsyncUpdater
{
public:
    // Called on the message thread with the file and what its analysis gave.
    using Finished = std::function<void (const juce::File&, AnalysedReference&)>;

    explicit ReferenceLoader (Finished whenFinished);
    // Stops and joins every worker; no result is handed over afterwards.
    ~ReferenceLoader() override;

    // Message thread. The copy for the audio thread is made at playbackRate.
    void start (const juce::File& file, double playbackRate);
    // Message thread: drops the running load, if any; its result never arrives.
    void cancel();
    // Message thread: cancels everything and waits until the workers have ended.
    void stopAndWait();

    // The file of the load that counts, or an empty file when none runs.
    juce::File fileBeingLoaded() const;

private:
    struct Job
    {
        juce::File file;
        double playbackRate = 0.0;
        std::atomic<bool> cancelled { false }, finished { false };
        AnalysedReference result;
        std::thread worker;
    };

    void handleAsyncUpdate() override;
    void joinEndedJobs();

    Finished finished;
    std::unique_ptr<Job> current;
    // Dropped loads whose workers may still run.
    std::vector<std::unique_ptr<Job>> dropped;

    JUCE_DECLARE_NON_COPYABLE (ReferenceLoader)
};
} // namespace orvo
