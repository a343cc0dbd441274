#pragma once
#include <juce_core/juce_core.h>

namespace orvo
{
// The thirty band levels as saved with the state: two decimals, joined by ",".
juce::String levelsToString (const float* levels);

// Reads exactly thirty finite numbers into levels; anything else leaves
// levels untouched and returns false.
bool levelsFromString (const juce::String& text, float* levels);

// Splits at every "," (empty pieces count, an empty text has none).
juce::StringArray splitAtCommas (const juce::String& text);

// A number from a saved state; false when it is NaN or infinite as a float.
bool parseFiniteFloat (const juce::String& text, float& value);
} // namespace orvo
