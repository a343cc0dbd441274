#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Exciter module.
class ExciterPanel : public ModulePanel
{
public:
    explicit ExciterPanel (OrvoMasterProcessor&);
    ~ExciterPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExciterPanel)
};
} // namespace orvo
