/*
 * Plots how far ten frequency zones of the master lie from a target curve, and puts the result
 * into words for six regions beside the plot. paint turns octaveEnergy into deviations against
 * targetCurve(), then uses that one set for the line, the dots and the verdicts. The active flag
 * decides whether these are shown or a prompt to play the track. Geometry maps dB to pixels for
 * the band, the grid and the dots alike, so they stay in register.
 */
#include "TonalBalanceDisplay.h"
#include "../../Identifiers.h"
#include "../../PluginProcessor.h"
#include "../../assistant/Measurements.h"
#include "../../../framework/QuarnHardware.h"
#include "../theme/NumberText.h"
#include "../theme/Theme.h"
#include "FrequencyAxis.h"

#include <cmath>

namespace orvo
{
namespace
{
    struct Region
    {
        const char* name;
        // Both ends are included, and a region of one zone names it twice. paint averages just
        // these two, so a region spanning three or more zones would lose the ones between.
        int firstZone, lastZone;
    };
    constexpr Region regions[] { { "Sub (30 Hz)", 0, 0 },           { "Bass (60-125 Hz)", 1, 2 },
                                 { "Low mids (250-500 Hz)", 3, 4 }, { "Mids (1 kHz)", 5, 5 },
                                 { "Presence (2-4 kHz)", 6, 7 },    { "Air (8-16 kHz)", 8, 9 } };

    // Levels from -15 dB on the plot's bottom edge to +15 dB on its top edge.
    constexpr float rangeDb = 15.0f;

    // The plot on the left and the verdict column on the right, 10 px apart.
    struct Geometry
    {
        float plotWidth, height, bottom, right;
        juce::Rectangle<float> plot, column;

        // For a width of 620, w is 600, the column takes 192 and the plot 398, leaving the 10 px
        // gap from 408 to 418. The column stops growing at 250 px, and sizes too small for the
        // margins give empty areas rather than negative ones.
        explicit Geometry (int width, int heightInPixels)
        {
            const float w = (float) juce::jmax (width - 20, 0);
            height = (float) juce::jmax (heightInPixels - 16, 0);
            const float c = juce::jmin (w, 0.32f * w, 250.0f);
            plotWidth = (w - c) - juce::jmin (w - c, 10.0f);
            plot = { 10.0f, 8.0f, plotWidth, height };
            bottom = 8.0f + height;
            right = 10.0f + plotWidth;
            column = { 10.0f + w - c, 8.0f, c, height };
        }

        // 0 dB lands at half the height, and +3 dB at 18/30 of the height above the bottom.
        float y (float db) const { return bottom - (db + rangeDb) / (2.0f * rangeDb) * height; }
    };
} // namespace

TonalBalanceDisplay::TonalBalanceDisplay (OrvoMasterProcessor& p)
    : processor (p), leftBuffer ((size_t) bands::Analyzer::frameSize), rightBuffer ((size_t) bands::Analyzer::frameSize)
{
}

TonalBalanceDisplay::~TonalBalanceDisplay() = default;

void TonalBalanceDisplay::clearMeasurement()
{
    std::fill (std::begin (octaveEnergy), std::end (octaveEnergy), 0.0);
    // With this off, paint shows the prompt and does not look at the energies.
    active = false;
}

std::array<float, TonalBalanceDisplay::numZones> TonalBalanceDisplay::deviations (const double (&energy)[numZones],
                                                                                    const float (&target)[numZones])
{
    float levels[numZones];
    for (int z = 0; z < numZones; ++z)
        levels[z] = (float) (10.0 * std::log10 (energy[z] + 1e-20));
    float deviation[numZones];
    assistant::alignedDeviations (levels, target, deviation);

    std::array<float, numZones> result;
    std::copy (std::begin (deviation), std::end (deviation), result.begin());
    return result;
}

TonalBalanceDisplay::Verdict TonalBalanceDisplay::verdict (float deviationDb)
{
    // The limit itself counts as in range. Only a plus sign is added here, since a negative number
    // brings its own minus; outside the range the words carry the direction and the number is
    // shown without a sign.
    if (std::abs (deviationDb) <= inRangeDb)
        return { "in range (" + juce::String (deviationDb > 0.0f ? "+" : "") + text::oneDecimal (deviationDb) + " dB)", true };
    return { text::oneDecimal (std::abs (deviationDb)) + (deviationDb > 0.0f ? " dB too much" : " dB too little"), false };
}

const TonalBalanceDisplay::Curve& TonalBalanceDisplay::targetCurve()
{
    const auto& profiles = getTechnoProfiles();
    // An index within the list picks that profile. One past its end stands for the captured
    // reference, and a negative one falls through to the first profile.
    if (targetIndex >= 0 && targetIndex < (int) profiles.size())
        return profiles[(size_t) targetIndex].curve;
    if (! processor.tryCopyLearnedAnalysis (learned))
        repaint();
    // This reference points into the member copy, which a later call may overwrite, so use it
    // before calling again.
    if (targetIndex >= (int) profiles.size() && learned.referenceCaptured)
        return learned.capturedCurve;
    return profiles.front().curve;
}

void TonalBalanceDisplay::paint (juce::Graphics& g)
{
    const Geometry geo (getWidth(), getHeight());
    std::array<float, numZones> dev {};
    // Without a measurement the zeros in dev stay unread, and no target is looked up.
    if (active)
        dev = deviations (octaveEnergy, targetCurve());

    qv::hw::drawPocket (g, getLocalBounds().toFloat());
    axis::drawFrequencyGrid (g, geo.plot);

    // The green band of +-3 dB around the target
    const float bandTop = geo.y (inRangeDb), bandBottom = geo.y (-inRangeDb);
    g.setColour (theme::good.withAlpha ((juce::uint8) 0x29));
    g.fillRect (juce::Rectangle<float> (10.0f, bandTop, geo.plotWidth, bandBottom - bandTop));
    if (geo.right > 10.0f)
    {
        g.setColour (theme::good.withAlpha ((juce::uint8) 0xB2));
        g.drawHorizontalLine (juce::roundToInt (bandTop), 10.0f, geo.right);
        g.drawHorizontalLine (juce::roundToInt (bandBottom), 10.0f, geo.right);
    }

    // Level grid
    g.setFont (theme::font (10.5f, false));
    for (const int db : { -12, -6, 0, 6, 12 })
    {
        const float y = geo.y ((float) db);
        if (geo.right > 10.0f)
        {
            g.setColour (db == 0 ? theme::outline : theme::outline.withAlpha ((juce::uint8) 0x66));
            g.drawHorizontalLine (juce::roundToInt (y), 10.0f, geo.right);
        }
        g.setColour (theme::textDim);
        // The label is centred on its grid line and ends 2 px inside the plot's right edge.
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (geo.right - 26.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    // The master's zones: a line, then a dot per zone
    if (active)
    {
        juce::Point<float> points[numZones];
        // Only the drawn height is limited to the axis, so a zone far off the target rests on the
        // edge; the dot colours and the verdicts use the full deviation.
        for (int z = 0; z < numZones; ++z)
            points[z] = { axis::frequencyToX (octaveCentres[(size_t) z], geo.plot),
                          geo.y (juce::jlimit (-rangeDb, rangeDb, dev[(size_t) z])) };

        juce::Path line;
        line.startNewSubPath (points[0]);
        for (int z = 1; z < numZones; ++z)
            line.lineTo (points[z]);
        g.setColour (theme::text);
        g.strokePath (line, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        for (int z = 0; z < numZones; ++z)
        {
            const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre (points[z]);
            g.setColour (std::abs (dev[(size_t) z]) <= inRangeDb ? theme::good : theme::hot);
            g.fillEllipse (dot);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            g.drawEllipse (dot, 1.0f);
        }
    }

    // Hint line
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawText ("Middle line = " + targetName + "   |   green band = within " + juce::String ((int) inRangeDb) + " dB of it",
                juce::Rectangle<float> (16.0f, 14.0f, juce::jmax (geo.plotWidth - 12.0f, 0.0f),
                                        juce::jmin (juce::jmax (geo.height - 12.0f, 0.0f), 14.0f)),
                juce::Justification::topLeft, true);

    // The verdict column
    const auto& column = geo.column;
    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (column, 6.0f);

    const float textX = column.getX() + 10.0f;
    const float textWidth = juce::jmax (column.getWidth() - 20.0f, 0.0f);
    // The column starts at y = 8 and its text at 16, so 16 px less height leaves 8 px free at both
    // top and bottom.
    const float below = juce::jmax (geo.height - 16.0f, 0.0f);
    const float titleHeight = juce::jmin (below, 18.0f);
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("YOUR MASTER vs. THE TARGET", juce::Rectangle<float> (textX, 16.0f, textWidth, titleHeight),
                juce::Justification::centredLeft, true);

    auto rest = juce::Rectangle<float> (textX, 16.0f + titleHeight, textWidth, below - titleHeight);
    if (active)
    {
        for (const auto& region : regions)
        {
            const float remaining = rest.getHeight();
            // A row takes a sixth of what remains plus 6 px, at most 34 px and never more than is
            // left. From 120 px the first row gets 26, and the next 94 / 6 + 6, about 21.7. All
            // six rows reach 34 px from a height of 338.
            auto row = rest.removeFromTop (juce::jmin (remaining, juce::jmin (remaining / 6.0f + 6.0f, 34.0f)));
            const auto name = row.removeFromTop (juce::jmin (row.getHeight(), 16.0f));
            g.setColour (theme::text);
            g.setFont (theme::font (12.0f, true));
            g.drawText (region.name, name, juce::Justification::centredLeft, true);

            // A single-zone region averages its zone with itself and keeps its value. Two zones
            // can offset each other: +5 and -1 dB give +2 dB, in range although the first dot is
            // drawn hot.
            const auto v = verdict ((dev[(size_t) region.firstZone] + dev[(size_t) region.lastZone]) * 0.5f);
            g.setColour (v.inRange ? theme::good.darker (0.2f) : theme::hot);
            g.setFont (theme::font (11.5f, false));
            g.drawText (v.text, row, juce::Justification::topLeft, true);
        }
    }
    else
    {
        g.setColour (theme::textDim);
        g.setFont (theme::font (12.0f, false));
        g.drawFittedText ("Play your track. After a few seconds this shows where its tone sits against the target.",
                          rest.toNearestInt(), juce::Justification::topLeft, 4, 0.0f);
    }
}
} // namespace orvo
