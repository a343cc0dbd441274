#pragma once
#include "ChoiceBox.h"
#include "Knob.h"
#include "ModulePanel.h"
#include "RepaintWhenChanged.h"
#include "displays/TapeDisplay.h"

namespace orvo
{
// Tape saturation with head bump and high roll-off: the tape display, four
// knobs, the tape speed box and a short guide to reading the display.
class TapePanel : public ModulePanel
{
public:
    explicit TapePanel (OrvoMasterProcessor& processor);
    ~TapePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;
    void paintStrip (juce::Graphics& g, juce::Rectangle<int> strip) override;

    TapeDisplay display;
    Knob driveKnob, bumpKnob, highKnob, mixKnob;
    ChoiceBox speedBox;
    juce::Rectangle<int> noteArea;

private:
    // The settings the display was last repainted for; it is built showing the current ones.
    RepaintWhenChanged<PictureCache::Key> shownSettings { display.settings() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapePanel)
};
} // namespace orvo
