/*
 * Shares one set of controls among all the equalizer's bands by re-binding them. A band button
 * writes the display's selection and then calls the same callback that a node in the display uses,
 * and both routes end in bindBand. On each refresh the processor's dynamic-gain peaks are
 * collected into dynHold, the spectra are fed, and the readout is compared with what was last
 * shown. layout stores dynArea, from which the divider and the readout take their place, so
 * nothing useful can be drawn there until it has run.
 */
#include "EqPanel.h"
#include "BandMeter.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

#include <cmath>

namespace orvo
{
EqPanel::EqPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[0],
                   "Eight bands, each for stereo, mid or side. Any bell or shelf can be dynamic: it only moves when that frequency gets loud.",
                   {}),
      display (p),
      bandOnToggle ("Band On", theme::accent),
      dynamicToggle ("Dynamic", theme::accent),
      typeBox ("Type"),
      bandChannelBox ("Channel"),
      freqKnob ("Frequency", theme::accent),
      gainKnob ("Gain", theme::accent),
      qKnob ("Q", theme::accent),
      thresholdKnob ("Threshold", theme::accent),
      rangeKnob ("Range", theme::accent)
{
    addAndMakeVisible (display);
    display.onBandSelected = [this] (int b) { bindBand (b); };

    for (int i = 0; i < EqDisplay::numBands; ++i)
    {
        auto& button = bandButtons[(size_t) i];
        button.setButtonText (juce::String (i + 1));
        button.setClickingTogglesState (false); // lit only by bindBand
        button.setColour (juce::TextButton::buttonOnColourId, theme::bandColours[(size_t) i].withAlpha ((juce::uint8) 0x73));
        button.onClick = [this, i] { selectBandFromButton (i); };
        addAndMakeVisible (button);
    }

    // Naming the list's type lets pointers to different control classes convert to Component
    // pointers; a plain braced list would not compile.
    for (auto* control : std::initializer_list<juce::Component*> { &bandOnToggle, &typeBox, &bandChannelBox, &freqKnob, &gainKnob,
                                                                   &qKnob, &dynamicToggle, &thresholdKnob, &rangeKnob })
        addAndMakeVisible (*control);

    dynamicToggle.button.setTooltip ("Dynamic: the band's gain moves by up to Range, but only while the level around its frequency is above Threshold. "
                                     "Negative Range tames a harsh or boomy spot only when it sticks out. Works on bells and shelves.");
    // Replaces the placeholder accent colours and makes the first bindings. The band member starts
    // at 1, so this is the second band; display.selectedBand is not set here and has to start at
    // the same band for button and node to agree.
    bindBand (band);
}

EqPanel::~EqPanel() = default;

void EqPanel::selectBandFromButton (int b)
{
    if (b == display.selectedBand)
        return;
    // Writing the field does not notify anyone, so the callback is called by hand. The selection
    // is set first, so that code run by the callback already sees the new band.
    display.selectedBand = b;
    if (display.onBandSelected)
        display.onBandSelected (b);
    display.repaint();
}

void EqPanel::bindBand (int b)
{
    band = b;
    const auto c = theme::bandColours[(size_t) b];
    auto& state = processor.apvts;

    for (auto* toggle : { &bandOnToggle, &dynamicToggle })
        toggle->button.setColour (juce::ToggleButton::tickColourId, c);

    // All nine controls must be bound to the same b: one left out would go on editing the band
    // selected before.
    bandOnToggle.bind (state, id::eq (b, "on"));
    typeBox.bind (state, id::eq (b, "type"));
    bandChannelBox.bind (state, id::eq (b, "chan"));
    freqKnob.bind (state, id::eq (b, "freq"));
    gainKnob.bind (state, id::eq (b, "gain"));
    qKnob.bind (state, id::eq (b, "q"));
    dynamicToggle.bind (state, id::eq (b, "dyn"));
    thresholdKnob.bind (state, id::eq (b, "thresh"));
    rangeKnob.bind (state, id::eq (b, "range"));

    for (auto* knob : { &freqKnob, &gainKnob, &qKnob, &thresholdKnob, &rangeKnob })
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, c);
        knob->slider.repaint();
    }
    // Lights exactly one button. A notifying change would count as a click and lead back into
    // selectBandFromButton.
    for (int i = 0; i < EqDisplay::numBands; ++i)
        bandButtons[(size_t) i].setToggleState (i == b, juce::dontSendNotification);
    repaint();
}

void EqPanel::refresh()
{
    // Each band's dynamic gain of largest magnitude since the last tick; a
    // larger movement either way replaces the held one, a smaller one lets it fade.
    for (int b = 0; b < EqDisplay::numBands; ++b)
    {
        auto& held = dynHold[(size_t) b];
        // The exchange reads the peak and resets it in one step, so a peak written between two
        // ticks is neither lost nor counted twice. All bands are collected, not just the selected
        // one, so the readout is current as soon as another band is chosen.
        held = bandmeter::hold (held, processor.eqDynamicGainDb[b].exchange (0.0f));
    }

    display.inputAnalyzer.update (processor.inputScope, processor.sampleRate);
    display.outputAnalyzer.update (processor.outputScope, processor.sampleRate);
    // The spectra move on every tick; the readout only when its text or colour changes.
    display.refresh();
    shownReadout.show (*this, readoutArea(), currentReadout());
}

void EqPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    // removeFromLeft and removeFromTop take no more than is left, so a small strip gives empty
    // controls rather than negative sizes. The dynamic part begins 14 + 180 + 10 + 3 x 104 + 14 =
    // 530 px from the strip's left edge and takes the remaining width.
    auto s = strip.reduced (14, 10);
    auto row = s.removeFromTop (30);
    row.removeFromLeft (70); // the "BAND" caption
    for (auto& button : bandButtons)
        button.setBounds (row.removeFromLeft (44).reduced (3, 0));
    s.removeFromTop (14);

    auto left = s.removeFromLeft (180);
    bandOnToggle.setBounds (left.removeFromTop (30).reduced (20, 0));
    left.removeFromTop (8);
    typeBox.setBounds (left.removeFromTop (44).reduced (10, 0));
    left.removeFromTop (4);
    bandChannelBox.setBounds (left.removeFromTop (44).reduced (10, 0));

    s.removeFromLeft (10);
    for (auto* knob : { &freqKnob, &gainKnob, &qKnob })
        knob->setBounds (s.removeFromLeft (104).reduced (4, 0));
    s.removeFromLeft (14);
    dynArea = s;

    auto d = dynArea.reduced (8, 0);
    dynamicToggle.setBounds (d.removeFromTop (28).removeFromLeft (110));
    d.removeFromTop (4);
    for (auto* knob : { &thresholdKnob, &rangeKnob })
        knob->setBounds (d.removeFromLeft (96).reduced (2, 0));
}

void EqPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    g.setColour (theme::textDim);
    g.setFont (theme::font (12.0f, true));
    // Repeats layout's insets by hand: 14 and 10 px in, at most 64 of the 70 px kept free for the
    // caption, and never a negative size.
    g.drawText ("BAND", strip.getX() + 14, strip.getY() + 10, juce::jmax (juce::jmin (64, strip.getWidth() - 28), 0),
                juce::jmax (juce::jmin (30, strip.getHeight() - 20), 0), juce::Justification::centredLeft, true);

    if (dynArea.getHeight() > 0)
    {
        g.setColour (theme::outline);
        g.fillRect (dynArea.getX(), dynArea.getY(), 1, dynArea.getHeight());
    }

    // Built by the same function that refresh compares with, so the text painted is the text that
    // decides whether to repaint.
    const auto shown = currentReadout();
    g.setColour (shown.colour);
    g.setFont (theme::font (11.5f, true));
    g.drawText (shown.text, readoutArea(), juce::Justification::centredLeft, true);
}

juce::Rectangle<int> EqPanel::readoutArea() const
{
    // 126 is the 8 px inset, the 110 px switch and an 8 px gap; 134 adds 8 px on the right. A
    // dynamic area 200 px wide leaves 66 px for the text.
    return { dynArea.getX() + 126, dynArea.getY(), juce::jmax (dynArea.getWidth() - 134, 0), juce::jmin (28, dynArea.getHeight()) };
}

EqPanel::DynamicReadout EqPanel::currentReadout() const
{
    const bool dynamicOn = processor.apvts.getRawParameterValue (id::eq (band, "dyn"))->load() > 0.5f;
    return dynamicReadout (dynamicOn, dynHold[(size_t) band], theme::bandColours[(size_t) band]);
}

EqPanel::DynamicReadout EqPanel::dynamicReadout (bool dynamicOn, float heldDb, juce::Colour bandColour)
{
    if (! dynamicOn)
        return { "static", theme::textDim };
    // Only a positive value needs its sign added, as a negative one brings its own. The colour
    // goes by magnitude, so -3 dB lights up like +3 dB, while -0.05 dB stays dim.
    return { "moving " + juce::String (heldDb > 0.0f ? "+" : "") + text::oneDecimal (heldDb) + " dB",
             std::abs (heldDb) > 0.1f ? bandColour.darker (0.3f) : theme::textDim };
}
} // namespace orvo
