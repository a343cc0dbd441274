#include "Theme.h"

namespace orvo::theme
{
juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace orvo::theme
