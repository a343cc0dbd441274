#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// Two-channel peak meter on a -60..0 dBFS scale. Bars jump up to a new peak and
// otherwise fall at a fixed rate; a marker per bar holds each rise for a while; the
// readout under the bars keeps the highest level since creation or the last click.
// It has no timer: the window feeds it once per tick through setLevels.
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (const juce::String& name);
    ~LevelMeter() override;

    // Peaks are linear sample magnitudes since the previous call (1.0 = 0 dBFS).
    void setLevels (float peakL, float peakR);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String name;
    float barDbL = -100.0f, barDbR = -100.0f;
    float markerDbL = -100.0f, markerDbR = -100.0f;
    int markerHoldL = 0, markerHoldR = 0;
    float highestDb = -100.0f;

private:
    // What paint shows of the levels: a repaint is due only when this changes.
    struct Picture
    {
        float barL, barR, markerL, markerR;
        bool markerOverL, markerOverR;
        float readout;
        bool operator== (const Picture&) const;
        bool sameBars (const Picture&) const;
    };

    // Where the caption, the bars and the readout sit.
    struct Layout
    {
        float captionHeight, readoutHeight, top, height, barWidth;
    };

    Picture picture() const;
    Layout layout() const;

    // What lies under the meter and the bars' backings.
    PictureCache still { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace orvo
