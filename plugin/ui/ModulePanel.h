#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// Base of the window's thirteen panels: one per module and the tonal-balance
// view. The editor shows one at a time, gives all of them the same bounds and
// calls refresh() on the visible one every timer tick.
class ModulePanel : public juce::Component
{
public:
    ModulePanel (OrvoMasterProcessor& processorToUse, juce::Colour panelColour, juce::String descriptionText);
    ~ModulePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Per-tick update, run by the editor's timer while the panel is shown.
    virtual void refresh() = 0;
    // Places the subclass's children in the controls area and the strip.
    virtual void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) = 0;
    virtual void paintStrip (juce::Graphics&, juce::Rectangle<int> /*strip*/) {}

    OrvoMasterProcessor& processor;
    juce::Colour colour;
    juce::String description;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};
} // namespace orvo
