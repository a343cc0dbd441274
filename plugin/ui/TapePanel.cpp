/*
 * Panel for the tape module: four knobs and a speed box bound to their parameters, a display, and
 * a fixed note beside the controls. Each refresh takes the drive peak from the processor, turns it
 * into a slowly falling level in display.loudest, and repaints no more of the display than has
 * changed. layout sets the noteArea that paintStrip fills, so it has to run first.
 */
#include "TapePanel.h"
#include "../PluginProcessor.h"
#include "theme/Theme.h"

namespace orvo
{
TapePanel::TapePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[10],
                   "Tape colour: gentle saturation that rounds the loudest parts, a low bump, and a softer top. Slower tape = darker and fatter.",
                   "tape_chan"),
      display (p),
      driveKnob ("Drive", theme::accent),
      bumpKnob ("Low Bump", theme::accent),
      highKnob ("High Softening", theme::accent),
      mixKnob ("Mix", theme::accent),
      speedBox ("Tape Speed")
{
    addAndMakeVisible (display);
    const std::pair<Knob*, const char*> knobs[] = {
        { &driveKnob, "tape_drive" }, { &bumpKnob, "tape_bump" }, { &highKnob, "tape_high" }, { &mixKnob, "tape_mix" }
    };
    for (auto [knob, id] : knobs)
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->repaint();
        knob->bind (p.apvts, id);
        addAndMakeVisible (*knob);
    }
    speedBox.bind (p.apvts, "tape_speed");
    addAndMakeVisible (speedBox);

    driveKnob.slider.setTooltip ("How hard the tape is hit. Quiet parts keep their level, loud parts are rounded off.");
    bumpKnob.slider.setTooltip ("The low-end lift tape heads add: around 40 Hz at 7.5 ips, 60 Hz at 15 ips, 105 Hz at 30 ips.");
    highKnob.slider.setTooltip ("Makes the top end saturate first, so bright hats and cymbals lose their edge the way they do on tape.");
}

TapePanel::~TapePanel() = default;

void TapePanel::refresh()
{
    // Reads and clears in one step, so a peak written between a separate read and reset cannot be
    // lost.
    const auto peak = processor.tape.drivePeak.exchange (0.0f);
    const auto before = display.loudest;
    // A louder peak is taken at once; without one the marker loses a tenth per tick: 1.0, 0.9,
    // 0.81.
    display.loudest = display.loudest < peak ? peak : 0.9f * display.loudest;
    // The whole display when a setting it draws changed, whoever changed it;
    // otherwise only the marker, which is drawn only above 0.0001.
    shownSettings.show (display, display.getLocalBounds(), display.settings());
    // Testing the old level as well gives one last repaint that erases the marker: a fall from
    // 0.000105 to 0.0000945 ends its drawing, but the old marker still has to be cleared.
    if (display.loudest != before && (display.loudest > 0.0001f || before > 0.0001f))
        display.repaint (display.markerArea());
}

void TapePanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    auto r = strip.reduced (14, 10);
    r.removeFromTop (18);
    // The fixed columns take 150 + 130 + 3 x 108 + 10 = 614 px, so a strip 900 px wide leaves 258
    // of its inner 872 px for the note.
    driveKnob.setBounds (r.removeFromLeft (150).reduced (4));
    const auto speedColumn = r.removeFromLeft (130);
    speedBox.setBounds (speedColumn.getX() + (speedColumn.getWidth() - 118) / 2, r.getY() + (r.getHeight() - 46) / 2, 118, 46);
    for (auto* knob : { &bumpKnob, &highKnob, &mixKnob })
        knob->setBounds (r.removeFromLeft (108).reduced (4, 18));
    r.removeFromLeft (10);
    noteArea = r;
}

void TapePanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    drawSectionLabel (g, strip.reduced (14, 10).removeFromTop (18), "Tape (2x oversampled)", colour);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.5f, false));
    g.drawFittedText ("The red line on the curve is your loudest moment: left of the bend it is clean, on the bend it is being rounded.\n"
                      "Start around 30 % drive at 15 ips.",
                      noteArea.reduced (4, 2), juce::Justification::topLeft, 8, 0.0f);
}
} // namespace orvo
