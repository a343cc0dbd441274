#include "LevelMeter.h"

#include "../theme/NumberText.h"
#include "../theme/Theme.h"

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

float peakToDb (float peak)
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), floorDb) : floorDb;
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
    barDb = barDb < levelDb ? levelDb : std::max (barDb - barFallDb, floorDb);
}

// A level at or above the marker catches it and restarts the hold; the marker
// falls on the update at which the hold has run out and on every one after it.
// The count stops at zero instead of running on, which changes nothing visible.
void updateMarker (float& markerDb, int& hold, float levelDb)
{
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
}

LevelMeter::~LevelMeter() = default;

bool LevelMeter::Picture::operator== (const Picture& other) const
{
    const auto fields = [] (const Picture& p)
    { return std::tie (p.barL, p.barR, p.markerL, p.markerR, p.markerOverL, p.markerOverR, p.readout); };

    return fields (*this) == fields (other);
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
    // draw the same picture, as with silence or levels below the scale.
    if (! (picture() == before))
        repaint();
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

    const auto captionHeight = std::min (h, 16.0f);
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText (name, juce::Rectangle<float> (0.0f, 0.0f, w, captionHeight), juce::Justification::centred, true);

    const auto readoutHeight = std::min (h - captionHeight, 18.0f);
    const auto readout = highestDb <= blankDb ? juce::String ("-inf") : text::oneDecimal (highestDb);
    g.setColour (highestDb > overDb ? theme::hot : theme::text);
    g.setFont (theme::font (12.0f, true));
    g.drawText (readout, juce::Rectangle<float> (0.0f, h - readoutHeight, w, readoutHeight),
                juce::Justification::centred, true);

    const auto top = captionHeight + 2.0f;
    const auto height = std::max (h - captionHeight - readoutHeight - 4.0f, 0.0f);
    const auto bottom = top + height;
    const auto barWidth = (std::max (w - 8.0f, 0.0f) - 4.0f) / 2.0f;

    if (barWidth <= 0.0f || height <= 0.0f)
        return;

    const auto drawBar = [&] (float x, float levelDb, float markerDb)
    {
        g.setColour (theme::panelHi);
        g.fillRoundedRectangle (x, top, barWidth, height, 2.0f);

        // The gradient spans the whole scale, so a colour marks a height, not a length.
        const auto filled = scaleFraction (levelDb) * height;
        g.setGradientFill (juce::ColourGradient (theme::hot, x, top, theme::accent, x, bottom, false));
        g.fillRect (juce::Rectangle<float> (x, bottom - filled, barWidth, filled));

        g.setColour (markerColour (markerDb));
        g.fillRect (juce::Rectangle<float> (x, bottom - scaleFraction (markerDb) * height, barWidth, 1.5f));
    };

    drawBar (4.0f, barDbL, markerDbL);
    drawBar (barWidth + 8.0f, barDbR, markerDbR);
}
} // namespace orvo
