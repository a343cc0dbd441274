#pragma once
#include "ChoiceBox.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
#include "Toggle.h"
#include "displays/EqDisplay.h"

#include <array>

namespace orvo
{
// The eight-band equalizer: the curve display above, and in the strip a row
// of band buttons with one set of controls that is re-bound to whichever band
// is selected (by its button or its node), plus a readout of how far that
// band's dynamic gain is moving.
class EqPanel : public ModulePanel
{
public:
    explicit EqPanel (OrvoMasterProcessor& processor);
    ~EqPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    // Binds the band controls to band b (0..7) and colours them in its colour.
    // The display's selected band is the caller's to set.
    void bindBand (int b);

    // The readout beside the Dynamic switch: "static" while the switch is off,
    // else how far the held gain moves, lit in the band's colour above 0.1 dB.
    struct DynamicReadout
    {
        juce::String text;
        juce::Colour colour;

        bool operator== (const DynamicReadout& other) const { return text == other.text && colour == other.colour; }
    };
    static DynamicReadout dynamicReadout (bool dynamicOn, float heldDb, juce::Colour bandColour);

    EqDisplay display;
    std::array<juce::TextButton, EqDisplay::numBands> bandButtons;
    Toggle bandOnToggle, dynamicToggle;
    ChoiceBox typeBox, bandChannelBox;
    Knob freqKnob, gainKnob, qKnob, thresholdKnob, rangeKnob;

    // The dynamic controls' part of the strip, empty before the first layout.
    juce::Rectangle<int> dynArea;
    // Where the readout is drawn: right of the Dynamic switch, as tall as it.
    juce::Rectangle<int> readoutArea() const;
    // Per band the held dynamic gain in dB (signed) that the readout shows.
    std::array<float, EqDisplay::numBands> dynHold {};
    int band = 1;

private:
    void selectBandFromButton (int b);
    DynamicReadout currentReadout() const;

    RepaintWhenChanged<DynamicReadout> shownReadout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPanel)
};
} // namespace orvo
