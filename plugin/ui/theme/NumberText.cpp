#include "NumberText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace orvo::text
{
juce::String oneDecimal (double value)
{
    if (! std::isfinite (value))
        return "--";

    // The same stream conversion juce::String (value, 1) makes, without its
    // 48-character buffer, which cuts the digits of very large numbers.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed;
    stream.precision (1);
    stream << value;
    return juce::String (stream.str());
}
} // namespace orvo::text
