#pragma once
#include <juce_graphics/juce_graphics.h>

// The framework's hardware look: palette and drawing kit (a recessed pocket,
// the body's brushed grain, a dark keycap). Message thread only.
namespace qv::hw
{
namespace col
{
    inline const juce::Colour body { 0xFFD9DCDF };   // the window body under the grain
    inline const juce::Colour pocket { 0xFFDEE1E4 }; // fill of every pocket
    inline const juce::Colour screen { 0xFF07080A };
    inline const juce::Colour legend { 0xFF2B2F34 };
    inline const juce::Colour legendDim { 0xFF6B7178 }; // a knob's zero dot
    inline const juce::Colour orange { 0xFFFF6A13 };
} // namespace col
} // namespace qv::hw
