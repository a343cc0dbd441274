#pragma once
#include "Knob.h"
#include "ModulePanel.h"
#include "Toggle.h"
#include "displays/CrossoverDisplay.h"
#include "displays/Vectorscope.h"

namespace orvo
{
// The stereo imager: a vectorscope with the output's correlation beside the
// crossover display, which carries a width bar over each band; a width knob
// per band and the mono-bass switch with its frequency.
class ImagerPanel : public ModulePanel
{
public:
    explicit ImagerPanel (OrvoMasterProcessor& processor);
    ~ImagerPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    // Left/right correlation of n sample pairs, -1 to +1. Silence, or one
    // silent channel, has no correlation to show and counts as 0.
    static float correlationOf (const float* left, const float* right, int n);
    // A band's width caption: "Low  +12.5%", "Mid  0%", "High  -40%", for
    // the width as set, not the float noise of its step.
    juce::String widthCaption (int band, float percent) const;

    CrossoverDisplay display;
    Vectorscope vectorscope;
    std::array<std::unique_ptr<Knob>, 3> widthKnobs;
    Toggle monoToggle;
    Knob belowKnob;

private:
    // The strip's inner area and its columns, shared by layout and paintStrip.
    struct StripGeometry
    {
        int ix, iy, iw, ih, gx, gw, colW;
        int columnX (int band) const { return ix + band * (colW + 8); }
    };
    static StripGeometry stripGeometry (juce::Rectangle<int> strip);

    void paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const;

    std::array<std::atomic<float>*, 3> widths {};
    float widthStep = 0.0f; // of all three widths' ranges

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImagerPanel)
};
} // namespace orvo
