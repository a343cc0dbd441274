#pragma once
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

    OrvoMasterProcessor& processor;
    float grDb[historyLength] {};
    int writeIndex = 0;
    float peak = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompDisplay)
};
} // namespace orvo
