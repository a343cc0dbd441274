#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Transients module.
class TransientsPanel : public ModulePanel
{
public:
    explicit TransientsPanel (OrvoMasterProcessor&);
    ~TransientsPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransientsPanel)
};
} // namespace orvo
