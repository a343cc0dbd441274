/*
 * Runs the controls and meters of a three-band transient shaper, with the meters drawn inside the
 * display through a callback. refresh() moves the shaper's activity into activityHold, from which
 * fillOf() and valueText() derive each meter's bar and text. paintBand() uses the same two
 * helpers, so what refresh() compares is what gets drawn. A band index from 0 to 2 ties together
 * knobs, held values and columns.
 */
#include "TransientsPanel.h"
#include "BandMeter.h"
#include "BandStrip.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

#include <cmath>

namespace orvo
{
TransientsPanel::TransientsPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[9],
                   "Per band: Attack makes the start of each hit harder or softer, Sustain makes what rings after it longer or shorter.",
                   id::trChan),
      display (p, id::trX1, id::trX2, colour)
{
    addAndMakeVisible (display);
    for (size_t band = 0; band < 3; ++band)
    {
        attackKnobs[band] = std::make_unique<Knob> ("Attack", colour);
        attackKnobs[band]->bind (p.apvts, id::tr ((int) band, "attack"));
        sustainKnobs[band] = std::make_unique<Knob> ("Sustain", colour);
        sustainKnobs[band]->bind (p.apvts, id::tr ((int) band, "sustain"));
        addAndMakeVisible (*attackKnobs[band]);
        addAndMakeVisible (*sustainKnobs[band]);
    }

    // The meters are painted on the display, not on the panel, which is why refresh() repaints
    // them through display.repaintOverlay().
    display.bandPainter = [this] (juce::Graphics& g, juce::Rectangle<float> column, int band) { paintBand (g, column, band); };
}

TransientsPanel::~TransientsPanel() = default;

void TransientsPanel::refresh()
{
    for (int band = 0; band < 3; ++band)
        activityHold[band] = bandmeter::hold (activityHold[band], processor.transients.activityDb[band].exchange (0.0f));

    display.analyzer.update (processor.outputScope, processor.sampleRate);
    display.refresh();

    // Each activity meter repaints only when its bar or its text changes.
    const auto columns = display.bandColumns();
    for (int band = 0; band < 3; ++band)
    {
        const auto bar = bandmeter::barIn (columns[(size_t) band]);
        // fillOf() drops the sign, so +4.5 and -4.5 dB give the same fill; the flag tells a bar
        // above the centre line from one below. Scaled by 256, the stepped fill compares as a
        // whole number: 12.5 px becomes 3200.
        const bandmeter::Shown now { juce::roundToInt (fillOf (bar, band) * 256.0f), activityHold[band] >= 0.0f, valueText (band) };
        bandmeter::show (meterShown[(size_t) band], now, bar, bar.getCentreY(), [this] (auto area) { display.repaintOverlay (area); });
    }
}

float TransientsPanel::fillOf (juce::Rectangle<float> bar, int band) const
{
    // In a bar 120 px high, 4.5 dB fills 30 px of the 60 px half; 9 dB or more fills all of it.
    return bandmeter::inSteps (juce::jmin (std::abs (activityHold[band] / 9.0f), 1.0f) * bar.getHeight() / 2.0f);
}

juce::String TransientsPanel::valueText (int band) const
{
    const float held = activityHold[band];
    // Only raised gain gets a plus here; zero stays without one.
    return (held > 0.0f ? "+" : "") + text::oneDecimal (held);
}

void TransientsPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    // Each band's pair of knobs is at most 230 px wide, centred in its
    // column, with 12 px of air above and below.
    const BandStrip s (strip, 0);
    const int c20 = juce::jmin (s.height, 20);
    // A 300 px column holds a 230 px pair starting 35 px in, each knob 103 px wide with 12 px
    // between them. An odd width gives its spare pixel to Sustain.
    const int pairWidth = juce::jmin (s.columnWidth, 230), half = pairWidth / 2;
    const int y = s.y + c20 + 12, height = juce::jmax (s.height - c20 - 24, 0);
    for (size_t band = 0; band < 3; ++band)
    {
        const int x = s.columnX ((int) band) + (s.columnWidth - pairWidth) / 2;
        attackKnobs[band]->setBounds (x + 6, y, juce::jmax (half - 12, 0), height);
        sustainKnobs[band]->setBounds (x + half + 6, y, juce::jmax (pairWidth - half - 12, 0), height);
    }
}

void TransientsPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const BandStrip s (strip, 0);
    const int c16 = juce::jmin (s.height, 16);
    s.drawBandCaptions (g, c16, colour);
    s.drawBandSeparators (g, c16);
}

void TransientsPanel::paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const
{
    const auto bar = bandmeter::barIn (column);
    // Skips bars too narrow to draw and bands outside the area being redrawn, so a repaint of one
    // meter need not draw the others.
    if (bar.getWidth() < 10.0f || ! g.clipRegionIntersects (bandmeter::areaOf (bar).getSmallestIntegerContainer()))
        return;
    bandmeter::drawBacking (g, bar);

    // Raised gain rises from the centre line, lowered gain hangs below it; 9 dB fills a half.
    const float held = activityHold[band];
    const float centreY = bar.getCentreY();
    const float fill = fillOf (bar, band);
    if (held >= 0.0f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xE6));
        g.fillRect (juce::Rectangle<float> (bar.getX(), centreY - fill, bar.getWidth(), fill));
    }
    else
    {
        g.setColour (theme::hot.withAlpha ((juce::uint8) 0xE6));
        g.fillRect (juce::Rectangle<float> (bar.getX(), centreY, bar.getWidth(), fill));
    }
    // Drawn after the fill, so the line stays visible over it and still marks zero when there is
    // no fill.
    g.setColour (theme::text);
    g.fillRect (juce::Rectangle<float> (bar.getX() - 3.0f, centreY - 0.5f, bar.getWidth() + 6.0f, 1.0f));

    bandmeter::drawTexts (g, bar, band, valueText (band));
}
} // namespace orvo
