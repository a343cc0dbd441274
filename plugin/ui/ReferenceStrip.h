#pragma once
#include "RepaintWhenChanged.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// Overview of the loaded reference track at the end of the listening row: the
// part already played in the accent colour, the rest grey, the name on top.
// A click or drag moves the reference's playback there. Everything it shows
// is read from the processor at paint time; the editor's timer asks for a
// repaint only when that changed.
class ReferenceStrip : public juce::Component
{
public:
    explicit ReferenceStrip (OrvoMasterProcessor&);
    ~ReferenceStrip() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The window's tick: repaints the strip only when what it shows changed.
    void refresh();

    OrvoMasterProcessor& processor;

private:
    void seekTo (float x);

    // What decides the strip's pixels.
    struct Shown
    {
        bool loaded = false;
        const float* overview = nullptr; // a new load brings a new overview
        int playedBars = 0;
        juce::String name;
        bool operator== (const Shown& other) const
        {
            return loaded == other.loaded && overview == other.overview && playedBars == other.playedBars && name == other.name;
        }
    };
    RepaintWhenChanged<Shown> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceStrip)
};
} // namespace orvo
