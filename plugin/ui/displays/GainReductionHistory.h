#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// The Maximizer's last 300 timer ticks: output peak level and gain reduction.
// A ring: the entry at writeIndex is the oldest.
class GainReductionHistory : public juce::Component
{
public:
    static constexpr int length = 300;

    GainReductionHistory();
    ~GainReductionHistory() override;

    void push (float outputLevelDb, float gainReductionDb, float ceiling);

    float ceilingDb = -1.0f;
    float outDb[length];
    float grDb[length] {};
    int writeIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionHistory)
};
} // namespace orvo
