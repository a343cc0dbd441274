#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Dynamics module.
class DynamicsPanel : public ModulePanel
{
public:
    explicit DynamicsPanel (OrvoMasterProcessor&);
    ~DynamicsPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsPanel)
};
} // namespace orvo
