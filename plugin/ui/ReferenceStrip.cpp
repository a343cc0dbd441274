/*
 * Draws the reference track as a row of level bars and turns presses and drags on it into seek
 * requests. Everything passes through the processor's shared fields: seekTo() leaves a target
 * between 0 and 1 there, refresh() compares a snapshot of what would be visible with the last one,
 * and paint() reads the fields again to draw. The lit-bar test in refresh() and in paint() must
 * stay the same, or a change could go without a repaint.
 */
#include "ReferenceStrip.h"
#include "../PluginProcessor.h"
#include "theme/Theme.h"

#include <cmath>

namespace orvo
{
ReferenceStrip::ReferenceStrip (OrvoMasterProcessor& p) : processor (p) {}

ReferenceStrip::~ReferenceStrip() = default;

void ReferenceStrip::mouseDown (const juce::MouseEvent& event)
{
    seekTo (event.position.x);
}

void ReferenceStrip::mouseDrag (const juce::MouseEvent& event)
{
    seekTo (event.position.x);
}

void ReferenceStrip::seekTo (float x)
{
    if (! processor.referenceLoaded.load())
        return;
    // The bars start and end 3 px inside the strip.
    const float w = (float) getWidth();
    // Clamping holds a drag past either end at 0 or 1, and the inner jmax avoids a zero divisor in
    // a very narrow strip. At width 206, x = 103 gives 100 / 200 = 0.5.
    processor.referenceSeek.exchange (juce::jlimit (0.0f, 1.0f, (x - 3.0f) / juce::jmax (w - 6.0f, 1.0f)));
}

void ReferenceStrip::refresh()
{
    Shown now;
    now.loaded = processor.referenceLoaded.load();
    const auto& overview = processor.referenceOverview;
    now.overview = overview.data();
    now.name = processor.referenceName;
    const float played = processor.referencePosition.load();
    const auto n = (float) overview.size();
    // Counting lit bars instead of comparing positions saves repaints: with 4 bars, positions 0.3
    // and 0.5 both light 2.
    for (size_t i = 0; i < overview.size() && played > (float) i / n; ++i)
        ++now.playedBars;   // the bars paint() lights
    shown.show (*this, getLocalBounds(), now);
}

void ReferenceStrip::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (theme::screen);
    g.fillRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f);

    if (! processor.referenceLoaded.load())
    {
        g.setFont (theme::font (11.0f, false));
        g.setColour (theme::screenText.withAlpha ((juce::uint8) 0x8C));
        g.drawText ("No reference track loaded",
                    juce::Rectangle<float> (8.5f, 0.5f, juce::jmax (w - 17.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)),
                    juce::Justification::centredLeft, true);
        return;
    }

    const float W = juce::jmax (w - 7.0f, 0.0f), H = juce::jmax (h - 7.0f, 0.0f);
    const float played = processor.referencePosition.load();
    const auto& overview = processor.referenceOverview;
    const auto n = (float) overview.size();
    const auto unplayed = theme::chromeMid.withAlpha ((juce::uint8) 0xB2);
    for (size_t i = 0; i < overview.size(); ++i)
    {
        const float x = 3.5f + W * (float) i / n;
        const float barWidth = juce::jmax (W / n, 1.0f);
        const float v = juce::jlimit (0.0f, 1.0f, overview[i]);
        // The square root lifts quiet passages, so 0.25 fills half the height; silence still
        // leaves a 1 px line.
        const float b = juce::jmax (std::sqrt (v) * H, 1.0f);
        g.setColour (played > (float) i / n ? theme::accent : unplayed);
        g.fillRect (x, 3.5f + H / 2.0f - b / 2.0f, barWidth, b);
    }

    g.setFont (theme::font (10.5f, true));
    g.setColour (theme::screenText);
    g.drawText (processor.referenceName, juce::Rectangle<float> (7.5f, 3.5f, juce::jmax (W - 8.0f, 0.0f), H),
                juce::Justification::centredLeft, true);
}
} // namespace orvo
