#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// Two-channel peak meter of the window's right column ("IN" or "OUT").
// It has no timer: the editor's timer hands it each tick's peaks.
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (juce::String caption);
    ~LevelMeter() override;

    // This tick's linear peaks of the left and right channel.
    void setLevels (float peakLeft, float peakRight);

    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace orvo
