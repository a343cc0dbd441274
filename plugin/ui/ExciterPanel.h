#pragma once
#include "ChoiceBox.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "displays/CrossoverDisplay.h"

#include <array>
#include <memory>

namespace orvo
{
// The three-band exciter: the bands over the output spectrum, each with a
// small graph of how its curve bends the signal, a mode box and an amount
// knob per band and the global mix.
class ExciterPanel : public ModulePanel
{
public:
    explicit ExciterPanel (OrvoMasterProcessor& processor);
    ~ExciterPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    // A band's output for an input level at a mode and an amount in percent,
    // with the exciter's own curve, drive and blend (the global mix left out).
    static float transfer (int mode, float amountPercent, float input);
    // The graph of that transfer from -1 to +1 in steps of 0.05, -1 at the
    // bottom and left of the box, the output limited to the box.
    static juce::Path transferPath (juce::Rectangle<float> box, int mode, float amountPercent);

    CrossoverDisplay display;
    std::array<std::unique_ptr<ChoiceBox>, 3> modeBoxes;
    std::array<std::unique_ptr<Knob>, 3> amountKnobs;
    Knob mixKnob;

private:
    void paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const;

    std::array<std::atomic<float>*, 3> amounts {}, modes {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExciterPanel)
};
} // namespace orvo
