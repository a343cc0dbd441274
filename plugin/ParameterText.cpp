#include "ParameterText.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace orvo
{
namespace
{
    // Fixed notation of the value widened to double, rounded as the standard
    // library rounds; the classic locale keeps the full stop whatever the
    // user's locale is.
    juce::String fixed (float value, int decimals)
    {
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << std::fixed << std::setprecision (decimals) << static_cast<double> (value);
        return juce::String (stream.str());
    }

    // juce::roundToInt takes the nearest integer and, at exactly half, the even one.
    juce::String nearestInteger (float value)
    {
        return juce::String (juce::roundToInt (value));
    }

    struct ParsedNumber
    {
        double value = 0.0;
        juce::String unit; // what follows the number, trimmed
    };

    // The framework's own number reader (locale-independent), which also
    // tells where the number ends.
    ParsedNumber readLeadingNumber (const juce::String& text)
    {
        const auto start = text.getCharPointer().findEndOfWhitespace();
        auto position = start;
        auto value = juce::CharacterFunctions::readDoubleValue (position);

        if (position == start)
            return {}; // no number at all

        if (std::isnan (value))
            value = 0.0;

        return { value, juce::String (position).trim() };
    }
} // namespace

juce::String formatDb (float value, int) { return fixed (value, 1) + " dB"; }

juce::String formatHz (float value, int)
{
    if (value >= 1000.0f)
        return fixed (value / 1000.0f, 2) + " kHz";

    return nearestInteger (value) + " Hz";
}

juce::String formatMs (float value, int)
{
    return (value < 10.0f ? fixed (value, 1) : nearestInteger (value)) + " ms";
}

juce::String formatPercent (float value, int) { return nearestInteger (value) + " %"; }

juce::String formatSignedPercent (float value, int)
{
    return juce::String (value > 0.0f ? "+" : "") + nearestInteger (value) + " %";
}

juce::String formatRatio (float value, int) { return fixed (value, 1) + ":1"; }

juce::String formatPlain (float value, int) { return fixed (value, 2); }

float valueFromText (const juce::String& text)
{
    return static_cast<float> (readLeadingNumber (text).value);
}

float hzFromText (const juce::String& text)
{
    const auto number = readLeadingNumber (text);

    if (number.unit.equalsIgnoreCase ("k") || number.unit.equalsIgnoreCase ("kHz"))
        return static_cast<float> (number.value * 1000.0);

    return static_cast<float> (number.value);
}
} // namespace orvo
