#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The clipper's static transfer curve for the current settings, beside the
// last 240 ticks of how far the driven signal went over the ceiling. The
// Clipper panel fills the ring and the held peak; the display only reads them.
class ClipDisplay : public juce::Component
{
public:
    static constexpr int historyLength = 240;

    explicit ClipDisplay (OrvoMasterProcessor& processor);
    ~ClipDisplay() override;

    void paint (juce::Graphics&) override;

    // The curve's output level in dB for an input level in dB, for the given
    // settings: the clipper's own static curve, scaled back by the ceiling.
    static float outputDb (float inputDb, float driveDb, float ceilingDb, float softPercent);

    // The settings the picture is drawn from, which it is kept under: the
    // panel repaints the whole display when they change, whoever changed them.
    PictureCache::Key settings() const;

    // Writes one tick into the ring; true when the bars moved (something
    // was clipped this tick or is still on screen).
    bool push (float clippedDbThisTick);
    // The part of the display the bars move in.
    juce::Rectangle<int> historyArea() const;

    OrvoMasterProcessor& processor;
    float clippedDb[historyLength] {};
    int writeIndex = 0;
    float peak = 0.0f;

private:
    void paintPicture (juce::Graphics& g, float drive, float ceilingDb, float soft) const;

    PictureCache picture { true };
    int barsOnScreen = 0; // ring entries above 0

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipDisplay)
};
} // namespace orvo
