#pragma once
#include <juce_graphics/juce_graphics.h>

// The framework's interface palette and font function, shared by the maker's
// plug-ins. Constants are built once during static initialisation.
namespace qv::ui
{
namespace C
{
    inline const juce::Colour bg { 0xFFE8EAED };
    inline const juce::Colour panel { 0xFFF9FAFB };
    inline const juce::Colour panelHi { 0xFFE3E6EA };
    inline const juce::Colour orange { 0xFFFF6A13 };
    inline const juce::Colour orangeHi { 0xFFFFA04D };
    inline const juce::Colour orangeLo { 0xFFB8460A };
    inline const juce::Colour chromeHi { 0xFFF4F6F9 };
    inline const juce::Colour chrome { 0xFFBFC5CC };
    inline const juce::Colour chromeLo { 0xFF5C636B };
    inline const juce::Colour text { 0xFF1C1E22 };
    inline const juce::Colour textDim { 0xFF5F656D };
    inline const juce::Colour dark { 0xFF0C0D0F };
    inline const juce::Colour screenLine { 0xFF2A2D32 };
    inline const juce::Colour screenCell { 0xFF1F2125 };
} // namespace C

// The default sans-serif typeface at `height` pixels, bold or plain. A new
// font on every call.
juce::Font font (float height, bool bold);
} // namespace qv::ui
