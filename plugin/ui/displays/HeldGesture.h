#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvo
{
// The change gesture a display holds open on one parameter while the user
// drags: begun on the press, ended on the release, on the next begin or when
// the display goes away, so the host never sees a gesture left open.
class HeldGesture
{
public:
    HeldGesture() = default;
    ~HeldGesture() { end(); }

    // Ends a gesture still open, then opens one on `p` (nothing for null).
    void begin (juce::RangedAudioParameter* p)
    {
        end();
        parameter = p;
        if (parameter != nullptr)
            parameter->beginChangeGesture();
    }

    void end()
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
        parameter = nullptr;
    }

    // Sets the held parameter to a plain value, limited to its range, and
    // tells its listeners and the host.
    void setPlainValue (float value)
    {
        if (parameter == nullptr)
            return;
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (range.start, range.end, value)));
    }

private:
    juce::RangedAudioParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (HeldGesture)
};
} // namespace orvo
