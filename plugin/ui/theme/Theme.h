#pragma once
#include <juce_graphics/juce_graphics.h>

#include <array>

// The plug-in's palette and its one font function. Every colour of the window
// comes from here or from the framework palettes (qv::ui::C, qv::hw::col).
// The constants are built once during static initialisation and only read
// afterwards, on the message thread.
namespace orvo::theme
{
inline const juce::Colour bg { 0xFFE8EAED };         // window background; plates behind texts over displays
inline const juce::Colour panel { 0xFFF9FAFB };
inline const juce::Colour panelHi { 0xFFE3E6EA };    // light fill: menus, editors, meter tracks, strips
inline const juce::Colour outline { 0xFFC3C8CE };    // grid lines and outlines
inline const juce::Colour text { 0xFF1C1E22 };       // primary text
inline const juce::Colour textDim { 0xFF5F656D };    // captions, axis labels, hints, units
inline const juce::Colour textInk { 0xFF16171A };    // dark ink on lit controls
inline const juce::Colour accent { 0xFFFF7A1A };     // orange: everything lit
inline const juce::Colour screen { 0xFF0B0C0E };     // dark screen of the reference strip
inline const juce::Colour screenHi { 0xFF26282C };
inline const juce::Colour screenText { 0xFFE9EAEC }; // text on that screen
inline const juce::Colour warn { 0xFFFFB347 };       // amber cautions
inline const juce::Colour hot { 0xFFFF3B30 };        // red overs, clipping, active reduction
inline const juce::Colour chromeHi { 0xFFF4F5F7 };
inline const juce::Colour chromeMid { 0xFFA9ADB4 };
inline const juce::Colour chromeLo { 0xFF5E6268 };

// One colour per mastering module, by module index (orvo::module::names).
inline const std::array<juce::Colour, 12> moduleColours {
    juce::Colour { 0xFFFF8C2E }, // Equalizer
    juce::Colour { 0xFFFF6A00 }, // Low End
    juce::Colour { 0xFFFFA347 }, // Dynamics
    juce::Colour { 0xFFFF5A1F }, // Exciter
    juce::Colour { 0xFFFFB866 }, // Imager
    juce::Colour { 0xFFFF7F11 }, // Clipper
    juce::Colour { 0xFFFF9440 }, // Maximizer
    juce::Colour { 0xFFFFA64D }, // Match EQ
    juce::Colour { 0xFFFF7438 }, // Resonance
    juce::Colour { 0xFFFFB04A }, // Transients
    juce::Colour { 0xFFE8782A }, // Tape
    juce::Colour { 0xFFFF9A52 }  // Vintage Comp
};

inline const juce::Colour good { 0xFF3FAE6A }; // on-target marks of the tonal balance

// One colour per EQ band, indexed by band number minus one: orange and grey alternate.
inline const std::array<juce::Colour, 8> bandColours {
    juce::Colour { 0xFFFF6A00 }, juce::Colour { 0xFFC9CCD2 }, juce::Colour { 0xFFFF9A3C }, juce::Colour { 0xFF8F959E },
    juce::Colour { 0xFFFFC078 }, juce::Colour { 0xFFE6E8EC }, juce::Colour { 0xFFFF7F2A }, juce::Colour { 0xFFB0B5BD }
};

// The default sans-serif typeface at `height` pixels, bold or plain. A new
// font on every call.
juce::Font font (float height, bool bold);
} // namespace orvo::theme
