/*
 * Splits the work between refresh, which marks the areas where the curves were and now are, and
 * paint, which redraws only those areas. Both build their curves from the same analyzer levels,
 * reductions and plot area, so the marked areas match what is drawn. The panel must therefore
 * write `analyzer` and `reduction` before it calls refresh. Two cached pictures, one under the
 * curves and one over them, hold what does not move with the sound.
 */
#include "ResonanceDisplay.h"

#include "FrequencyAxis.h"
#include "PluginProcessor.h"
#include "framework/QuarnHardware.h"
#include "ui/theme/Theme.h"

namespace orvo
{
namespace
{
// Used by refresh for the reach of the line and by paint for its width; if they differed, edges of
// the old line could stay on screen.
constexpr float spectrumStroke = 1.2f;

// y of a cut: 0 dB on the plot's top edge, plotRangeDb on its bottom edge.
float cutToY (float db, juce::Rectangle<float> plot)
{
    // The ends are swapped on purpose: cuts are positive dB values and grow downwards, so 0 is
    // passed as the top and 36 as the bottom.
    return axis::levelToY (db, ResonanceDisplay::plotRangeDb, 0.0f, plot);
}
} // namespace

ResonanceDisplay::ResonanceDisplay (OrvoMasterProcessor& p)
    : processor (p), loValue (p.apvts.getRawParameterValue ("res_lo")), hiValue (p.apvts.getRawParameterValue ("res_hi"))
{
    setOpaque (true);
}
ResonanceDisplay::~ResonanceDisplay() = default;

juce::Path ResonanceDisplay::cutOutline (juce::Rectangle<float> plot) const
{
    juce::Path outline;
    outline.startNewSubPath (plot.getTopLeft());
    // Adding 0.5 asks for the middle of a slot, so slot 0 is placed at position 0.5.
    for (int i = 0; i < numSlots; ++i)
        outline.lineTo (axis::frequencyToX (ResonanceTamer::displaySlotHz ((float) i + 0.5f), plot),
                        cutToY (reduction[i], plot));
    outline.lineTo (plot.getTopRight());
    return outline;
}

juce::Path ResonanceDisplay::cutShape (juce::Rectangle<float> plot) const
{
    auto shape = cutOutline (plot);
    // Closes along the top edge, so with no reduction the shape has no area and nothing red is
    // filled.
    shape.closeSubPath();
    return shape;
}

void ResonanceDisplay::refresh()
{
    const auto plot = axis::plotArea (getLocalBounds().toFloat());
    // Starts a new set of traces; it has to come before the add calls, and repaint comes last,
    // when the set is complete.
    traces.begin (getLocalBounds());
    // The dB range must equal the one paint passes to createTrace, or the marked area would miss
    // the drawn spectrum.
    traces.add (analyzer.createPath (plot, -90.0f, 0.0f, false), TraceArea::strokeReach (spectrumStroke));
    // The cuts hang from the top edge, so they change only between their old
    // and new outline.
    traces.add (cutOutline (plot), 1.0f);
    const Range range { loValue->load(), hiValue->load() };
    // A new range moves the tint, which no trace covers, so in that case the whole display is
    // repainted.
    traces.repaint (*this, range != refreshedRange);
    refreshedRange = range;
}

void ResonanceDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = axis::plotArea (bounds);
    const auto moduleColour = theme::moduleColours[8];
    const float lo = loValue->load();
    const float hi = hiValue->load();
    // Built before the callback, so that each part it paints uses the same vertices.
    const auto spectrum = analyzer.createTrace (plot, -90.0f, 0.0f);
    const auto cuts = cutShape (plot);

    traces.paint (g, [&] (juce::Rectangle<int> within) {
        // The pocket, the tinted range and the grid change only with the range.
        picture.drawOverBackdrop (g, *this, { lo, hi, 0.0f, 0.0f }, [&] (juce::Graphics& p) {
            qv::hw::drawPocket (p, bounds);
            // The low limit can be set above the high one; ordering them keeps the width from
            // going negative. With 5000 and 2000 Hz, the tint runs from 2000 to 5000.
            const float rangeLeft = axis::frequencyToX (juce::jmin (lo, hi), plot);
            const float rangeRight = axis::frequencyToX (juce::jmax (lo, hi), plot);
            p.setColour (moduleColour.withAlpha ((juce::uint8) 0x12));
            p.fillRect (juce::Rectangle<float> (rangeLeft, plot.getY(), rangeRight - rangeLeft, plot.getHeight()));
            axis::drawFrequencyGrid (p, plot);
        }, within);

        g.setColour (moduleColour.withAlpha ((juce::uint8) 0x29));
        TraceArea::fillPart (g, spectrum, plot, within);
        g.setColour (moduleColour.withAlpha ((juce::uint8) 0x99));
        TraceArea::strokePart (g, spectrum, plot, within, spectrumStroke);

        g.setColour (theme::hot.withAlpha ((juce::uint8) 0x99));
        g.fillPath (cuts);

        // The depth marks and the hint change only with the size.
        overlay.draw (g, getWidth(), getHeight(), {}, [&] (juce::Graphics& o) { paintMarks (o, plot); }, within);
    });
}

// Draws on a transparent image laid over the spectrum and the cuts, so the marks stay readable. It
// is static and takes only the plot, so it cannot come to depend on state the overlay's key would
// not notice.
void ResonanceDisplay::paintMarks (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setFont (theme::font (10.5f, false));
    for (const auto depth : { 3, 6, 12 })
    {
        const float y = cutToY ((float) depth, plot);
        g.setColour (theme::outline.withAlpha ((juce::uint8) 0x80));
        if (plot.getWidth() > 0.0f)
            g.fillRect (juce::Rectangle<float> (plot.getX(), (float) juce::roundToInt (y), plot.getWidth(), 1.0f));
        g.setColour (theme::textDim);
        // Depths are positive here, so the minus sign is added to show them as cuts.
        g.drawText ("-" + juce::String (depth), juce::Rectangle<float> (plot.getWidth() - 18.0f, y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawText ("red = what is being turned down right now   |   tinted = the range it listens in",
                juce::Rectangle<float> (14.0f, 12.0f, juce::jmax (plot.getWidth() - 12.0f, 0.0f),
                                        juce::jmin (juce::jmax (plot.getHeight() - 12.0f, 0.0f), 14.0f)),
                juce::Justification::centredLeft, true);
}
} // namespace orvo
