#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The vintage compressor's static curve for the current threshold, ratio and
// model, beside the last 300 ticks of its gain reduction. The Vintage Comp
// panel fills the ring and the held peak; the display only reads them.
class CompDisplay : public juce::Component
{
public:
    static constexpr int historyLength = 300;

    explicit CompDisplay (OrvoMasterProcessor& processor);
    ~CompDisplay() override;

    void paint (juce::Graphics&) override;

    // Output level in dB of the static curve for an input level in dB: the
    // compressor's own law with the model's knee.
    static float outputDb (float inputDb, float thresholdDb, float ratio, int model);

    // The settings the picture is drawn from, which it is kept under: the
    // panel repaints the whole display when they change, whoever changed them.
    PictureCache::Key settings() const;

    // Writes one tick into the ring; true when the history moved (a
    // reduction this tick or one still on screen).
    bool push (float reductionDbThisTick);
    // The part of the display the history moves in.
    juce::Rectangle<int> historyArea() const;

    OrvoMasterProcessor& processor;
    float grDb[historyLength] {};
    int writeIndex = 0;
    float peak = 0.0f;

private:
    PictureCache picture { true };
    int reductionsOnScreen = 0; // ring entries above 0

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompDisplay)
};
} // namespace orvo
