#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace orvo
{
// Calls a function on the message thread at every tick: the audio thread may
// not post messages (that takes the queue's lock and may allocate), so it
// raises atomic flags, and the function acts on them here.
class MessageThreadPoll : public juce::Timer
{
public:
    explicit MessageThreadPoll (std::function<void()> onTick) : tick (std::move (onTick)) {}

    void timerCallback() override { tick(); }

private:
    std::function<void()> tick;
};
} // namespace orvo
