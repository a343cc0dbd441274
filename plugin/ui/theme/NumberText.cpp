#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <version>

#if ! (defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L)
 #include <locale>
 #include <sstream>
#endif

namespace orvo::text
{
juce::String oneDecimal (double value)
{
    if (! std::isfinite (value))
        return "--";

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // Correctly rounded and locale-free, the digits the framework's stream
    // conversion prints, with room for every digit of the largest double
    // (the framework's 48-character buffer cuts them). A stream costs a
    // locale per call, and the window formats dozens of values a tick.
    char text[400];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, 1).ptr;
    return juce::String (text, (size_t) (end - text));
#else
    // A standard library without floating-point to_chars: the same stream
    // conversion juce::String (value, 1) makes, without its 48-character buffer.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed;
    stream.precision (1);
    stream << value;
    return juce::String (stream.str());
#endif
}
} // namespace orvo::text
