/*
 * Draws the low-end spectrum with a draggable crossover line beside a column of readouts, and
 * repaints only what changed. refresh compares the current analysis with what the previous refresh
 * recorded and marks areas through traces; paint goes through traces as well, which hands
 * paintWithin the area to draw. Both sides take their geometry from LowEndLayout, readoutRows,
 * spectrumTrace and kickLineX, so marked and drawn areas move together when one of these is
 * changed. The mouse handlers write the crossover to the parameter, and drawing reads it back from
 * there. refresh only reads the analysis, so a tick's update has to come before it.
 */
#include "LowEndDisplay.h"

#include "PluginProcessor.h"
#include "framework/QuarnHardware.h"
#include "framework/QuarnLink.h"
#include "ui/theme/NumberText.h"
#include "ui/theme/Theme.h"

#include <cmath>

namespace orvo
{
namespace
{
// Grab distance on either side of the crossover line.
constexpr float nearLinePx = 8.0f;
// Shared by refresh, which marks the area a stroke can reach, and paintWithin, which draws it. A
// wider stroke in only one of them would leave remnants or clipped edges.
constexpr float spectrumStroke = 1.4f, kickStroke = 1.2f;

// Plot on the left, readout column on the right (220 px with its margins).
struct LowEndLayout
{
    float left = 10.0f, top = 8.0f, width, height, bottom;
    float sideX, sideWidth;

    // The readout column takes its 220 px first and the plot gets the rest. At 800 x 300 the plot
    // is 560 px wide from x = 10, the column 200 px wide from x = 590, and bottom is 292. At 240
    // px or less the plot width is 0 while the column still shows. Sizes are clamped at 0, so
    // bottom is never above top, which the limits in yOf rely on.
    explicit LowEndLayout (juce::Rectangle<int> bounds)
    {
        const float w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
        width = std::max (std::max (w - 220.0f, 0.0f) - 20.0f, 0.0f);
        height = std::max (h - 16.0f, 0.0f);
        bottom = top + height;
        sideX = w - std::min (w, 220.0f) + 10.0f;
        sideWidth = std::max (std::min (w, 220.0f) - 20.0f, 0.0f);
    }

    bool hasPlot() const { return width > 0.0f; }

    // 20 Hz on the left edge, 500 Hz on the right.
    static constexpr float lowestHz = LowEndAnalysis::lowestHz, hzRatio = LowEndAnalysis::highestHz / lowestHz;
    // Logarithmic, so equal ratios take equal widths: 100 Hz is 5 times the lowest and 5 times
    // below the highest, and falls exactly in the middle of the plot. Expects hz above 0.
    float xOf (float hz) const { return left + width * std::log (hz / lowestHz) / std::log (hzRatio); }

    // Without a plot width no x names a frequency; the left edge stands for 20 Hz.
    float frequencyAt (float x) const
    {
        return hasPlot() ? lowestHz * std::pow (hzRatio, (x - left) / width) : lowestHz;
    }

    // -84 dB on the bottom edge, -6 dB on the top.
    float yOf (float db) const { return juce::jlimit (top, bottom, bottom - (db + 84.0f) * height / 78.0f); }
};

juce::Rectangle<float> plotRect (const LowEndLayout& plot)
{
    return juce::Rectangle<float>::leftTopRightBottom (plot.left, plot.top, plot.left + plot.width, plot.bottom);
}

// Rows of the readout column, taken one after another from the top.
struct RowStack
{
    juce::Rectangle<float> area;

    // Once the column runs out, a row gets what is left and the following ones get no height. In a
    // column of 100 px, the share bar of readoutRows keeps 10 of its 14 px and the rows below it
    // collapse.
    juce::Rectangle<float> next (float height)
    {
        return area.removeFromTop (std::min (height, area.getHeight()));
    }
};

void drawRowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> row, juce::Colour colour,
                  float fontHeight, bool bold)
{
    g.setColour (colour);
    g.setFont (theme::font (fontHeight, bold));
    g.drawText (text, row, juce::Justification::centredLeft, true);
}

// A bar's fill in whole 1/256 px, the renderer's finest step: the readout
// repaints a bar only when this changes, so the bar is drawn at it too.
int fillSteps (juce::Rectangle<float> row, float share) { return juce::roundToInt (row.getWidth() * share * 256.0f); }

// A vertical dashed line, cut into dashes exactly as Graphics::drawDashedLine
// cuts it, drawing only the dashes that reach the rows of `within`: the others
// would be clipped away, after being built for nothing.
void drawDashesWithin (juce::Graphics& g, float x, float top, float bottom, float dash, float thickness,
                       juce::Rectangle<int> within)
{
    // Written as a negated comparison so that a NaN length returns here too, before it is used as
    // a divisor.
    const double length = (double) (bottom - top);
    if (! (length >= 0.1))
        return;
    const float reachTop = (float) within.getY() - thickness, reachBottom = (float) within.getBottom() + thickness;
    // Positions run as fractions of the whole line, 0 to 1. For a 248 px line with 3 px dashes a
    // step is 3 / 248, and the last dash is cut short at 1.
    const double step = dash * (1.0 / length);
    bool drawn = true; // dashes and gaps alternate, a dash first
    // The walk starts at the line's top even when the area begins further down. Starting at the
    // area would shift the pattern, and dashes would not meet at the border between separately
    // painted areas.
    for (double alpha = 0.0; alpha < 1.0; drawn = ! drawn)
    {
        const double from = alpha;
        alpha += step;
        if (! drawn)
            continue;
        const float y0 = top + (float) (length * from), y1 = top + (float) (length * juce::jmin (1.0, alpha));
        // A straight dash is the rectangle a line segment of that thickness
        // would outline, and filled as one it costs no path.
        if (y1 >= reachTop && y0 <= reachBottom)
            g.fillRect (juce::Rectangle<float> (x - 0.5f * thickness, y0, thickness, y1 - y0));
    }
}

void drawBar (juce::Graphics& g, juce::Rectangle<float> row, float share, juce::Colour colour)
{
    if (! g.clipRegionIntersects (row.getSmallestIntegerContainer()))
        return;
    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (row, 3.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (row.withWidth ((float) fillSteps (row, share) / 256.0f), 3.0f);
}
} // namespace

LowEndDisplay::LowEndDisplay (OrvoMasterProcessor& processor)
    : freqParam (processor.apvts.getParameter ("le_freq"))
{
    // An opaque component must cover all its pixels itself, which is why paintWithin puts down the
    // picture before anything else.
    setOpaque (true);
}

LowEndDisplay::~LowEndDisplay() = default;

float LowEndDisplay::crossoverHz() const
{
    // getParameter gives null for an unknown ID; the line then stands at 120 Hz.
    if (freqParam == nullptr)
        return 120.0f;
    return freqParam->convertFrom0to1 (freqParam->getValue());
}

void LowEndDisplay::mouseMove (const juce::MouseEvent& e)
{
    const LowEndLayout layout (getLocalBounds());
    // Measured in pixels rather than hertz, so the line is equally easy to grab at both ends of
    // the logarithmic scale.
    const bool near = std::abs (e.position.x - layout.xOf (crossoverHz())) < nearLinePx;
    if (near != hovering)
    {
        hovering = near;
        repaint();
    }
    setMouseCursor (hovering ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void LowEndDisplay::mouseDown (const juce::MouseEvent&)
{
    // Relies on the hover state left by the last mouseMove: a press away from the line starts no
    // drag, and mouseDrag and mouseUp then do nothing.
    if (! hovering)
        return;
    dragging = true;
    gesture.begin (freqParam);
}

void LowEndDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const LowEndLayout layout (getLocalBounds());
    // Without a plot width, frequencyAt answers 20 Hz for every x, and a drag would throw the
    // parameter to that value.
    if (layout.hasPlot())
        gesture.setPlainValue (layout.frequencyAt (e.position.x));
    repaint();
}

void LowEndDisplay::mouseUp (const juce::MouseEvent&)
{
    // Ends the gesture only if mouseDown began one, so begin and end stay paired.
    if (dragging)
        gesture.end();
    dragging = false;
}

LowEndDisplay::MonoReadout LowEndDisplay::monoReadout (const LowEndAnalysis& a)
{
    MonoReadout readout;
    // Maps the correlation from -1..1 to a bar from empty to full: 0.8 fills 90 % of it and gets
    // the middle verdict, as do values exactly on either threshold.
    readout.fill = juce::jlimit (0.0f, 1.0f, (a.lowCorrelation + 1.0f) * 0.5f);
    if (a.lowCorrelation > 0.9f)
    {
        readout.colour = theme::accent;
        readout.verdict = "Mono-safe for club subs";
    }
    else if (a.lowCorrelation < 0.7f)
    {
        readout.colour = theme::hot;
        readout.verdict = "Wide bass: will cancel in mono";
    }
    else
    {
        readout.colour = theme::warn;
        readout.verdict = "Some stereo in the lows";
    }
    // Only the verdict is blanked. Fill and colour keep following the smoothed correlation, which
    // the analysis draws towards 1 in silence.
    if (! a.hasSignal)
        readout.verdict = "--";
    return readout;
}

juce::String LowEndDisplay::keyOfKick (float kickHz)
{
    if (! (kickHz > 0.0f) || ! std::isfinite (kickHz))
        return {};
    // MIDI numbering, with 69 at 440 Hz and 12 notes per octave. 55 Hz is three octaves lower:
    // note 33, pitch class 9, octave 33 / 12 - 1 = 1.
    const int note = (int) std::lround (12.0 * std::log2 (kickHz / 440.0) + 69.0);
    // The remainder of a negative number is negative in C++; adding 12 and reducing again keeps
    // the class in 0..11.
    const int pitchClass = ((note % 12) + 12) % 12;
    return qv::QuarnLink::keyName (pitchClass) + juce::String (note / 12 - 1);
}

float LowEndDisplay::subShare (const LowEndAnalysis& a)
{
    if (! a.hasSignal)
        return 0.0f;
    // The sub's part of the summed power, sub / (sub + bass), computed from the difference in dB.
    // With sub at -20 dB and bass at -30 dB it is 1 / (1 + 0.1), about 0.91; equal levels give
    // 0.5.
    return 1.0f / (1.0f + std::pow (10.0f, (a.bassDb - a.subDb) / 10.0f));
}

// Uses nothing but the bounds and the theme. Whatever follows the analysis or the crossover is
// drawn over it in paintWithin.
void LowEndDisplay::paintPicture (juce::Graphics& p) const
{
    const LowEndLayout plot (getLocalBounds());
    qv::hw::drawPocket (p, getLocalBounds().toFloat());
    p.setFont (theme::font (10.5f, false));

    for (float hz : { 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 80.0f, 100.0f, 150.0f, 200.0f, 300.0f, 400.0f, 500.0f })
    {
        const float x = plot.xOf (hz);
        p.setColour (theme::outline.withAlpha ((juce::uint8) 0x99));
        // The line is rounded to a whole x to stay crisp, while its label below is centred on the
        // exact position.
        if (plot.height > 0.0f)
            p.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (x), plot.top, 1.0f, plot.height));
        p.setColour (theme::textDim);
        p.drawText (juce::String ((int) hz), juce::Rectangle<float> (x - 15.0f, plot.bottom - 14.0f, 30.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    // The zone where techno kicks usually sit, and the sub and body names.
    const float kickLeft = plot.xOf (50.0f), kickRight = plot.xOf (62.0f);
    p.setColour (theme::warn.withAlpha ((juce::uint8) 0x1a));
    p.fillRect (juce::Rectangle<float> (kickLeft, plot.top, kickRight - kickLeft, plot.height));
    p.setFont (theme::font (10.5f, true));
    p.setColour (theme::warn.withAlpha ((juce::uint8) 0xb2));
    p.drawText ("TYPICAL TECHNO KICK", juce::Rectangle<float> (kickLeft - 50.0f, 10.0f, kickRight - kickLeft + 100.0f, 12.0f),
                juce::Justification::centred, true);
    const float subEdge = plot.xOf (60.0f), bassEdge = plot.xOf (250.0f);
    p.setColour (theme::textDim.withAlpha ((juce::uint8) 0xcc));
    p.drawText ("SUB", juce::Rectangle<float> (plot.left, plot.bottom - 30.0f, subEdge - plot.left, 12.0f),
                juce::Justification::centred, true);
    p.drawText ("BASS / KICK BODY", juce::Rectangle<float> (subEdge, plot.bottom - 30.0f, bassEdge - subEdge, 12.0f),
                juce::Justification::centred, true);
}

TraceArea::Vertices LowEndDisplay::spectrumTrace() const
{
    // Where each vertex falls among the bins depends only on the size and the
    // bin width, so it is found once for them.
    const LowEndLayout plot (getLocalBounds());
    // Testing for empty makes the first call build the columns whatever the stored bounds and bin
    // width are. A build leaves at least one vertex, even at zero plot width.
    if (columnsBounds != getLocalBounds() || columnsBinHz != analysis.binHz || columns.empty())
    {
        columnsBounds = getLocalBounds();
        columnsBinHz = analysis.binHz;
        columns.clear();
        // The last vertex sits on the right edge, so that the fill closes
        // straight down there and changes only between its old and new trace.
        const float right = plot.left + plot.width;
        // Vertices are 1.5 px apart: a plot 560 px wide gets 374 of them at regular steps and a
        // 375th on the right edge.
        for (float column = plot.left;; column += 1.5f)
        {
            const float x = juce::jmin (column, right);
            const float pos = plot.frequencyAt (x) / analysis.binHz;
            // Stops at numBins - 2 because the interpolation also reads bin + 1, and starts at 1
            // because the analysis never writes bin 0. At 48 kHz a bin is about 2.93 Hz wide, so
            // 100 Hz lies at 34.13: bin 34, fraction 0.13.
            const int bin = juce::jlimit (1, LowEndAnalysis::numBins - 2, (int) pos);
            columns.push_back ({ x, bin, juce::jlimit (0.0f, 1.0f, pos - (float) bin) });
            if (x >= right)
                break;
        }
    }

    // Interpolated between the transform's bins.
    const auto& levels = analysis.levels;
    TraceArea::Vertices trace;
    trace.reserve (columns.size());
    for (const auto& c : columns)
    {
        const auto bin = (size_t) c.bin;
        // Levels at the analysis floor of -120 dB lie below the scale, and yOf holds them on the
        // bottom edge.
        trace.emplace_back (c.x, plot.yOf (levels[bin] + (levels[bin + 1] - levels[bin]) * c.fraction));
    }
    return trace;
}

// kickHz alone is not enough: it comes from the smoothed spectrum, which falls gradually, so a
// peak can still be found for some ticks after the signal has stopped.
bool LowEndDisplay::showsKick() const { return analysis.hasSignal && analysis.kickHz > 0.0f; }

float LowEndDisplay::kickLineX() const
{
    // The renderer places edges in 1/256 px steps: on them, a kick that moves
    // less than a step draws the same line and repaints nothing.
    const float x = LowEndLayout (getLocalBounds()).xOf (analysis.kickHz);
    return std::round (x * 256.0f) / 256.0f;
}

void LowEndDisplay::refresh()
{
    const LowEndLayout plot (getLocalBounds());
    traces.begin (getLocalBounds());
    traces.add (TraceArea::pathThrough (spectrumTrace(), plotRect (plot), false), TraceArea::strokeReach (spectrumStroke));
    if (showsKick())
    {
        juce::Path kick;
        kick.startNewSubPath (kickLineX(), 44.0f);
        kick.lineTo (kickLineX(), plot.bottom);
        traces.add (kick, TraceArea::strokeReach (kickStroke));
    }
    const float crossover = crossoverHz();
    // The crossover can change without the mouse, for example through host automation, so it is
    // compared with the value of the previous refresh, which is replaced only afterwards.
    traces.repaint (*this, crossover != refreshedCrossover);
    refreshedCrossover = crossover;

    // Each row repaints only when what it shows changed: a bar moves on most
    // ticks, while the text beside it seldom changes.
    const auto now = readout();
    const auto rows = readoutRows();
    const auto fill = fillSteps;
    const auto repaintRow = [&] (bool changed, juce::Rectangle<float> row) {
        // A little wider than the row: JUCE moves the edges of a shape that
        // reach a clip's right edge inside it, which would shade a bar's end.
        const auto pixels = row.expanded (2.0f, 0.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
        if (changed && ! pixels.isEmpty())
            traces.repaintArea (*this, pixels);
    };
    repaintRow (now.kick != shownReadout.kick, rows.kick);
    repaintRow (now.key != shownReadout.key, rows.key);
    repaintRow (fill (rows.shareBar, now.share) != fill (rows.shareBar, shownReadout.share), rows.shareBar);
    repaintRow (now.shareText != shownReadout.shareText, rows.shareText);
    // The bar and the verdict share this colour, so a change of colour repaints both even if fill
    // and text stay the same.
    const bool monoColourChanged = now.mono.colour != shownReadout.mono.colour;
    repaintRow (monoColourChanged || fill (rows.monoBar, now.mono.fill) != fill (rows.monoBar, shownReadout.mono.fill), rows.monoBar);
    repaintRow (monoColourChanged || now.mono.verdict != shownReadout.mono.verdict, rows.verdict);
    repaintRow (now.punch != shownReadout.punch, rows.punch);
    shownReadout = now;
}

juce::Rectangle<float> LowEndDisplay::readoutColumn() const
{
    const LowEndLayout plot (getLocalBounds());
    return { plot.sideX, plot.top, plot.sideWidth, plot.height };
}

void LowEndDisplay::paint (juce::Graphics& g)
{
    // Trace and readout are worked out once per paint and passed on, so every area painted shows
    // the same state.
    const auto trace = spectrumTrace();
    const auto shown = readout();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    traces.paint (g, [&] (juce::Rectangle<int> within) { paintWithin (g, within, trace, shown, scale); });
}

void LowEndDisplay::paintWithin (juce::Graphics& g, juce::Rectangle<int> within, const TraceArea::Vertices& trace,
                                 const Readout& shown, float scale)
{
    const LowEndLayout plot (getLocalBounds());
    const auto moduleColour = theme::moduleColours[1];

    // Has to come first: it is the opaque base, and it would cover anything drawn before it.
    picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) { paintPicture (p); }, within);

    const auto area = plotRect (plot);
    const float left = (float) within.getX(), right = (float) within.getRight();
    const auto spectrum = TraceArea::pathThrough (trace, area, true, left, right);
    g.setColour (moduleColour.withAlpha ((juce::uint8) 0x40));
    g.fillPath (spectrum);
    // Stroking builds a second path, so it is skipped where the outline does not come into the
    // area. The scale makes the stroke's curves finer on high-density displays.
    if (TraceArea::reaches (spectrum, spectrumStroke, within))
    {
        juce::Path outline;
        juce::PathStrokeType (spectrumStroke).createStrokedPath (outline, spectrum, {}, scale);
        g.setColour (moduleColour);
        g.fillPath (outline);
    }

    // The crossover line the user drags.
    const float fc = crossoverHz();
    const float lineX = plot.xOf (fc);
    const auto lineColour = (hovering || dragging) ? theme::text : moduleColour.brighter (0.3f);
    g.setColour (lineColour);
    g.fillRect (juce::Rectangle<float> (lineX - 1.0f, plot.top, 2.0f, plot.height));
    // The texts and the kick line are stacked to stay clear of each other: zone name at y 10 to
    // 22, this label at 26 to 40, kick line from 44 down.
    const juce::Rectangle<float> label (lineX + 4.0f, 26.0f, 160.0f, 14.0f);
    if (g.clipRegionIntersects (label.getSmallestIntegerContainer()))
    {
        g.setFont (theme::font (11.0f, true));
        g.drawText ("Low End below " + juce::String (juce::roundToInt (fc)) + " Hz", label, juce::Justification::topLeft, true);
    }

    const bool hasKick = showsKick();
    const float kickX = kickLineX();
    // Uses the same 0.1 px minimum length as drawDashesWithin. The 4 px band tested against the
    // clip leaves room around the 1.2 px line.
    if (hasKick && plot.bottom - 44.0f >= 0.1f
        && g.clipRegionIntersects (juce::Rectangle<float> (kickX - 2.0f, 44.0f, 4.0f, plot.bottom - 44.0f).getSmallestIntegerContainer()))
    {
        g.setColour (theme::text);
        drawDashesWithin (g, kickX, 44.0f, plot.bottom, 3.0f, kickStroke, within);
    }

    // Readout column, row by row where the area reaches.
    const auto rows = readoutRows();
    const auto draw = [&] (juce::Rectangle<float> row, const juce::String& text, juce::Colour colour, float height, bool bold) {
        if (row.intersects (within.toFloat()))
            drawRowText (g, text, row, colour, height, bold);
    };
    draw (rows.kickTitle, "KICK FUNDAMENTAL", theme::textDim, 11.0f, true);
    draw (rows.kick, shown.kick, theme::text, 24.0f, true);
    draw (rows.key, shown.key, theme::warn, 12.0f, true);
    draw (rows.shareTitle, "SUB vs BASS ENERGY", theme::textDim, 11.0f, true);
    drawBar (g, rows.shareBar, shown.share, moduleColour);
    draw (rows.shareText, shown.shareText, theme::text, 11.0f, false);
    draw (rows.monoTitle, "LOW END MONO (<150 Hz)", theme::textDim, 11.0f, true);
    drawBar (g, rows.monoBar, shown.mono.fill, shown.mono.colour);
    draw (rows.verdict, shown.mono.verdict, shown.mono.colour, 11.5f, true);
    draw (rows.punchTitle, "PUNCH SHAPER ACTIVITY", theme::textDim, 11.0f, true);
    draw (rows.punch, shown.punch, theme::text, 14.0f, true);
}

LowEndDisplay::ReadoutRows LowEndDisplay::readoutRows() const
{
    // The order of the calls is the layout, and a discarded next is a gap. The rows add up to 222
    // px, so a component lower than 238 px cuts off the last ones.
    RowStack rows { readoutColumn() };
    ReadoutRows r;
    r.kickTitle = rows.next (16.0f);
    r.kick = rows.next (30.0f);
    r.key = rows.next (18.0f);
    rows.next (10.0f);
    r.shareTitle = rows.next (16.0f);
    r.shareBar = rows.next (14.0f);
    r.shareText = rows.next (18.0f);
    rows.next (8.0f);
    r.monoTitle = rows.next (16.0f);
    r.monoBar = rows.next (14.0f);
    r.verdict = rows.next (18.0f);
    rows.next (8.0f);
    r.punchTitle = rows.next (16.0f);
    r.punch = rows.next (20.0f);
    return r;
}

LowEndDisplay::Readout LowEndDisplay::readout() const
{
    Readout r;
    const bool hasKick = showsKick();
    // refresh compares these finished strings, so a change too small to alter the printed value
    // repaints nothing.
    r.kick = hasKick ? text::oneDecimal (analysis.kickHz) + " Hz" : juce::String ("--");
    r.key = hasKick ? "Key of kick: " + keyOfKick (analysis.kickHz) : juce::String();
    r.share = subShare (analysis);
    r.shareText = analysis.hasSignal ? "Sub " + juce::String (juce::roundToInt (100.0f * r.share)) + "%  /  bass "
                                           + juce::String (juce::roundToInt (100.0f * (1.0f - r.share))) + "%"
                                     : juce::String ("--");
    r.mono = monoReadout (analysis);
    r.punch = text::oneDecimal (analysis.punchActivity) + " dB";
    return r;
}
} // namespace orvo
