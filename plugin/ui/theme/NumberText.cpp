#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace orvo::text
{
juce::String oneDecimal (double value)
{
    if (! std::isfinite (value))
        return "--";

    // Correctly rounded and locale-free, the digits the framework's stream
    // conversion prints, with room for every digit of the largest double
    // (the framework's 48-character buffer cuts them). A stream costs a
    // locale per call, and the window formats dozens of values a tick.
    char text[400];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, 1).ptr;
    return juce::String (text, (size_t) (end - text));
}
} // namespace orvo::text
