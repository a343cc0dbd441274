#pragma once
#include "BandMeter.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/CrossoverDisplay.h"

#include <array>
#include <memory>

namespace orvo
{
// The three-band transient shaper: the bands over the output spectrum, each
// with a centre-zero meter of the gain the shaper applies, and an Attack and
// a Sustain knob per band.
class TransientsPanel : public ModulePanel
{
public:
    explicit TransientsPanel (OrvoMasterProcessor& processor);
    ~TransientsPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    CrossoverDisplay display;
    std::array<std::unique_ptr<Knob>, 3> attackKnobs, sustainKnobs;
    // Held applied gain per band in dB, signed.
    float activityHold[3] {};

private:
    void paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const;
    // The activity bar's fill height from its centre line, in 1/256 px steps.
    float fillOf (juce::Rectangle<float> bar, int band) const;
    juce::String valueText (int band) const;

    std::array<bandmeter::Shown, 3> meterShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientsPanel)
};
} // namespace orvo
