#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Vintage Comp module.
class VintagePanel : public ModulePanel
{
public:
    explicit VintagePanel (OrvoMasterProcessor&);
    ~VintagePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VintagePanel)
};
} // namespace orvo
