#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// What one area of a component showed when its repaint was last asked for,
// so that a tick repaints the area only when what it shows has changed.
// `Shown` is whatever decides the area's pixels: a text, a colour, a length
// in whole pixels.
template <typename Shown>
class RepaintWhenChanged
{
public:
    // Repaints `area` of `component` when `now` differs from what was shown.
    void show (juce::Component& component, juce::Rectangle<int> area, const Shown& now)
    {
        if (now == shown)
            return;
        shown = now;
        component.repaint (area);
    }

private:
    Shown shown {};
};
} // namespace orvo
