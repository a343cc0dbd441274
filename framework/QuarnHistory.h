#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <vector>

namespace qv
{
// Undo/redo history and four compare slots over all parameters of one processor.
// A snapshot is the normalised value of every parameter, in parameter index order.
// Settled bursts of edits on the message thread become one undo step; changes from
// other threads (automation) only move the baseline.
class QuarnHistory : public juce::AudioProcessorParameter::Listener,
                     public juce::Timer
{
public:
    using Snapshot = std::vector<float>;

    static constexpr int slotCount = 4;
    static constexpr size_t maxSteps = 100;
    static constexpr int timerIntervalMs = 100;

    explicit QuarnHistory (juce::AudioProcessor& processorToWatch);
    ~QuarnHistory() override;

    Snapshot capture() const;
    void commit();
    // Undo, redo and slot switches do nothing while a gesture is held: values applied
    // under a drag would nest the host's gestures on the dragged parameter, and the
    // drag's next step would overwrite them.
    void step (std::deque<Snapshot>& from, std::deque<Snapshot>& to);
    void apply (const Snapshot& snapshot);
    void selectSlot (int index);
    // A change gesture is open on the message thread (a drag not yet let go).
    bool gestureHeld() const { return gestureDepth != 0; }
    void doReset();

    // Forgets gestures that will never be ended, e.g. a drag cut short by closing the
    // window. The editor calls this when it is destroyed.
    void endAllGestures();

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    // Public so tests can drive the 100 ms tick without a message loop.
    void timerCallback() override;

    std::function<void()> onChange;
    juce::AudioProcessor& processor;
    std::vector<juce::AudioProcessorParameter*> params;
    std::deque<Snapshot> undoStack;
    std::deque<Snapshot> redoStack;
    Snapshot current;
    std::vector<Snapshot> slots;
    int currentSlot = 0;
    bool dirty = false;
    bool applying = false;
    int gestureDepth = 0;
    int quietTicks = 0;
    std::atomic<bool> changedOffThread { false };
    std::atomic<bool> resetPending { false };

private:
    static bool onMessageThread();
    static void pushLimited (std::deque<Snapshot>& stack, const Snapshot& snapshot);
    void notifyChange();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuarnHistory)
};
} // namespace qv
