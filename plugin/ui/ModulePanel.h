#pragma once
#include "ChoiceBox.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// Base of the panels in the window's main area: a description header (with a
// "WORKS ON" channel box for modules that have one), the controls area for the
// subclass's displays, and a recessed strip along the bottom for its controls.
class ModulePanel : public juce::Component
{
public:
    ModulePanel (OrvoMasterProcessor& processor, juce::Colour colour,
                 const juce::String& description, const juce::String& channelParamId);
    ~ModulePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Per-tick update while the panel is shown: take the module's published
    // values, update held values, feed the display and repaint what changed.
    virtual void refresh() = 0;
    // Places the subclass's children; called only from resized().
    virtual void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) = 0;
    // Draws captions and readouts over the strip's pocket; called only from paint().
    virtual void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip);

    OrvoMasterProcessor& processor;
    const juce::Colour colour;
    const juce::String description;
    std::unique_ptr<ChoiceBox> channelBox;
    bool showStrip = true;

    // The panel's zones for a panel of the given size.
    struct Zones
    {
        juce::Rectangle<int> header, controls, strip, channelBox;
    };
    static Zones zonesFor (int width, int height);

private:
    void paintHeader (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulePanel)
};

// A strip caption: bold, upper case, centred, shortened with an ellipsis.
void drawSectionLabel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);
} // namespace orvo
