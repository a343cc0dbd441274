/*
 * Panel for the vintage compressor: seven knobs and a model box bound to their parameters, a
 * display, and a number telling how far the signal is turned down. Each refresh feeds the latest
 * reduction to the display's history and keeps a falling peak in display.peak, from which
 * paintStrip writes the number. layout sets readoutArea, which is both the place of that number
 * and the area refresh repaints.
 */
#include "VintagePanel.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
VintagePanel::VintagePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[11],
                   "One-band glue compressor in three flavours. Glue: firm and punchy. Opto: slow and smooth. Vari-Mu: soft, with tube colour.",
                   "vc_chan"),
      display (p),
      modelBox ("Model"),
      thresholdKnob ("Threshold", theme::accent),
      ratioKnob ("Ratio", theme::accent),
      attackKnob ("Attack", theme::accent),
      releaseKnob ("Release", theme::accent),
      makeupKnob ("Makeup", theme::accent),
      mixKnob ("Mix", theme::accent),
      ignoreBelowKnob ("Ignore Below", theme::accent)
{
    addAndMakeVisible (display);
    // Matched to knobs() by position, so the two lists have to keep the same order and length.
    const char* const ids[] = { "vc_thresh", "vc_ratio", "vc_attack", "vc_release", "vc_makeup", "vc_mix", "vc_hpf" };
    auto all = knobs();
    for (size_t i = 0; i < all.size(); ++i)
    {
        all[i]->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        all[i]->repaint();
        all[i]->bind (p.apvts, ids[i]);
        addAndMakeVisible (*all[i]);
    }
    ignoreBelowKnob.slider.setTooltip ("The compressor ignores everything below this frequency when it decides how much to turn down, so the kick does not make the whole track pump.");
    modelBox.bind (p.apvts, "vc_mode");
    addAndMakeVisible (modelBox);
}

VintagePanel::~VintagePanel() = default;

std::array<Knob*, 7> VintagePanel::knobs()
{
    return { &thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob, &makeupKnob, &mixKnob, &ignoreBelowKnob };
}

void VintagePanel::refresh()
{
    const auto reduction = processor.vintageComp.gainReductionDb.exchange (0.0f);
    // Held peak for the readout: 6 dB with nothing after it falls to 5.4, then 4.86. The history
    // below gets the raw reduction instead.
    display.peak = display.peak < reduction ? reduction : 0.9f * display.peak;
    // The whole display when a setting it draws changed, whoever changed it;
    // otherwise only the history, while it moves.
    shownSettings.show (display, display.getLocalBounds(), display.settings());
    if (display.push (reduction))
        display.repaint (display.historyArea());

    // Compared as text with one decimal, so a fall too small to change the printed number costs no
    // repaint.
    shownReadout.show (*this, readoutArea, text::oneDecimal (display.peak));
}

void VintagePanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    auto r = strip.reduced (14, 10);
    r.removeFromTop (18);
    readoutArea = r.removeFromRight (104).reduced (6, 4);

    const auto modelColumn = r.removeFromLeft (130);
    modelBox.setBounds (modelColumn.getX() + (modelColumn.getWidth() - 118) / 2, r.getY() + (r.getHeight() - 46) / 2, 118, 46);

    // The 12 is six 2 px gaps. A strip 1000 px wide leaves 738 px here, giving knobs 103 px wide
    // that start every 105 px, the last ending 733 px in.
    const auto knobWidth = juce::jmax ((r.getWidth() - 12) / 7, 0);
    auto all = knobs();
    for (size_t j = 0; j < all.size(); ++j)
        all[j]->setBounds (r.getX() + (int) j * (knobWidth + 2), r.getY() + 18, knobWidth, juce::jmax (r.getHeight() - 36, 0));
}

void VintagePanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    auto r = strip.reduced (14, 10);
    drawSectionLabel (g, r.removeFromTop (18), "Vintage compressor", colour);

    // A copy, since removeFromTop shrinks the rectangle it is called on and refresh still needs
    // the whole readoutArea.
    auto readout = readoutArea;
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("TURNING DOWN", readout.removeFromTop (16), juce::Justification::centred, true);

    g.setColour (theme::text);
    g.setFont (theme::font (24.0f, true));
    g.drawText ("-" + text::oneDecimal (display.peak), readout.removeFromTop (40), juce::Justification::centred, true);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawFittedText ("dB. For glue, aim for 1 to 3.", readout, juce::Justification::centredTop, 3, 0.0f);
}
} // namespace orvo
