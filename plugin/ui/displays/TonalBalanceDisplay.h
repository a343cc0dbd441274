#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The finished master against the assistant's target, octave by octave.
class TonalBalanceDisplay : public juce::Component
{
public:
    explicit TonalBalanceDisplay (OrvoMasterProcessor&);
    ~TonalBalanceDisplay() override;

    OrvoMasterProcessor& processor;
    int targetIndex = 0;
    juce::String targetName;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalBalanceDisplay)
};
} // namespace orvo
