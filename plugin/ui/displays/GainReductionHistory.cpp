#include "GainReductionHistory.h"
#include "../theme/NumberText.h"
#include "../theme/Theme.h"
#include "../../../framework/QuarnHardware.h"

#include <cmath>

namespace orvo
{
namespace
{
constexpr float silentDb = -100.0f;
constexpr float scaleDb = 48.0f;        // the level scale runs from -48 dB up to 0 dB
constexpr float reductionScaleDb = 24.0f; // reduction fills the plot from the top at 24 dB
} // namespace

GainReductionHistory::GainReductionHistory()
{
    setOpaque (true);
    outDb.fill (silentDb);
    grDb.fill (0.0f);
}

GainReductionHistory::~GainReductionHistory() = default;

void GainReductionHistory::push (float outputPeak, float gainReductionDb, float newCeilingDb)
{
    ceilingDb = newCeilingDb;
    outDb[(size_t) writeIndex] = outputPeak > 0.0f ? juce::jmax (20.0f * std::log10 (outputPeak), silentDb) : silentDb;
    grDb[(size_t) writeIndex] = gainReductionDb;
    writeIndex = (writeIndex + 1) % length;
    repaint();
}

void GainReductionHistory::paint (juce::Graphics& g)
{
    // Plot: the bounds less 10 px left and right and 8 px top and bottom, with
    // a 30 px column on the right for the scale labels.
    const float left = 10.0f, top = 8.0f;
    const float plotWidth = juce::jmax (juce::jmax ((float) getWidth() - 20.0f, 0.0f) - 30.0f, 0.0f);
    const float plotHeight = juce::jmax ((float) getHeight() - 16.0f, 0.0f);
    const float right = left + plotWidth, bottom = top + plotHeight;
    const auto yOf = [&] (float db) { return bottom - plotHeight * (db + scaleDb) / scaleDb; };

    picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        qv::hw::drawPocket (p, getLocalBounds().toFloat());
        p.setFont (theme::font (10.5f, false));
        for (const int db : { 0, -6, -12, -18, -24, -36, -48 })
        {
            const float y = yOf ((float) db);
            p.setColour (theme::outline.withAlpha ((juce::uint8) 0x99));
            if (right > left)
                p.drawHorizontalLine (juce::roundToInt (y), left, right);
            p.setColour (theme::textDim);
            p.drawText (juce::String (db), juce::Rectangle<float> (right + 2.0f, y - 7.0f, 28.0f, 14.0f),
                        juce::Justification::centredLeft, true);
        }
    });

    // Oldest entry on the left, the newest on the right edge.
    const float step = plotWidth / (float) (length - 1);
    juce::Path output, reduction;
    output.startNewSubPath (left, bottom);
    reduction.startNewSubPath (left, top);
    for (int i = 0; i < length; ++i)
    {
        const auto slot = (size_t) ((writeIndex + i) % length);
        const float x = left + (float) i * step;
        const float level = outDb[slot];
        output.lineTo (x, level < -scaleDb ? bottom : yOf (juce::jmin (level, 0.0f)));
        reduction.lineTo (x, top + plotHeight * juce::jlimit (0.0f, 1.0f, grDb[slot] / reductionScaleDb));
    }
    output.lineTo (right, bottom);
    output.closeSubPath();
    reduction.lineTo (right, top);
    reduction.closeSubPath();
    g.setColour (theme::moduleColours[6].withAlpha ((juce::uint8) 0x59));
    g.fillPath (output);
    g.setColour (theme::hot.withAlpha ((juce::uint8) 0x8C));
    g.fillPath (reduction);

    const float ceilingY = yOf (ceilingDb);
    g.setColour (theme::warn);
    if (right > left)
        g.drawHorizontalLine (juce::roundToInt (ceilingY), left, right);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("Ceiling " + text::oneDecimal (ceilingDb) + " dB", juce::Rectangle<float> (16.0f, ceilingY + 2.0f, 140.0f, 14.0f),
                juce::Justification::centredLeft, true);

    g.setColour (theme::hot);
    g.drawText ("Gain reduction (from top, 0-24 dB)", juce::Rectangle<float> (right - 236.0f, bottom - 18.0f, 230.0f, 14.0f),
                juce::Justification::centredRight, true);
}
} // namespace orvo
