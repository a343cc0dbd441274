#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The tape saturation's static curve for the current drive, with a marker at
// the loudest level recently sent into it, and the tone of the selected
// speed (head bump and high roll-off) from 20 Hz to 20 kHz.
class TapeDisplay : public juce::Component
{
public:
    explicit TapeDisplay (OrvoMasterProcessor& processor);
    ~TapeDisplay() override;

    void paint (juce::Graphics&) override;

    // Output level in dB of the saturation for an input level in dB.
    static float saturationDb (float inputDb, float drivePercent);
    // The drawn tone in dB at a frequency: head bump plus roll-off, designed
    // at the tape stage's rate (twice the host rate).
    static float toneDb (float frequency, double hostRate, int speed, float bumpPercent);

    // The settings the picture is drawn from, which it is kept under: the
    // panel repaints the whole display when they change, whoever changed them.
    PictureCache::Key settings() const;

    // The saturation plot, where the loudest-moment marker moves.
    juce::Rectangle<int> markerArea() const;

    OrvoMasterProcessor& processor;
    float loudest = 0.0f; // held saturator input level, linear; the Tape panel feeds it

private:
    PictureCache picture { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDisplay)
};
} // namespace orvo
