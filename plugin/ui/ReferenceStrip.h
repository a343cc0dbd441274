#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// Overview of the loaded reference track at the end of the listening row: the
// part already played in the accent colour, the rest grey, the name on top.
// A click or drag moves the reference's playback there. Everything it shows
// is read from the processor at paint time; the editor's timer repaints it.
class ReferenceStrip : public juce::Component
{
public:
    explicit ReferenceStrip (OrvoMasterProcessor&);
    ~ReferenceStrip() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    OrvoMasterProcessor& processor;

private:
    void seekTo (float x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceStrip)
};
} // namespace orvo
