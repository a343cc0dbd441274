#pragma once
#include "PictureCache.h"
#include "TraceArea.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvo
{
// The Maximizer's last 300 editor ticks (about ten seconds): the output peak
// level rising from the bottom, the limiter's gain reduction hanging from the
// top, and a line at the ceiling. The editor's timer pushes one tick at a
// time, whichever panel is shown; the display holds no processor and no timer.
class GainReductionHistory : public juce::Component
{
public:
    static constexpr int length = 300;

    GainReductionHistory();
    ~GainReductionHistory() override;

    // One tick: the larger of the two output peaks (linear), the largest gain
    // reduction since the previous tick (dB, positive) and the current ceiling
    // (dB). Writes one entry of both rings, advances them and repaints where
    // the two fills' edges moved (all of it when the ceiling moved).
    void push (float outputPeak, float gainReductionDb, float ceilingDb);

    float getCeilingDb() const noexcept { return ceilingDb; }
    // The rings by slot; the oldest entry is the one at getWriteIndex().
    const std::array<float, length>& getOutputDb() const noexcept { return outDb; }
    const std::array<float, length>& getGainReductionDb() const noexcept { return grDb; }
    int getWriteIndex() const noexcept { return writeIndex; }

    void paint (juce::Graphics&) override;

private:
    struct Plot
    {
        float left = 10.0f, top = 8.0f, width = 0.0f, height = 0.0f, right = 0.0f, bottom = 0.0f;

        float yOf (float db) const;
        // The output fills up to its trace from the bottom, the reduction down
        // to its trace from the top.
        juce::Rectangle<float> outputArea() const { return { left, top, width, height }; }
        juce::Rectangle<float> reductionArea() const { return { left, top, width, 0.0f }; }
    };
    Plot plot() const;

    struct Traces
    {
        TraceArea::Vertices output, reduction;
    };
    Traces traces() const;

    PictureCache picture { true }; // the pocket and the level scale
    PictureCache overlay;          // the ceiling and the captions
    TraceArea moved;
    float ceilingDb = -1.0f;
    bool hiddenSinceLastPush = false;
    std::array<float, length> outDb;
    std::array<float, length> grDb;
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionHistory)
};
} // namespace orvo
