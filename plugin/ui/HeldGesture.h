#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// The change gesture a display holds open on one parameter while the user
// drags: begun on the press, ended on the release, on the next begin or when
// the display goes away, so the host never sees a gesture left open. A wheel
// step or a click is a whole gesture of its own: begin, set, end.
class HeldGesture
{
public:
    HeldGesture() = default;
    ~HeldGesture() { end(); }

    // Ends a gesture still open, then opens one on `p` (nothing for null).
    void begin (juce::RangedAudioParameter* p)
    {
        end();
        held = p;
        if (held != nullptr)
            held->beginChangeGesture();
    }

    // The parameter whose gesture is held, or null.
    juce::RangedAudioParameter* parameter() const { return held; }

    void end()
    {
        if (held != nullptr)
            held->endChangeGesture();
        held = nullptr;
    }

    // Sets the held parameter to a plain value, limited to its range, and
    // tells its listeners and the host.
    void setPlainValue (float value)
    {
        if (held == nullptr)
            return;
        const auto& range = held->getNormalisableRange();
        held->setValueNotifyingHost (held->convertTo0to1 (juce::jlimit (range.start, range.end, value)));
    }

private:
    juce::RangedAudioParameter* held = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HeldGesture)
};
} // namespace orvo
