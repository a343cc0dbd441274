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

// A recessed rounded area filling `area`: pocket fill, a light line along the
// top and left inner edges, a grey rim. Leaves the rim colour set.
void drawPocket (juce::Graphics& g, juce::Rectangle<float> area);

// Lays the brushed grain over `area` at `opacity` (0 to 1). The tile is
// anchored at the origin, so neighbouring fills continue one texture.
// Leaves the graphics state as it found it.
void fillGrain (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

// The 256 x 256 grain texture, built on the first call and never changed.
const juce::Image& grainTile();

// A dark keycap in `r`; `seated` draws it pressed into its seat. Leaves the
// last colour it set.
void drawKeycap (juce::Graphics& g, juce::Rectangle<float> r, bool seated);
} // namespace qv::hw
