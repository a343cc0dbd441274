#pragma once
#include "ModulePanel.h"

namespace orvo
{
// Panel of the Tape module.
class TapePanel : public ModulePanel
{
public:
    explicit TapePanel (OrvoMasterProcessor&);
    ~TapePanel() override;

    void refresh() override;
    void layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapePanel)
};
} // namespace orvo
