/*
 * Panel for the resonance tamer: it binds six knobs and a listening switch to the processor, lays
 * them out and shows the cuts being made. Each refresh folds the processor's current cuts into the
 * held values in display.reduction, and both the readout and paintStrip work from those held
 * values. layout has to run before the text areas mean anything, because readoutArea and
 * noteTextArea are cut out of the noteArea it sets.
 */
#include "ResonancePanel.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
namespace
{
// A held cut of 10 dB with no new cut behind it goes to 8, then 6.4, then 5.12 dB on the following
// ticks.
constexpr float holdDecay = 0.8f;     // per tick once a cut has stopped
constexpr float hotReadoutDb = 8.0f;  // above this the readout turns red
constexpr int resonanceModule = 8;
} // namespace

ResonancePanel::ResonancePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[8],
                   "Finds narrow peaks that stick out (harsh rings, whistles, a boomy note) and turns down just those, only while they stick out.",
                   "res_chan"),
      display (p),
      amountKnob ("Amount", theme::accent),
      sensitivityKnob ("Sensitivity", theme::accent),
      focusKnob ("Focus", theme::accent),
      speedKnob ("Speed", theme::accent),
      fromKnob ("From", theme::accent),
      toKnob ("To", theme::accent),
      hearRemovedButton ("Hear What Is Removed")
{
    addAndMakeVisible (display);

    // Paired with knobs() by position: entry i binds knob i. The loop runs to the size of knobs(),
    // so a knob added there needs an id at the same place here.
    const char* const ids[] = { "res_amount", "res_sens", "res_focus", "res_speed", "res_lo", "res_hi" };
    const auto all = knobs();
    for (size_t i = 0; i < all.size(); ++i)
    {
        all[i]->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        all[i]->bind (p.apvts, ids[i]);
        addAndMakeVisible (*all[i]);
    }
    amountKnob.slider.setTooltip ("How much of each resonance is taken away (up to 12 dB).");
    sensitivityKnob.slider.setTooltip ("How far a peak has to stick out before it counts. Higher finds more.");
    focusKnob.slider.setTooltip ("Low: also treats broad bumps. High: only very narrow rings.");
    speedKnob.slider.setTooltip ("How quickly it lets go again once a resonance has passed.");

    // The flag lives in the processor, so a reopened window shows it as it was.
    hearRemovedButton.setClickingTogglesState (true);
    hearRemovedButton.setTooltip ("Plays only what is being removed, so you can hear exactly what you are taking out. "
                                  "For listening only: it is never part of an export.");
    // Writes the flag straight to the processor. Restoring the state below uses
    // dontSendNotification, so building the panel does not run this handler.
    hearRemovedButton.onClick = [this] { processor.hearRemoved.store (hearRemovedButton.getToggleState()); };
    hearRemovedButton.setToggleState (p.hearRemoved.load(), juce::dontSendNotification);
    addAndMakeVisible (hearRemovedButton);
    shownReadout = RepaintWhenChanged<juce::String> (readoutText (strongestCut()));
    shownNote = RepaintWhenChanged<juce::String> (delayNote());
}

ResonancePanel::~ResonancePanel() = default;

std::array<Knob*, 6> ResonancePanel::knobs()
{
    return { &amountKnob, &sensitivityKnob, &focusKnob, &speedKnob, &fromKnob, &toKnob };
}

float ResonancePanel::strongestCut() const
{
    float strongest = 0.0f;
    for (const auto held : display.reduction)
        strongest = juce::jmax (strongest, held);
    return strongest;
}

void ResonancePanel::refresh()
{
    display.analyzer.update (processor.outputScope, processor.sampleRate);

    // A new cut shows at once; once it stops, it loses a fifth per tick.
    const auto& cuts = processor.resonanceTamer.displayCuts;
    for (int i = 0; i < ResonanceDisplay::numSlots; ++i)
    {
        const float cut = cuts[i].load (std::memory_order_relaxed);
        auto& held = display.reduction[i];
        held = held < cut ? cut : held * holdDecay;
    }

    // The spectrum and the cuts repaint where they move; of the strip only the
    // readout changes, and only when its text or colour does.
    display.refresh();
    const auto strongest = strongestCut();
    // The trailing h is only compared, never drawn. It makes crossing 8 dB count as a change even
    // where the text rounded to one decimal stays the same, as for 7.98 and 8.02, so the new
    // colour gets painted.
    shownReadout.show (*this, readoutArea(), readoutText (strongest) + (strongest > hotReadoutDb ? "h" : ""));
    shownNote.show (*this, noteTextArea(), delayNote()); // the host may have changed the rate
}

juce::String ResonancePanel::readoutText (float strongest)
{
    return "-" + text::oneDecimal (strongest) + " dB";
}

juce::String ResonancePanel::delayNote() const
{
    // The delay the processor reports for this module, at the rate it runs at.
    const double ms = 1000.0 * processor.moduleLatencySamples (resonanceModule) / processor.sampleRate;
    // Rounding to whole milliseconds means refresh repaints the note only when that number
    // changes: 2048 samples would give 43 ms at 48 kHz and 46 ms at 44.1 kHz.
    return "at the strongest resonance. This module delays the sound by about " + juce::String (juce::roundToInt (ms))
           + " ms; your DAW lines it up by itself.";
}

juce::Rectangle<int> ResonancePanel::noteTextArea() const
{
    // Skips the 16 px caption and the 38 px readout, the heights paintStrip takes off noteArea.
    // Change them together, or refresh repaints the wrong area.
    return noteArea.withTrimmedTop (16 + 38);
}

juce::Rectangle<int> ResonancePanel::readoutArea() const
{
    return noteArea.withTrimmedTop (16).withHeight (juce::jmin (38, juce::jmax (noteArea.getHeight() - 16, 0)));
}

void ResonancePanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    const int x = strip.getX(), y = strip.getY();
    const int W = juce::jmax (strip.getWidth() - 28, 0);
    const int hh = juce::jmax (strip.getHeight() - 20, 0);
    const int lab = juce::jmin (hh, 18);
    const int rest = hh - lab;
    const int side = juce::jmin (W, 200);
    const int cx = x + W - side + 22;
    const int cw = juce::jmax (side - 16, 0);
    const int r = juce::jmax (rest - 8, 0);

    const int bh = juce::jmin (r, 30);
    const int gap = juce::jmin (r - bh, 6);
    hearRemovedButton.setBounds (cx, y + lab + 14, cw, bh);
    noteArea = { cx, y + lab + 14 + bh + gap, cw, r - bh - gap };

    // Six equal columns with 4 px gaps, left of the switch column.
    const int step = (W - side - 20) / 6;
    // The 20 subtracted above is the five 4 px gaps. A strip 1000 px wide gives a step of 125:
    // knobs are 121 px wide, start every 129 px, and the last ends at x + 782, left of the switch
    // column at x + 794.
    const auto all = knobs();
    for (int i = 0; i < (int) all.size(); ++i)
        all[(size_t) i]->setBounds (x + 16 + i * (step + 4), y + lab + 22, juce::jmax (step - 4, 0), juce::jmax (rest - 24, 0));
}

void ResonancePanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const int W = juce::jmax (strip.getWidth() - 28, 0);
    const int lab = juce::jmin (juce::jmax (strip.getHeight() - 20, 0), 18);
    drawSectionLabel (g, { strip.getX() + 14, strip.getY() + 10, W, lab }, "Resonance tamer", colour);

    auto note = noteArea;
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("TAMING NOW", note.removeFromTop (16), juce::Justification::centred, true);

    const float strongest = strongestCut();
    // The same strict test as in refresh, so exactly 8.0 dB keeps the normal colour. If the two
    // tests differed, a colour change could miss its repaint.
    g.setColour (strongest > hotReadoutDb ? theme::hot : theme::text);
    g.setFont (theme::font (26.0f, true));
    g.drawText (readoutText (strongest), note.removeFromTop (38), juce::Justification::centred, true);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawFittedText (delayNote(), noteTextArea(), juce::Justification::centredTop, 4);
}
} // namespace orvo
