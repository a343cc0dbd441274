#include "LevelMeter.h"

#include "../theme/NumberText.h"
#include "../theme/Theme.h"

#include <limits>
#include <tuple>

namespace orvo
{
namespace
{
constexpr float floorDb = -100.0f;
constexpr float scaleBottomDb = -60.0f;
constexpr float scaleTopDb = 0.0f;
constexpr float barFallDb = 1.2f;
constexpr int markerHoldUpdates = 45;
constexpr float markerFallDb = 1.5f;
constexpr float overDb = -0.1f;
constexpr float blankDb = -99.0f;
// Bars and markers hold a level far above the scale as if it were this much
// over: they look full either way, and an overflowing signal then falls off
// the scale within two seconds (55 ticks), as a loud master does.
constexpr float barCeilingDb = 6.0f;

// An infinite peak counts as the largest finite one, so the readout stays a number.
float peakToDb (float peak)
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (std::min (peak, std::numeric_limits<float>::max())), floorDb)
                       : floorDb;
}

// Fraction of the bar height at which a level sits, 0 at the scale bottom, 1 at the top.
float scaleFraction (float db)
{
    return juce::jlimit (0.0f, 1.0f, (db - scaleBottomDb) / (scaleTopDb - scaleBottomDb));
}

// Rises are taken at once; otherwise the bar falls a full step, even below the new
// level, and the next update lifts it again. It never falls below the level floor,
// so silence leaves it resting there.
void updateBar (float& barDb, float levelDb)
{
    levelDb = std::min (levelDb, barCeilingDb);
    barDb = barDb < levelDb ? levelDb : std::max (barDb - barFallDb, floorDb);
}

// A level at or above the marker catches it and restarts the hold; the marker
// falls on the update at which the hold has run out and on every one after it.
// The count stops at zero instead of running on, which changes nothing visible.
void updateMarker (float& markerDb, int& hold, float levelDb)
{
    levelDb = std::min (levelDb, barCeilingDb);
    if (levelDb >= markerDb)
    {
        markerDb = levelDb;
        hold = markerHoldUpdates;
        return;
    }

    const auto left = hold;
    hold = std::max (left - 1, 0);

    if (left <= 1)
        markerDb = std::max (markerDb - markerFallDb, floorDb);
}

juce::Colour markerColour (float markerDb)
{
    return markerDb > overDb ? theme::hot : theme::text;
}
} // namespace

LevelMeter::LevelMeter (const juce::String& caption)
    : name (caption)
{
    // Opaque over a picture of what lies under it, so the window's body is not
    // painted again under the rows the meter repaints on every tick.
    setOpaque (true);
}

LevelMeter::~LevelMeter() = default;

bool LevelMeter::Picture::operator== (const Picture& other) const
{
    return sameBars (other) && readout == other.readout;
}

bool LevelMeter::Picture::sameBars (const Picture& other) const
{
    const auto fields = [] (const Picture& p)
    { return std::tie (p.barL, p.barR, p.markerL, p.markerR, p.markerOverL, p.markerOverR); };

    return fields (*this) == fields (other);
}

LevelMeter::Layout LevelMeter::layout() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    Layout l;
    l.captionHeight = std::min (h, 16.0f);
    l.readoutHeight = std::min (h - l.captionHeight, 18.0f);
    l.top = l.captionHeight + 2.0f;
    l.height = std::max (h - l.captionHeight - l.readoutHeight - 4.0f, 0.0f);
    l.barWidth = (std::max (w - 8.0f, 0.0f) - 4.0f) / 2.0f;
    return l;
}

LevelMeter::Picture LevelMeter::picture() const
{
    return { scaleFraction (barDbL), scaleFraction (barDbR),
             scaleFraction (markerDbL), scaleFraction (markerDbR),
             markerDbL > overDb, markerDbR > overDb,
             std::max (highestDb, blankDb) };
}

void LevelMeter::setLevels (float peakL, float peakR)
{
    const auto before = picture();
    const auto levelL = peakToDb (peakL);
    const auto levelR = peakToDb (peakR);

    updateBar (barDbL, levelL);
    updateMarker (markerDbL, markerHoldL, levelL);
    updateBar (barDbR, levelR);
    updateMarker (markerDbR, markerHoldR, levelR);
    highestDb = std::max ({ highestDb, levelL, levelR });

    // The window's message thread is the host's too: skip repaints that would
    // draw the same picture, as with silence or levels below the scale, and
    // repaint only the rows of each bar between its old and new fill and
    // marker, and the readout when it changed.
    const auto after = picture();
    const auto l = layout();
    juce::RectangleList<int> changed;
    if (l.barWidth > 0.0f && l.height > 0.0f)
    {
        const auto bottom = l.top + l.height;
        const auto addRows = [&] (float x, float fromFraction, float toFraction)
        {
            const auto yFrom = bottom - fromFraction * l.height, yTo = bottom - toFraction * l.height;
            changed.add (juce::Rectangle<float> (x, std::min (yFrom, yTo), l.barWidth, std::abs (yFrom - yTo))
                             .getSmallestIntegerContainer());
        };
        // A marker is 1.5 px high and can change colour where it stands.
        const auto marker = 1.5f / l.height;
        const auto addBar = [&] (float x, float barFrom, float barTo, float markerFrom, float markerTo, bool overChanged)
        {
            if (barFrom != barTo)
                addRows (x, barFrom, barTo);
            if (markerFrom != markerTo || overChanged)
                for (auto fraction : { markerFrom, markerTo })
                    addRows (x, fraction, fraction - marker);
        };
        addBar (4.0f, before.barL, after.barL, before.markerL, after.markerL, before.markerOverL != after.markerOverL);
        addBar (l.barWidth + 8.0f, before.barR, after.barR, before.markerR, after.markerR, before.markerOverR != after.markerOverR);
    }
    if (after.readout != before.readout)
        changed.add (juce::Rectangle<float> (0.0f, (float) getHeight() - l.readoutHeight, (float) getWidth(), l.readoutHeight)
                         .getSmallestIntegerContainer());
    for (const auto& area : changed)
        repaint (area);
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    highestDb = floorDb;
    repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto l = layout();
    const auto hasBars = l.barWidth > 0.0f && l.height > 0.0f;
    const float barX[] = { 4.0f, l.barWidth + 8.0f };

    still.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        if (hasBars)
            for (const auto x : barX)
            {
                p.setColour (theme::panelHi);
                p.fillRoundedRectangle (x, l.top, l.barWidth, l.height, 2.0f);
            }
    });

    const juce::Rectangle<float> captionArea (0.0f, 0.0f, w, l.captionHeight);
    if (g.clipRegionIntersects (captionArea.getSmallestIntegerContainer()))
    {
        g.setColour (theme::textDim);
        g.setFont (theme::font (11.0f, true));
        g.drawText (name, captionArea, juce::Justification::centred, true);
    }

    const juce::Rectangle<float> readoutArea (0.0f, h - l.readoutHeight, w, l.readoutHeight);
    if (g.clipRegionIntersects (readoutArea.getSmallestIntegerContainer()))
    {
        const auto readout = highestDb <= blankDb ? juce::String ("-inf") : text::oneDecimal (highestDb);
        g.setColour (highestDb > overDb ? theme::hot : theme::text);
        g.setFont (theme::font (12.0f, true));
        g.drawText (readout, readoutArea, juce::Justification::centred, true);
    }

    if (! hasBars)
        return;

    const auto bottom = l.top + l.height;
    const auto drawBar = [&] (float x, float levelDb, float markerDb)
    {
        // The gradient spans the whole scale, so a colour marks a height, not a length.
        const auto filled = scaleFraction (levelDb) * l.height;
        g.setGradientFill (juce::ColourGradient (theme::hot, x, l.top, theme::accent, x, bottom, false));
        g.fillRect (juce::Rectangle<float> (x, bottom - filled, l.barWidth, filled));

        g.setColour (markerColour (markerDb));
        g.fillRect (juce::Rectangle<float> (x, bottom - scaleFraction (markerDb) * l.height, l.barWidth, 1.5f));
    };

    drawBar (barX[0], barDbL, markerDbL);
    drawBar (barX[1], barDbR, markerDbR);
}
} // namespace orvo
