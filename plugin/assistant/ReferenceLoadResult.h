#pragma once

#include <juce_core/juce_core.h>

namespace orvo
{
// How a reference load on the worker thread ended, as the window hears it.
struct ReferenceLoadResult
{
    enum class Outcome
    {
        loaded,
        failed,
        dropped // a restore came after the load started: the restored session wins
    };
    Outcome outcome = Outcome::dropped;
    juce::String message; // the sentence to show when it failed
    juce::File file;
};
} // namespace orvo
