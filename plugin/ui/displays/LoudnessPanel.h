#pragma once
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// The output loudness readout. The editor's timer copies the output meter's
// values into it every tick; a click asks for a new measurement via onReset.
class LoudnessPanel : public juce::Component
{
public:
    LoudnessPanel();
    ~LoudnessPanel() override;

    std::function<void()> onReset;
    float momentary = -100.0f;
    float shortTerm = -100.0f;
    float integrated = -100.0f;
    float truePeak = 0.0f; // linear

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPanel)
};
} // namespace orvo
