#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Match EQ module.
class MatchPanel : public ModulePanel
{
public:
    explicit MatchPanel (OrvoMasterProcessor&);
    ~MatchPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchPanel)
};
} // namespace orvo
