/*
 * Turns band levels into the saved state's text and back; reading splits, counts and parses
 * everything before the caller's array is written.
 */
#include "StateText.h"
#include <cmath>

namespace orvo
{
juce::String levelsToString (const float* levels)
{
    juce::StringArray parts;
    for (int i = 0; i < 30; ++i)
        parts.add (juce::String (levels[i], 2));
    return parts.joinIntoString (",");
}

juce::StringArray splitAtCommas (const juce::String& text)
{
    return juce::StringArray::fromTokens (text, ",", "");
}

bool parseFiniteFloat (const juce::String& text, float& value)
{
    const float parsed = (float) text.getDoubleValue();
    // Tested after narrowing: 1e39 is finite as a double but infinite as a float. Text without a
    // number reads as 0 and passes.
    if (! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}

bool levelsFromString (const juce::String& text, float* levels)
{
    const auto tokens = splitAtCommas (text);
    if (tokens.size() != 30)
        return false;

    float parsed[30];
    for (int i = 0; i < 30; ++i)
        if (! parseFiniteFloat (tokens[i], parsed[i]))
            return false;

    std::copy (parsed, parsed + 30, levels);
    return true;
}
} // namespace orvo
