#pragma once
#include <juce_core/juce_core.h>

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

// Numbers inside the assistant's sentences. The classic locale keeps the full
// stop as the decimal point whatever locale the host runs in.
namespace orvo::assistant
{
inline juce::String oneDecimal (float value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (1) << (double) value;
    return juce::String (stream.str());
}

// The nearest whole number, a half going to the even neighbour.
inline juce::String wholeNumber (float value)
{
    return juce::String ((long long) std::nearbyint ((double) value));
}
} // namespace orvo::assistant
