#pragma once
#include "PictureCache.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The Imager's stereo picture: a half-disc mid/side scope of the newest
// output samples (left channel toward the upper left, right toward the upper
// right, mono straight up) over a correlation meter from -1 to +1. The Imager
// panel writes the samples and the correlation each tick; the scope paints.
class Vectorscope : public juce::Component
{
public:
    static constexpr int numSamples = 2048;

    explicit Vectorscope (OrvoMasterProcessor& processor);
    ~Vectorscope() override;

    void paint (juce::Graphics&) override;

    // Where the half-disc sits for a component of the given size.
    struct Geometry
    {
        juce::Point<float> origin; // centre of the flat side
        float radius = 0.0f;
        float meterTop = 0.0f;     // top of the correlation row
    };
    static Geometry geometryFor (float width, float height);

    // The samples' scale in px per unit: auto-gain to the loudest sample, but
    // never more than a signal peaking at 0.25 would get.
    float scale (float radius) const;
    // A sample pair's dot, mirrored through the origin into the upper half.
    static juce::Point<float> dotFor (float left, float right, juce::Point<float> origin, float scale);

    // The parts that move: where the dots can land, and the correlation
    // bar with its value. The rest is a still picture.
    juce::Rectangle<int> dotArea() const;
    juce::Rectangle<int> correlationArea() const;

    OrvoMasterProcessor& processor;
    float left[numSamples] {};   // oldest first
    float right[numSamples] {};
    float correlation = 0.0f;    // smoothed, -1 to +1

private:
    static juce::Rectangle<float> meterTrack (float width, float meterTop, float meterHeight);
    static void drawMeterTrack (juce::Graphics&, float width, float meterTop, float meterHeight);
    void drawCorrelationMeter (juce::Graphics&, float width, float meterTop, float meterHeight) const;

    PictureCache picture { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vectorscope)
};
} // namespace orvo
