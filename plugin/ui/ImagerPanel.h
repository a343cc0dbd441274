#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Imager module.
class ImagerPanel : public ModulePanel
{
public:
    explicit ImagerPanel (OrvoMasterProcessor&);
    ~ImagerPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImagerPanel)
};
} // namespace orvo
