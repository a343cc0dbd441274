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
namespace
{
// Fixed with that many decimals, or general with that many significant
// digits and no trailing zeros: the framework's stream conversion in its
// two forms.
enum class Notation { fixed, general };

juce::String digits (double value, Notation notation, int precision)
{
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // Correctly rounded and locale-free, the digits the framework's stream
    // conversion prints, with room for every digit of the largest double
    // (the framework's 48-character buffer cuts them). A stream costs a
    // locale per call, and the window formats dozens of values a tick.
    char text[400];
    const auto format = notation == Notation::fixed ? std::chars_format::fixed : std::chars_format::general;
    const auto end = std::to_chars (text, text + sizeof (text), value, format, precision).ptr;
    return juce::String (text, (size_t) (end - text));
#else
    // A standard library without floating-point to_chars: the same stream
    // conversion juce::String makes, without its 48-character buffer.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    if (notation == Notation::fixed)
        stream << std::fixed;
    stream.precision (precision);
    stream << value;
    return juce::String (stream.str());
#endif
}
} // namespace

juce::String oneDecimal (double value)
{
    if (! std::isfinite (value))
        return "--";
    return digits (value, Notation::fixed, 1);
}

juce::String shortest (double value)
{
    if (! std::isfinite (value))
        return "--";
    return digits (value, Notation::general, 6);
}

double onStep (double value, double step)
{
    if (! (step > 0.0) || ! std::isfinite (value))
        return value;

    // The float noise of a step is a few millionths of the parameter's range,
    // far inside a hundredth of a step.
    const double nearest = std::round (value / step) * step;
    if (std::abs (value - nearest) > 0.01 * step)
        return value;
    return nearest == 0.0 ? 0.0 : nearest;
}
} // namespace orvo::text
