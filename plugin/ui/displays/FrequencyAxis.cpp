/*
 * Converts between plot pixels and frequency or level values, and draws both background grids
 * through the same conversions, so curves and grid lines placed in one area line up. Nothing is
 * remembered between calls: each mapping works from the rectangle it is given, so a position and
 * its inverse agree only when both get the same one.
 */
#include "FrequencyAxis.h"
#include "../theme/Theme.h"

#include <cmath>

namespace orvo::axis
{
namespace
{
// A natural logarithm, about 6.91 for the ratio of 1000, not a count of decades; frequencyToX
// divides by it, so both must use the same base.
const float decades = std::log (maxFrequency / minFrequency);
} // namespace

juce::Rectangle<float> plotArea (juce::Rectangle<float> localBounds)
{
    return { localBounds.getX() + 8.0f, localBounds.getY() + 6.0f,
             juce::jmax (localBounds.getWidth() - 16.0f, 0.0f),
             juce::jmax (localBounds.getHeight() - 12.0f, 0.0f) };
}

float frequencyToX (float frequency, juce::Rectangle<float> area)
{
    // 200 Hz gives log(10) / log(1000), a third of the width. The 1 Hz floor keeps the logarithm
    // finite; values from there up to 20 Hz land left of the area.
    return area.getX() + area.getWidth() * std::log (juce::jmax (frequency, 1.0f) / minFrequency) / decades;
}

float xToFrequency (float x, juce::Rectangle<float> area)
{
    if (area.getWidth() <= 0.0f)
        return minFrequency;
    // Halfway across, 20 * 1000^0.5 is about 632 Hz.
    return minFrequency * std::pow (maxFrequency / minFrequency, (x - area.getX()) / area.getWidth());
}

float levelToY (float db, float lowDb, float highDb, juce::Rectangle<float> area)
{
    // The height factor is negative because y grows downwards: with the area from y 6 to 106, 0 dB
    // on a +-18 scale gives 106 - 0.5 * 100 = 56. lowDb and highDb must differ.
    return area.getBottom() + (db - lowDb) / (highDb - lowDb) * (area.getY() - area.getBottom());
}

float yToLevel (float y, float lowDb, float highDb, juce::Rectangle<float> area)
{
    if (area.getHeight() <= 0.0f)
        return lowDb;
    return (y - area.getBottom()) * (highDb - lowDb) / (area.getY() - area.getBottom()) + lowDb;
}

void drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    static constexpr float lines[] { 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600,
                                     700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000,
                                     8000, 9000, 10000 };
    for (const float f : lines)
    {
        // Exact comparison holds because f is copied unchanged from whole numbers a float stores
        // exactly.
        const bool decade = f == 100.0f || f == 1000.0f || f == 10000.0f;
        g.setColour (theme::outline.withAlpha ((juce::uint8) (decade ? 0xE6 : 0x66)));
        if (area.getHeight() > 0.0f)
            g.drawVerticalLine (juce::roundToInt (frequencyToX (f, area)), area.getY(), area.getBottom());
    }

    struct Label
    {
        float frequency;
        const char* text;
    };
    static constexpr Label labels[] { { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
                                      { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" } };
    g.setFont (theme::font (10.5f, false));
    g.setColour (theme::textDim);
    for (const auto& label : labels)
        g.drawText (label.text,
                    juce::Rectangle<float> (frequencyToX (label.frequency, area) - 20.0f, area.getBottom() - 14.0f, 40.0f, 12.0f),
                    juce::Justification::centred, true);
}

void drawGainGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setFont (theme::font (10.5f, false));
    for (const int db : { -12, -6, 0, 6, 12 })
    {
        // The range is fixed here, so curves drawn over this grid must use +-18 dB too.
        const float y = levelToY ((float) db, -18.0f, 18.0f, area);
        g.setColour (theme::outline.withAlpha ((juce::uint8) (db == 0 ? 0xFF : 0x73)));
        if (area.getWidth() > 0.0f)
            g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (theme::textDim);
        // Only positive levels need a sign added; the box is centred on its line and ends 2 px
        // inside the right edge.
        g.drawText (db > 0 ? "+" + juce::String (db) : juce::String (db),
                    juce::Rectangle<float> (area.getRight() - 26.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }
}
} // namespace orvo::axis
