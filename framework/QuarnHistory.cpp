#include "QuarnHistory.h"

namespace qv
{
namespace
{
// Equal sizes and equal elements; a NaN never equals anything, so it counts as a change.
bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return false;

    return true;
}
} // namespace

QuarnHistory::QuarnHistory (juce::AudioProcessor& processorToWatch)
    : processor (processorToWatch),
      slots (static_cast<size_t> (slotCount))
{
    for (auto* parameter : processor.getParameters())
    {
        params.push_back (parameter);
        parameter->addListener (this);
    }

    current = capture();
    startTimer (timerIntervalMs);
}

QuarnHistory::~QuarnHistory()
{
    stopTimer();

    for (auto* parameter : params)
        parameter->removeListener (this);
}

QuarnHistory::Snapshot QuarnHistory::capture() const
{
    Snapshot snapshot;
    snapshot.reserve (params.size());

    for (auto* parameter : params)
        snapshot.push_back (parameter->getValue());

    return snapshot;
}

void QuarnHistory::commit()
{
    dirty = false;
    auto live = capture();

    if (sameValues (live, current))
        return;

    pushLimited (undoStack, current);
    redoStack.clear();
    current = std::move (live);
    notifyChange();
}

void QuarnHistory::step (std::deque<Snapshot>& from, std::deque<Snapshot>& to)
{
    if (from.empty() || gestureHeld())
        return;

    pushLimited (to, current);
    auto target = std::move (from.back());
    from.pop_back();
    apply (target);
    notifyChange();
}

void QuarnHistory::apply (const Snapshot& snapshot)
{
    const juce::ScopedValueSetter<bool> applyingScope (applying, true);
    const auto count = std::min (snapshot.size(), params.size());

    for (size_t i = 0; i < count; ++i)
    {
        auto* parameter = params[i];
        const auto value = snapshot[i];

        if (parameter->getValue() == value)
            continue;

        parameter->beginChangeGesture();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        parameter->endChangeGesture();
    }

    current = capture();
}

void QuarnHistory::selectSlot (int index)
{
    const auto target = juce::jlimit (0, slotCount - 1, index);

    if (target == currentSlot || gestureHeld())
        return;

    if (dirty)
        commit();

    auto live = capture();
    slots[static_cast<size_t> (currentSlot)] = live;
    currentSlot = target;

    const auto& stored = slots[static_cast<size_t> (target)];

    // Compare with what is heard now, not with the last commit: with a drag still open or
    // automation not yet taken into the baseline the two differ, and skipping the apply
    // would leave the old slot's values playing under the new slot's name.
    if (stored.empty() || sameValues (stored, live))
    {
        notifyChange();
        return;
    }

    pushLimited (undoStack, current);
    redoStack.clear();
    apply (stored);
    notifyChange();
}

void QuarnHistory::doReset()
{
    undoStack.clear();
    redoStack.clear();

    for (auto& slot : slots)
        slot.clear();

    dirty = false;
    // A restore replaces every value; a gesture left open from before would otherwise
    // block commits for good.
    gestureDepth = 0;
    current = capture();
    notifyChange();
}

void QuarnHistory::endAllGestures()
{
    gestureDepth = 0;
    quietTicks = 0;
}

void QuarnHistory::parameterValueChanged (int, float)
{
    if (applying)
        return;

    if (onMessageThread())
    {
        dirty = true;
        quietTicks = 0;
    }
    else
    {
        changedOffThread.store (true);
    }
}

void QuarnHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (applying || ! onMessageThread())
        return;

    gestureDepth = std::max (0, gestureDepth + (gestureIsStarting ? 1 : -1));
    quietTicks = 0;
}

void QuarnHistory::timerCallback()
{
    if (resetPending.exchange (false))
        doReset();

    if (dirty)
    {
        if (gestureHeld())
            return;

        // Commit on the third quiet tick after the last event.
        if (quietTicks++ >= 2)
            commit();

        return;
    }

    if (changedOffThread.exchange (false))
        current = capture();
}

bool QuarnHistory::onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

void QuarnHistory::pushLimited (std::deque<Snapshot>& stack, const Snapshot& snapshot)
{
    stack.push_back (snapshot);

    while (stack.size() > maxSteps)
        stack.pop_front();
}

void QuarnHistory::notifyChange()
{
    if (onChange)
        onChange();
}
} // namespace qv
