#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Low End module.
class LowEndPanel : public ModulePanel
{
public:
    explicit LowEndPanel (OrvoMasterProcessor&);
    ~LowEndPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowEndPanel)
};
} // namespace orvo
