#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Clipper module.
class ClipperPanel : public ModulePanel
{
public:
    explicit ClipperPanel (OrvoMasterProcessor&);
    ~ClipperPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipperPanel)
};
} // namespace orvo
