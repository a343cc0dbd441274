/*
 * Shows a limiter's history and held gain reduction, and binds its knobs, choice boxes and
 * true-peak switch to their parameters. The meters are driven from outside: feedTick takes the
 * reduction, output peak and ceiling, passes them to the history and updates the held value that
 * paintStrip draws. feedTick and paintStrip share meterColumnIn and barFill, so the areas marked
 * for repainting are the ones painted, and the tick's idea of the bar's height is the drawn one.
 */
#include "MaximizerPanel.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
namespace
{
constexpr float barFullScaleDb = 24.0f; // the bar reaches its bottom at 24 dB

// The meter column at the strip's right end: its caption, the bar's track
// and the readout beside the bar.
struct MeterColumn
{
    juce::Rectangle<int> caption, bar, readout;
};

// For a strip of 800 by 180 at the origin the column starts at x 676 and y 30 and is 100 wide: 16
// px of caption, then a bar 26 wide and 116 high, with a 68 px readout to its right from x 708.
// The minimums and the zero floors keep sizes from going negative in a small strip.
MeterColumn meterColumnIn (juce::Rectangle<int> strip)
{
    auto r = strip.reduced (14, 10);
    const auto labelRow = r.removeFromTop (16);
    const auto columnWidth = juce::jmin (r.getWidth(), 120);
    auto meter = juce::Rectangle<int> (r.getRight() - columnWidth + 10, labelRow.getBottom() + 4,
                                       juce::jmax (columnWidth - 20, 0), juce::jmax (r.getHeight() - 8, 0));
    MeterColumn column;
    column.caption = meter.removeFromTop (16);
    const auto barWidth = juce::jmin (meter.getWidth(), 26);
    column.bar = { meter.getX(), meter.getY(), barWidth, juce::jmax (meter.getHeight() - 4, 0) };
    column.readout = { meter.getX() + barWidth + 6, meter.getY(), juce::jmax (meter.getWidth() - barWidth - 6, 0), meter.getHeight() };
    return column;
}

// How far the held reduction reaches down a bar of that height, in whole
// pixels, so that a tick repaints the bar only when it moves by one.
int barFill (int barHeight, float heldDb)
{
    // A bar 116 high is filled 29 px at 6 dB and 58 px at 12 dB. From 24 dB up it stays full.
    return juce::roundToInt ((float) barHeight * juce::jlimit (0.0f, 1.0f, heldDb / barFullScaleDb));
}
} // namespace

MaximizerPanel::MaximizerPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[6],
                   "The limiter: Threshold makes it louder, Ceiling is the level nothing passes. Character changes how it grabs and lets go.",
                   {}),
      thresholdKnob ("Threshold", theme::accent),
      ceilingKnob ("Ceiling", theme::accent),
      releaseKnob ("Release", theme::accent),
      linkKnob ("Stereo Link", theme::accent),
      characterBox ("Character"),
      qualityBox ("True-peak detail"),
      truePeakToggle ("True Peak", theme::accent)
{
    addAndMakeVisible (history);

    const std::pair<Knob*, const char*> knobs[] = {
        { &thresholdKnob, "max_threshold" }, { &ceilingKnob, "max_ceiling" }, { &releaseKnob, "max_release" }, { &linkKnob, "max_link" }
    };
    for (auto [knob, id] : knobs)
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->repaint();
        knob->bind (p.apvts, id);
        addAndMakeVisible (*knob);
    }
    linkKnob.slider.setTooltip ("100 %: both channels are always turned down together, so the stereo picture never moves. "
                                "Lower: a peak on one side pulls the other side down less, which is louder but can shift the image a little.");

    // A combo box passes its tooltip on to its text label.
    characterBox.bind (p.apvts, "max_mode");
    characterBox.combo.setTooltip ("Clean: neutral. Punch / Loud: a soft clipper shaves the tips first. "
                                   "Transparent: looks further ahead and holds long loud passages steady, so it is hard to hear working. "
                                   "Smooth: slower and more glued. Aggressive: fast and forward.");
    qualityBox.bind (p.apvts, "max_quality");
    qualityBox.combo.setTooltip ("How many points between two samples are checked for peaks. "
                                 "4x is the usual standard; 8x and 16x catch the last tenths of a dB, for a little more processing.");

    truePeakToggle.button.setColour (juce::ToggleButton::tickColourId, colour);
    truePeakToggle.bind (p.apvts, "max_truepeak");

    addAndMakeVisible (characterBox);
    addAndMakeVisible (qualityBox);
    addAndMakeVisible (truePeakToggle);
}

MaximizerPanel::~MaximizerPanel() = default;

// Nothing is polled here; the values that move arrive through feedTick.
void MaximizerPanel::refresh() {}

void MaximizerPanel::feedTick (float grDb, float outputPeak, float ceilingDb)
{
    // grDb is positive for reduction. A larger value takes over at once, otherwise the held one
    // loses a tenth per tick: 6 dB followed by no reduction gives 5.4, then 4.86.
    grHold = grHold < grDb ? grDb : 0.9f * grHold;
    // The history gets the reduction as it came in, not the held value.
    history.push (outputPeak, grDb, ceilingDb);

    // Worked out again from the panel's size, as no strip is passed in here. It must be the same
    // strip that paintStrip is given, or the repainted areas would miss the meter.
    const auto meter = meterColumnIn (zonesFor (getWidth(), getHeight()).strip);
    shownBarFill.show (*this, meter.bar, barFill (meter.bar.getHeight(), grHold));
    // Keyed by the text rather than the number, so a change too small to alter the shown decimal
    // counts as no change.
    shownReadout.show (*this, meter.readout, text::oneDecimal (-grHold));
}

void MaximizerPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    history.setBounds (controls);

    // The margins, the 16 px row and the 120 px column repeat the figures in meterColumnIn and
    // have to change together with them. The controls take 618 px across, so they fit in full from
    // a strip width of 766.
    auto r = strip.reduced (14, 10);
    r.removeFromTop (16);   // the label row
    r.removeFromRight (120); // the meter column

    thresholdKnob.setBounds (r.removeFromLeft (140).reduced (4));
    for (auto* knob : { &ceilingKnob, &releaseKnob, &linkKnob })
        knob->setBounds (r.removeFromLeft (96).reduced (4, 18));
    r.removeFromLeft (10);

    // Boxes, gaps and toggle add up to 132 px, which takes a strip 168 high once the label row and
    // margins are counted.
    auto choices = r.removeFromLeft (180);
    characterBox.setBounds (choices.removeFromTop (44).reduced (6, 0));
    choices.removeFromTop (6);
    qualityBox.setBounds (choices.removeFromTop (44).reduced (6, 0));
    choices.removeFromTop (10);
    truePeakToggle.setBounds (choices.removeFromTop (28).reduced (14, 0));
}

void MaximizerPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    drawSectionLabel (g, strip.reduced (14, 10).removeFromTop (16), "Lookahead brick-wall limiter", colour);

    const auto meter = meterColumnIn (strip);
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("GAIN REDUCTION", meter.caption, juce::Justification::centred, true);

    const auto bar = meter.bar.toFloat();
    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (bar, 3.0f);
    g.setColour (theme::hot);
    // Uses the same whole-pixel height that feedTick compares, so what is drawn matches what was
    // last announced.
    g.fillRoundedRectangle (bar.withHeight ((float) barFill (meter.bar.getHeight(), grHold)), 3.0f);

    g.setColour (theme::text);
    g.setFont (theme::font (20.0f, true));
    // The held value is positive, so it is negated to read as a reduction: 5.4 dB shows as -5.4.
    g.drawText (text::oneDecimal (-grHold), meter.readout, juce::Justification::centred, true);
}
} // namespace orvo
