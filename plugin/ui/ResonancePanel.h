#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Resonance module.
class ResonancePanel : public ModulePanel
{
public:
    explicit ResonancePanel (OrvoMasterProcessor&);
    ~ResonancePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResonancePanel)
};
} // namespace orvo
