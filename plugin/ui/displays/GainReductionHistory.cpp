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

// Visible itself and in every parent, whether or not on the screen yet.
bool visibleInParents (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
} // namespace

GainReductionHistory::GainReductionHistory()
{
    setOpaque (true);
    outDb.fill (silentDb);
    grDb.fill (0.0f);
}

GainReductionHistory::~GainReductionHistory() = default;

GainReductionHistory::Plot GainReductionHistory::plot() const
{
    // The bounds less 10 px left and right and 8 px top and bottom, with a
    // 30 px column on the right for the scale labels.
    Plot p;
    p.width = juce::jmax (juce::jmax ((float) getWidth() - 20.0f, 0.0f) - 30.0f, 0.0f);
    p.height = juce::jmax ((float) getHeight() - 16.0f, 0.0f);
    p.right = p.left + p.width;
    p.bottom = p.top + p.height;
    return p;
}

float GainReductionHistory::Plot::yOf (float db) const { return bottom - height * (db + scaleDb) / scaleDb; }

GainReductionHistory::Traces GainReductionHistory::traces() const
{
    // Oldest entry on the left, the newest on the right edge.
    const auto p = plot();
    const float step = p.width / (float) (length - 1);
    Traces t;
    t.output.reserve ((size_t) length);
    t.reduction.reserve ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const auto slot = (size_t) ((writeIndex + i) % length);
        const float x = p.left + (float) i * step;
        const float level = outDb[slot];
        t.output.emplace_back (x, level < -scaleDb ? p.bottom : p.yOf (juce::jmin (level, 0.0f)));
        t.reduction.emplace_back (x, p.top + p.height * juce::jlimit (0.0f, 1.0f, grDb[slot] / reductionScaleDb));
    }
    return t;
}

void GainReductionHistory::push (float outputPeak, float gainReductionDb, float newCeilingDb)
{
    const bool ceilingMoved = newCeilingDb != ceilingDb;
    ceilingDb = newCeilingDb;
    outDb[(size_t) writeIndex] = outputPeak > 0.0f ? juce::jmax (20.0f * std::log10 (outputPeak), silentDb) : silentDb;
    grDb[(size_t) writeIndex] = gainReductionDb;
    writeIndex = (writeIndex + 1) % length;

    // The history keeps recording while another module's panel is shown, and
    // then nothing of it can be seen: its first tick shown again repaints it
    // whole instead of finding where its edges moved.
    if (! visibleInParents (*this))
    {
        hiddenSinceLastPush = true;
        return;
    }
    const bool repaintAll = ceilingMoved || hiddenSinceLastPush;
    hiddenSinceLastPush = false;

    // Both fills change only between their old and new edges.
    const auto p = plot();
    const auto t = traces();
    moved.begin (getLocalBounds());
    moved.add (TraceArea::pathThrough (t.output, p.outputArea(), false), 1.0f);
    moved.add (TraceArea::pathThrough (t.reduction, p.reductionArea(), false), 1.0f);
    moved.repaint (*this, repaintAll);
}

void GainReductionHistory::paint (juce::Graphics& g)
{
    const auto p = plot();
    const auto t = traces();
    moved.paint (g, [&] (juce::Rectangle<int> within) {
        picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& pic) {
            qv::hw::drawPocket (pic, getLocalBounds().toFloat());
            pic.setFont (theme::font (10.5f, false));
            for (const int db : { 0, -6, -12, -18, -24, -36, -48 })
            {
                const float y = p.yOf ((float) db);
                pic.setColour (theme::outline.withAlpha ((juce::uint8) 0x99));
                if (p.right > p.left)
                    pic.drawHorizontalLine (juce::roundToInt (y), p.left, p.right);
                pic.setColour (theme::textDim);
                pic.drawText (juce::String (db), juce::Rectangle<float> (p.right + 2.0f, y - 7.0f, 28.0f, 14.0f),
                              juce::Justification::centredLeft, true);
            }
        }, within);

        const float from = (float) within.getX(), to = (float) within.getRight();
        g.setColour (theme::moduleColours[6].withAlpha ((juce::uint8) 0x59));
        g.fillPath (TraceArea::pathThrough (t.output, p.outputArea(), true, from, to));
        g.setColour (theme::hot.withAlpha ((juce::uint8) 0x8C));
        g.fillPath (TraceArea::pathThrough (t.reduction, p.reductionArea(), true, from, to));

        // The ceiling's line and the captions change only with the ceiling.
        overlay.draw (g, getWidth(), getHeight(), { ceilingDb, 0.0f, 0.0f, 0.0f }, [&] (juce::Graphics& o) {
            const float ceilingY = p.yOf (ceilingDb);
            o.setColour (theme::warn);
            if (p.right > p.left)
                o.drawHorizontalLine (juce::roundToInt (ceilingY), p.left, p.right);
            o.setFont (theme::font (11.0f, true));
            o.drawText ("Ceiling " + text::oneDecimal (ceilingDb) + " dB",
                        juce::Rectangle<float> (16.0f, ceilingY + 2.0f, 140.0f, 14.0f), juce::Justification::centredLeft, true);
            o.setColour (theme::hot);
            o.drawText ("Gain reduction (from top, 0-24 dB)",
                        juce::Rectangle<float> (p.right - 236.0f, p.bottom - 18.0f, 230.0f, 14.0f),
                        juce::Justification::centredRight, true);
        }, within);
    });
}
} // namespace orvo
