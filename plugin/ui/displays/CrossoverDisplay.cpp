/*
 * Shows a live spectrum split into three bands by two draggable edges. Positions all derive from
 * splitHz(), which drawing, hit testing and the band columns share, while a drag writes the raw
 * parameter through a held gesture. refresh() collects where the spectrum moved and asks for the
 * repaint; paint() then renders the parts it is given through paintWithin(), in layers from the
 * cached backdrop up to the edges. Settings are compared in both places, against separate copies,
 * because a paint can also happen without a refresh.
 */
#include "CrossoverDisplay.h"

#include "FrequencyAxis.h"
#include "PluginProcessor.h"
#include "dsp/Crossover3.h"
#include "framework/QuarnHardware.h"
#include "ui/theme/Theme.h"

#include <cmath>

namespace orvo
{
namespace
{
constexpr float nearEdgePx = 8.0f;
constexpr float spectrumStroke = 1.2f;
} // namespace

CrossoverDisplay::CrossoverDisplay (OrvoMasterProcessor& processor, const juce::String& lowEdgeId,
                                    const juce::String& highEdgeId, juce::Colour c)
    : colour (c),
      edgeParams { processor.apvts.getParameter (lowEdgeId), processor.apvts.getParameter (highEdgeId) }
{
    // Every three-band panel passes the identifiers of its two crossovers.
    jassert (edgeParams[0] != nullptr && edgeParams[1] != nullptr);
    setOpaque (true);
}

CrossoverDisplay::~CrossoverDisplay() = default;

float CrossoverDisplay::edgeHz (int edge) const
{
    // The parameter stores a normalised 0 to 1 value, converted here to Hz. A missing parameter
    // reads as 0 Hz.
    const auto* p = edgeParams[(size_t) edge];
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

float CrossoverDisplay::splitHz (int edge) const
{
    // The upper split depends on both edges: with the low one at 1000 Hz and the high one set to
    // 1100 Hz, it is held up at 1250 Hz or more.
    return edge == 0 ? edgeHz (0) : Crossover3::upperEdgeFor (edgeHz (0), edgeHz (1));
}

float CrossoverDisplay::splitX (int edge) const
{
    return axis::frequencyToX (splitHz (edge), axis::plotArea (getLocalBounds().toFloat()));
}

int CrossoverDisplay::hit (float x) const
{
    // Where both lines are within reach the high edge wins, which matches the drawing order: its
    // line and label lie on top. The distance must be below 8 px, so exactly 8 px is a miss.
    for (int edge : { 1, 0 })
        if (edgeParams[(size_t) edge] != nullptr && std::abs (x - splitX (edge)) < nearEdgePx)
            return edge;
    return -1;
}

std::array<juce::Rectangle<float>, 3> CrossoverDisplay::bandColumns() const
{
    const auto area = axis::plotArea (getLocalBounds().toFloat());
    const float left = area.getX(), right = area.getRight();
    // Kept in order and inside the plot, so no column has a negative width.
    const float lowX = juce::jlimit (left, right, splitX (0));
    // Limited from lowX rather than left: if the upper split fell outside the plot's right edge
    // along with the low one, both clamp to right and the outer columns come out empty, not
    // reversed.
    const float highX = juce::jlimit (lowX, right, splitX (1));
    auto column = [&] (float from, float to) { return juce::Rectangle<float> (from, area.getY(), to - from, area.getHeight()); };
    return { column (left, lowX), column (lowX, highX), column (highX, right) };
}

juce::String CrossoverDisplay::edgeLabel (float hz)
{
    // The unit is chosen before rounding: 1250 Hz reads "1.25 kHz", and 999.6 Hz reads "1000 Hz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 2) + " kHz";
    return juce::String (juce::roundToInt (hz)) + " Hz";
}

void CrossoverDisplay::mouseMove (const juce::MouseEvent& e)
{
    const int edge = hit (e.position.x);
    // Repaints only when the highlight changes, not on every pointer movement.
    if (edge != hoverEdge)
    {
        hoverEdge = edge;
        repaint();
    }
    setMouseCursor (edge >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void CrossoverDisplay::mouseExit (const juce::MouseEvent&)
{
    // An edge being dragged stays lit after this, since drawEdge() also checks dragEdge.
    hoverEdge = -1;
    repaint();
}

void CrossoverDisplay::mouseDown (const juce::MouseEvent& e)
{
    // The edge is picked once per press and kept until mouseUp(), so crossing the other line does
    // not switch edges. hit() skips missing parameters, so the gesture gets a valid one.
    dragEdge = hit (e.position.x);
    if (dragEdge >= 0)
        gesture.begin (edgeParams[(size_t) dragEdge]);
}

void CrossoverDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragEdge < 0)
        return;
    // Follows the pointer outside the display too, up to the edge's own range.
    gesture.setPlainValue (axis::xToFrequency (e.position.x, axis::plotArea (getLocalBounds().toFloat())));
    // Moving one edge changes columns, labels and possibly the other line, so the whole display is
    // repainted.
    repaint();
}

void CrossoverDisplay::mouseUp (const juce::MouseEvent&)
{
    // Also runs after a press that grabbed no edge.
    gesture.end();
    dragEdge = -1;
}

juce::Rectangle<float> CrossoverDisplay::edgeArea (int edge) const
{
    // The widest line (3 px) and the label's box, with a pixel to spare.
    const float x = splitX (edge);
    // The label spans y 10 to 28, so 9 to 29 is the least height needed, even in a very low
    // component. Keep this in step with drawEdge(): a part outside this area does not get the edge
    // drawn.
    return juce::Rectangle<float> (x - 35.0f, 9.0f, 70.0f, juce::jmax (20.0f, (float) getHeight()));
}

void CrossoverDisplay::drawEdge (juce::Graphics& g, int edge) const
{
    const auto area = axis::plotArea (getLocalBounds().toFloat());
    const float x = splitX (edge);
    const bool lit = dragEdge == edge || hoverEdge == edge;
    g.setColour (lit ? theme::text : colour);
    const float width = lit ? 3.0f : 2.0f;
    g.fillRect (juce::Rectangle<float> (x - width * 0.5f, area.getY(), width, area.getHeight()));

    const juce::Rectangle<float> box (x - 34.0f, 10.0f, 68.0f, 18.0f);
    g.setColour (theme::bg.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (theme::text);
    g.setFont (theme::font (11.0f, true));
    g.drawText (edgeLabel (splitHz (edge)), box, juce::Justification::centred, true);
}

CrossoverDisplay::Settings CrossoverDisplay::currentSettings() const
{
    // The two edges come first and the panel's six values fill the other six places. Without an
    // overlaySettings function those stay 0 and only the edges count.
    Settings settings { edgeHz (0), edgeHz (1) };
    if (overlaySettings)
    {
        const auto panel = overlaySettings();
        std::copy (panel.begin(), panel.end(), settings.begin() + 2);
    }
    return settings;
}

void CrossoverDisplay::refresh()
{
    const auto area = axis::plotArea (getLocalBounds().toFloat());
    // begin() opens the round, add() enters the new trace with room for its stroke, and repaint()
    // comes last, widened to the full display if a setting changed.
    traces.begin (getLocalBounds());
    traces.add (analyzer.createPath (area, -90.0f, 0.0f, false), TraceArea::strokeReach (spectrumStroke));
    const auto settings = currentSettings();
    traces.repaint (*this, settings != refreshedSettings);
    refreshedSettings = settings;
}

void CrossoverDisplay::repaintOverlay (juce::Rectangle<float> area)
{
    // Rounded outwards so partly covered pixels are included; an area wholly outside the display
    // asks for nothing.
    const auto pixels = area.getSmallestIntegerContainer().getIntersection (getLocalBounds());
    if (! pixels.isEmpty())
        traces.repaintArea (*this, pixels);
}

void CrossoverDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = axis::plotArea (bounds);
    const auto spectrum = analyzer.createTrace (area, -90.0f, 0.0f);
    // Checked before the parts are painted, so the settings picture is already marked stale when
    // paintWithin() draws it. Its own copy is needed because a drag repaints without waiting for
    // refresh().
    if (const auto settings = currentSettings(); settings != overlaySettingsDrawn)
    {
        overlaySettingsDrawn = settings;
        overlay.invalidate();
    }
    traces.paint (g, [&] (juce::Rectangle<int> within) { paintWithin (g, within, spectrum); });
}

void CrossoverDisplay::paintWithin (juce::Graphics& g, juce::Rectangle<int> within, const TraceArea::Vertices& spectrum)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto area = axis::plotArea (bounds);
    picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        qv::hw::drawPocket (p, bounds);
        axis::drawFrequencyGrid (p, area);
    }, within);

    g.setColour (colour.withAlpha ((juce::uint8) 0x2E));
    TraceArea::fillPart (g, spectrum, area, within);
    g.setColour (colour.withAlpha ((juce::uint8) 0x99));
    TraceArea::strokePart (g, spectrum, area, within, spectrumStroke);

    // Without both edges there are no meaningful columns, so only the backdrop and spectrum are
    // shown.
    if (edgeParams[0] == nullptr || edgeParams[1] == nullptr)
        return;

    const auto columns = bandColumns();
    if (settingsPainter)
        overlay.draw (g, getWidth(), getHeight(), {}, [&] (juce::Graphics& o) {
            for (int band = 0; band < 3; ++band)
                if (! columns[(size_t) band].isEmpty())
                    settingsPainter (o, columns[(size_t) band], band);
        }, within);

    // Unlike settingsPainter's picture, this runs anew for each painted part. A painter reaching
    // more than 40 px beyond its column is not called for a part that lies only out there.
    if (bandPainter)
    {
        // An overlay's texts may reach a little beyond its column.
        for (int band = 0; band < 3; ++band)
            if (! columns[(size_t) band].isEmpty() && columns[(size_t) band].expanded (40.0f, 0.0f).intersects (within.toFloat()))
                bandPainter (g, columns[(size_t) band], band);
    }

    for (int edge : { 0, 1 })
        if (edgeArea (edge).intersects (within.toFloat()))
            drawEdge (g, edge);
}
} // namespace orvo
