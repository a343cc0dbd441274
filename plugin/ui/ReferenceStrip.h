#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// Overview of the loaded reference track at the end of the listening row.
// The editor's timer repaints it every tick.
class ReferenceStrip : public juce::Component
{
public:
    explicit ReferenceStrip (OrvoMasterProcessor&);
    ~ReferenceStrip() override;

    OrvoMasterProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceStrip)
};
} // namespace orvo
