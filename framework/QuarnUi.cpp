#include "QuarnUi.h"

namespace qv::ui
{
// The 7.0.5 equivalent of a font made from FontOptions (height, style): the
// default sans-serif typeface, the height in pixels, nothing else set.
juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace qv::ui
