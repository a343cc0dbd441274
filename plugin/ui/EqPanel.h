#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Equalizer module.
class EqPanel : public ModulePanel
{
public:
    explicit EqPanel (OrvoMasterProcessor&);
    ~EqPanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqPanel)
};
} // namespace orvo
