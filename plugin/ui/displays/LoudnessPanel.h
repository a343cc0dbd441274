#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo
{
// Output loudness readout: integrated, short-term and momentary loudness, true peak
// and peak-to-loudness ratio as numbers. The window's timer copies the values in;
// a click asks for a fresh measurement through onReset.
class LoudnessPanel : public juce::Component
{
public:
    LoudnessPanel();
    ~LoudnessPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The timer's readings (the fields below); repaints the rows whose text
    // or colour they change.
    void setReadings (float momentary, float shortTerm, float integrated, float truePeak);

    std::function<void()> onReset;
    // LUFS; -99 or less means no value yet.
    float momentary = -100.0f;
    float shortTerm = -100.0f;
    float integrated = -100.0f;
    // Linear (1.0 = 0 dBTP); 0 means no value yet.
    float truePeak = 0.0f;

private:
    // The five rows, under the caption and above the footer.
    juce::Rectangle<float> rowsArea() const;

    // What lies under the readout and its backing.
    PictureCache still { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessPanel)
};
} // namespace orvo
