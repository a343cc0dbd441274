/*
 * Shows the three-band compressor: a crossover display with threshold lines and reduction meters
 * drawn over it, above a strip with five knobs per band and two global ones. The display calls
 * back into this panel to paint the lines and meters. refresh() updates the held reductions and
 * repaints the meters that changed, while layout() and paintStrip() build the same BandStrip, so
 * that knobs and captions line up.
 */
#include "DynamicsPanel.h"
#include "BandMeter.h"
#include "BandStrip.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "displays/FrequencyAxis.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
DynamicsPanel::DynamicsPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[2],
                   "Three-band compressor: glue for the low end, the body and the top separately. Drag the two lines to move the band edges.",
                   id::dynChan),
      display (p, id::dynX1, id::dynX2, colour),
      kneeKnob ("Knee", theme::accent),
      mixKnob ("Mix", theme::accent)
{
    // The two lists run in parallel, and their order fixes each knob's slot at 5 * band + k.
    // layout() relies on it: the first three go in the upper row and the last two in the lower.
    const char* const captions[] = { "Threshold", "Ratio", "Makeup", "Attack", "Release" };
    const char* const ids[] = { "thresh", "ratio", "gain", "attack", "release" };

    addAndMakeVisible (display);
    for (int band = 0; band < 3; ++band)
    {
        for (int k = 0; k < 5; ++k)
        {
            auto& knob = knobs[(size_t) (5 * band + k)];
            knob = std::make_unique<Knob> (captions[k], colour);
            knob->bind (p.apvts, id::dyn (band, ids[k]));
            addAndMakeVisible (*knob);
        }
        // The pointer is kept so that painting can load the current threshold without looking up
        // its identifier each time.
        thresholds[(size_t) band] = p.apvts.getRawParameterValue (id::dyn (band, "thresh"));
    }
    for (auto* knob : { &kneeKnob, &mixKnob })
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        addAndMakeVisible (*knob);
    }
    kneeKnob.bind (p.apvts, id::dynKnee);
    mixKnob.bind (p.apvts, id::dynMix);

    // These callbacks capture this, which works because display is a member and does not outlive
    // the panel.
    display.settingsPainter = [this] (juce::Graphics& g, juce::Rectangle<float> column, int band) { paintThreshold (g, column, band); };
    display.overlaySettings = [this] {
        return CrossoverDisplay::OverlaySettings { thresholds[0]->load(), thresholds[1]->load(), thresholds[2]->load() };
    };
    display.bandPainter = [this] (juce::Graphics& g, juce::Rectangle<float> column, int band) { paintMeter (g, column, band); };
}

DynamicsPanel::~DynamicsPanel() = default;

void DynamicsPanel::refresh()
{
    for (int band = 0; band < 3; ++band)
        grHold[band] = bandmeter::hold (grHold[band], processor.dynamics.gainReductionDb[band].exchange (0.0f));

    display.analyzer.update (processor.outputScope, processor.sampleRate);
    display.refresh();

    // Each reduction meter repaints only when its bar or its text changes.
    const auto columns = display.bandColumns();
    for (int band = 0; band < 3; ++band)
    {
        const auto bar = bandmeter::barIn (columns[(size_t) band]);
        // The fill comes from fillOf(), as in paintMeter(), so what is compared is what is drawn.
        // On a 110 px bar, 3 dB fills 27.5 px, or 7040 steps.
        const bandmeter::Shown now { juce::roundToInt (fillOf (bar, band) * 256.0f), false, "-" + text::oneDecimal (grHold[band]) };
        // The fill grows down from the bar's top, hence bar.getY() as its origin.
        bandmeter::show (meterShown[(size_t) band], now, bar, bar.getY(), [this] (auto area) { display.repaintOverlay (area); });
    }
}

float DynamicsPanel::fillOf (juce::Rectangle<float> bar, int band) const
{
    // The limit keeps reductions above 12 dB from running past the bar's end.
    return bandmeter::inSteps (bar.getHeight() * juce::jlimit (0.0f, 1.0f, grHold[band] / 12.0f));
}

void DynamicsPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    const BandStrip s (strip, 90);
    // A strip less than 16 px high goes wholly to the captions and leaves the knobs no height.
    const int cap = juce::jmin (s.height, 16);
    const int knobsHeight = s.height - cap, knobsY = s.y + cap;
    // The lower row takes the odd pixel when the height does not halve evenly.
    const int topHeight = knobsHeight / 2, bottomHeight = knobsHeight - topHeight;

    const int globalKnobWidth = juce::jmax (s.globalWidth - 12, 0);
    kneeKnob.setBounds (s.globalX + 6, knobsY + 2, globalKnobWidth, juce::jmax (topHeight - 4, 0));
    mixKnob.setBounds (s.globalX + 6, knobsY + topHeight + 2, globalKnobWidth, juce::jmax (bottomHeight - 4, 0));

    // Threshold, Ratio and Makeup across the column; Attack and Release
    // below them, drawn in a little from its sides.
    const int topWidth = (s.columnWidth - 4) / 3;
    // With bandsWidth 406 and columns of 135, the inset is 22. The upper knobs are then (135 - 4)
    // / 3 = 43 px wide and the lower ones (135 - 44 - 2) / 2 = 44, with 2 px between neighbours.
    const int inset = s.bandsWidth / 18;
    const int bottomWidth = (juce::jmax (s.columnWidth - 2 * inset, 0) - 2) / 2;
    for (int band = 0; band < 3; ++band)
    {
        const int cx = s.columnX (band);
        // Points at the band's first knob, so that row[0] to row[4] are its five controls.
        auto* row = &knobs[(size_t) (5 * band)];
        for (int k = 0; k < 3; ++k)
            row[k]->setBounds (cx + k * (topWidth + 2), knobsY, juce::jmax (topWidth, 0), topHeight);
        for (int k = 0; k < 2; ++k)
            row[3 + k]->setBounds (cx + inset + k * (bottomWidth + 2), knobsY + topHeight, juce::jmax (bottomWidth, 0),
                                   juce::jmax (bottomHeight, 0));
    }
}

void DynamicsPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    // The width of 90 and the caption height have to match layout(), or the captions would drift
    // away from the knobs.
    const BandStrip s (strip, 90);
    const int cap = juce::jmin (s.height, 16);
    drawSectionLabel (g, { s.globalX, s.y, s.globalWidth, cap }, "Global", theme::textDim);
    s.drawBandCaptions (g, cap, colour);
    s.drawBandSeparators (g, cap);
}

void DynamicsPanel::paintThreshold (juce::Graphics& g, juce::Rectangle<float> column, int band) const
{
    // The threshold on the display's -90..0 dB scale, as a dashed line
    // across the band; none in a band too narrow to hold one.
    const float yT = axis::levelToY (thresholds[(size_t) band]->load(), -90.0f, 0.0f, column);
    const float lineFrom = column.getX() + 2.0f, lineTo = column.getRight() - 2.0f;
    // The line is inset by 2 px at each end, so a column of about 4 px or less has no room for it.
    if (lineTo - lineFrom >= 0.1f)
    {
        const float dashes[] = { 4.0f, 3.0f };
        g.setColour (colour.withAlpha ((juce::uint8) 0xCC));
        g.drawDashedLine ({ lineFrom, yT, lineTo, yT }, dashes, 2, 1.2f);
    }
}

void DynamicsPanel::paintMeter (juce::Graphics& g, juce::Rectangle<float> column, int band) const
{
    // The held reduction hangs from the top of the bar; 12 dB fills it.
    const auto bar = bandmeter::barIn (column);
    // A repaint may cover just part of the display; a meter whose bar and texts all lie outside it
    // is skipped.
    if (! g.clipRegionIntersects (bandmeter::areaOf (bar).getSmallestIntegerContainer()))
        return;
    bandmeter::drawBacking (g, bar);
    g.setColour (theme::hot.withAlpha ((juce::uint8) 0xD9));
    g.fillRoundedRectangle (bar.withHeight (fillOf (bar, band)), 3.0f);
    // The text has to be built as in refresh(), which decides by it whether the value's row is
    // repainted.
    bandmeter::drawTexts (g, bar, band, "-" + text::oneDecimal (grHold[band]));
}
} // namespace orvo
