/*
 * Runs one analysis per heap-allocated Job on its own thread and hands the result to the callback
 * through the async update. A replaced Job moves to the dropped list, where its address stays
 * valid for the worker until it is joined.
 */
#include "ReferenceLoader.h"

namespace orvo
{
ReferenceLoader::ReferenceLoader (Finished whenFinished) : finished (std::move (whenFinished)) {}

ReferenceLoader::~ReferenceLoader()
{
    stopAndWait();
}

void ReferenceLoader::start (const juce::File& file, double playbackRate)
{
    cancel();

    current = std::make_unique<Job>();
    current->file = file;
    current->playbackRate = playbackRate;
    auto* job = current.get();
    job->worker = std::thread ([this, job] {
        job->result = analyseReferenceFile (job->file, job->playbackRate, &job->cancelled);
        // Set after the result is written and before the update is triggered, so a handler that
        // sees true can join and read a complete result.
        job->finished.store (true);
        triggerAsyncUpdate();
    });
}

void ReferenceLoader::cancel()
{
    joinEndedJobs();
    if (current == nullptr)
        return;
    current->cancelled.store (true);
    dropped.push_back (std::move (current));
}

void ReferenceLoader::stopAndWait()
{
    cancel();
    for (auto& job : dropped)
        job->worker.join();
    dropped.clear();
    cancelPendingUpdate();
}

juce::File ReferenceLoader::fileBeingLoaded() const
{
    return current != nullptr ? current->file : juce::File();
}

void ReferenceLoader::joinEndedJobs()
{
    for (auto it = dropped.begin(); it != dropped.end();)
    {
        if ((*it)->finished.load())
        {
            (*it)->worker.join();
            it = dropped.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

void ReferenceLoader::handleAsyncUpdate()
{
    joinEndedJobs();
    if (current == nullptr || ! current->finished.load())
        return;

    current->worker.join();
    // Emptying current before the callback lets the callback call start without cancelling the Job
    // it is reading.
    const auto job = std::move (current);
    finished (job->file, job->result);
}
} // namespace orvo
