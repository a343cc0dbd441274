#pragma once
#include "BandMeter.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/CrossoverDisplay.h"

#include <array>
#include <memory>

namespace orvo
{
// The three-band compressor: the bands over the output spectrum with each
// band's threshold and gain-reduction meter, five knobs per band and the
// global knee and mix.
class DynamicsPanel : public ModulePanel
{
public:
    explicit DynamicsPanel (OrvoMasterProcessor& processor);
    ~DynamicsPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    CrossoverDisplay display;
    // Band b's Threshold, Ratio, Makeup, Attack and Release at 5b to 5b + 4.
    std::array<std::unique_ptr<Knob>, 15> knobs;
    Knob kneeKnob, mixKnob;
    // Held gain reduction per band in dB, positive.
    float grHold[3] {};

private:
    void paintThreshold (juce::Graphics& g, juce::Rectangle<float> column, int band) const;
    void paintMeter (juce::Graphics& g, juce::Rectangle<float> column, int band) const;
    // The reduction bar's fill height over a band's column, in 1/256 px steps.
    float fillOf (juce::Rectangle<float> bar, int band) const;

    std::array<std::atomic<float>*, 3> thresholds {};
    std::array<bandmeter::Shown, 3> meterShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsPanel)
};
} // namespace orvo
