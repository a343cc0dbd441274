#include "QuarnUi.h"

namespace qv::ui
{
juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace qv::ui
