/*
 * Places a band meter's bar and texts, decays its held value, works out which areas a change makes
 * stale and draws the backing and the texts; the caller draws the fill. The offsets in areaOf(),
 * changedAreas() and drawTexts() have to agree, or a repaint would miss part of what was drawn.
 */
#include "BandMeter.h"
#include "../Identifiers.h"
#include "theme/Theme.h"

#include <cmath>

namespace orvo::bandmeter
{
float hold (float held, float taken)
{
    // With nothing new taken, a held 6 falls to 5.1 and then to about 4.3.
    return std::abs (held) < std::abs (taken) ? taken : held * 0.85f;
}

juce::Rectangle<float> barIn (juce::Rectangle<float> column)
{
    const float width = juce::jmin (0.4f * column.getWidth(), 26.0f);
    return { column.getX() + (column.getWidth() - width) / 2.0f, column.getY() + 30.0f, width, 0.55f * column.getHeight() };
}

juce::Rectangle<float> areaOf (juce::Rectangle<float> bar)
{
    return { bar.getX() - 30.0f, bar.getY() - 18.0f, bar.getWidth() + 60.0f, bar.getHeight() + 36.0f };
}

juce::RectangleList<float> changedAreas (juce::Rectangle<float> bar, float originY, const Shown& before, const Shown& now)
{
    juce::RectangleList<float> areas;
    if (before.fill < 0)
    {
        areas.add (areaOf (bar));
        return areas;
    }
    if (before.fill != now.fill || before.raised != now.raised)
    {
        // The y of a fill's moving end: a fill of 512 steps is 2 px, below originY or, when
        // raised, above it.
        const auto endOf = [&] (const Shown& s) { return originY + (s.raised ? -1.0f : 1.0f) * (float) s.fill / 256.0f; };
        // A short fill's rounded ends reach back to its origin.
        constexpr float cornerPx = 4.0f;
        // The limit is 2048 steps, or 8 px, which is two corner radii. When either fill is
        // shorter, or the direction flips, the area has to take in the origin as well.
        const bool shortFill = juce::jmin (before.fill, now.fill) < (int) (2.0f * cornerPx * 256.0f);
        float top = juce::jmin (endOf (before), endOf (now)), bottom = juce::jmax (endOf (before), endOf (now));
        if (shortFill || before.raised != now.raised)
        {
            top = juce::jmin (top, originY);
            bottom = juce::jmax (bottom, originY);
        }
        // The 4 px margin covers the rounded corners at the moving end.
        areas.add (juce::Rectangle<float>::leftTopRightBottom (bar.getX() - 4.0f, top - cornerPx, bar.getRight() + 4.0f,
                                                               bottom + cornerPx));
    }
    // This is the same box in which drawTexts() puts the value.
    if (before.text != now.text)
        areas.add ({ bar.getX() - 30.0f, bar.getBottom() + 2.0f, bar.getWidth() + 60.0f, 16.0f });
    return areas;
}

void drawBacking (juce::Graphics& g, juce::Rectangle<float> bar)
{
    g.setColour (theme::bg.withAlpha ((juce::uint8) 0xB2));
    g.fillRoundedRectangle (bar, 3.0f);
}

void drawTexts (juce::Graphics& g, juce::Rectangle<float> bar, int band, const juce::String& value)
{
    g.setColour (theme::text);
    g.setFont (theme::font (11.0f, true));
    const float x = bar.getX() - 30.0f, width = bar.getWidth() + 60.0f;
    g.drawText (bandNames[(size_t) band], juce::Rectangle<float> (x, bar.getY() - 18.0f, width, 16.0f),
                juce::Justification::centred, true);
    g.drawText (value, juce::Rectangle<float> (x, bar.getBottom() + 2.0f, width, 16.0f), juce::Justification::centred, true);
}
} // namespace orvo::bandmeter
