/*
 * Shows the clipper's settings and how much it clips now. Each refresh() takes the processor's
 * latest clip reading, pushes it into the display's history and folds it into a falling peak, then
 * repaints what that changed. layout() stores the readout's rectangle, which refresh() repaints
 * and paintStrip() draws in, so it has to run before either can reach the right area.
 */
#include "ClipperPanel.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
ClipperPanel::ClipperPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[5],
                   "Shaves the very tips off the loudest hits before the limiter, so the limiter has less to do and the kick stays solid.",
                   "clip_chan"),
      display (p),
      driveKnob ("Extra Drive", theme::accent),
      ceilingKnob ("Clip At", theme::accent),
      softKnob ("Softness", theme::accent)
{
    addAndMakeVisible (display);
    for (auto* knob : { &driveKnob, &ceilingKnob, &softKnob })
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->repaint();
        addAndMakeVisible (*knob);
    }
    driveKnob.bind (p.apvts, "clip_drive");
    ceilingKnob.bind (p.apvts, "clip_ceiling");
    softKnob.bind (p.apvts, "clip_soft");
}

ClipperPanel::~ClipperPanel() = default;

void ClipperPanel::refresh()
{
    // Taking the reading and leaving 0 is one step, so a value stored in between is not wiped
    // unseen.
    const auto clipped = processor.clipper.clipDb.exchange (0.0f);
    const bool moved = display.push (clipped);
    // A higher reading is taken at once; otherwise the peak falls 10 % per refresh: 4.0 goes to
    // 3.6, 3.24 and then 2.92, where the text turns from hot to warn.
    display.peak = juce::jmax (0.9f * display.peak, clipped);

    // Only what changed is repainted: the whole display when a setting it draws
    // changed (by a knob, the host, undo or a slot alike), the bar field while
    // any bar is on screen, the readout when its text or colour changes.
    shownSettings.show (display, display.getLocalBounds(), display.settings());
    if (moved)
        display.repaint (display.historyArea());
    const auto peak = display.peak;
    // The suffix is only compared, not drawn: 3.04 and 3.0 both read "3.0" but differ in colour.
    // Its limits have to match those in paintStrip().
    shownReadout.show (*this, readoutArea, text::oneDecimal (peak) + (peak > 3.0f ? "h" : peak > 1.5f ? "w" : ""));
}

void ClipperPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    auto r = strip.reduced (14, 10);
    r.removeFromTop (18);
    // Cut off before the knobs, so a narrow strip squeezes the Softness knob first.
    readoutArea = r.removeFromRight (180);
    driveKnob.setBounds (r.removeFromLeft (170).reduced (4));
    ceilingKnob.setBounds (r.removeFromLeft (130).reduced (6, 16));
    softKnob.setBounds (r.removeFromLeft (130).reduced (6, 16));
}

void ClipperPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    auto r = strip.reduced (14, 10);
    const auto labelRow = r.removeFromTop (18);
    drawSectionLabel (g, labelRow, "4x oversampled clipper (before the limiter)", colour);

    auto readout = readoutArea.reduced (10, 6);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("CLIPPING NOW", readout.removeFromTop (16), juce::Justification::centred, true);

    const auto peak = display.peak;
    g.setColour (peak > 3.0f ? theme::hot : peak > 1.5f ? theme::warn : theme::text);
    g.setFont (theme::font (28.0f, true));
    g.drawText (text::oneDecimal (peak) + " dB", readout.removeFromTop (44), juce::Justification::centred, true);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawFittedText ("The Maximizer threshold drives into the clipper. Clip At above the limiter ceiling = limiter keeps that share. Softness 0 % = hard (bite).",
                      readout, juce::Justification::centredTop, 3, 0.0f);
}
} // namespace orvo
