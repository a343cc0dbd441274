#pragma once
#include <juce_graphics/juce_graphics.h>

// Geometry shared by every display drawn over frequency: where the plot sits
// inside the display, how frequency maps to x (logarithmic, 20 Hz to 20 kHz)
// and how a level maps to y, plus the frequency grid they all draw.
//
// Inverse mappings divide by the plot's width or height; a plot with no
// width or no height has a single column or row, so they return its edge
// instead of dividing by zero.
namespace orvo::axis
{
inline constexpr float minFrequency = 20.0f;
inline constexpr float maxFrequency = 20000.0f;

// The plot inside a display's local bounds: 8 px off the left and right,
// 6 px off the top and bottom, never of negative size.
juce::Rectangle<float> plotArea (juce::Rectangle<float> localBounds);

// x of a frequency; frequencies below 1 Hz are placed at 1 Hz.
float frequencyToX (float frequency, juce::Rectangle<float> area);
// Frequency at x (not limited to 20..20000 Hz); 20 Hz when the area has no width.
float xToFrequency (float x, juce::Rectangle<float> area);

// y of a level on a scale with lowDb on the bottom edge and highDb on the top edge.
float levelToY (float db, float lowDb, float highDb, juce::Rectangle<float> area);
// Level at y on that scale (not limited); lowDb when the area has no height.
float yToLevel (float y, float lowDb, float highDb, juce::Rectangle<float> area);

// Vertical lines at 30 Hz to 10 kHz and labels from 50 Hz to 10 kHz along
// the bottom of the area; only the labels when the area has no height.
void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> area);

// Lines and labels at -12, -6, 0, +6 and +12 dB (the 0 dB line opaque) on the
// +-18 dB scale of the EQ and match displays; only the labels when the area
// has no width.
void drawGainGrid (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace orvo::axis
