#pragma once
#include <juce_core/juce_core.h>

// Texts of the float parameters, for hosts and the window. Every function
// ignores the maximum length a host offers: a shortened text would misread
// ("1.00 kHz" cut to "1.00"). The decimal point is always a full stop.
// All functions are pure and may run on any thread.
namespace orvo
{
juce::String formatDb (float value, int maximumLength);            // "-3.5 dB"
juce::String formatHz (float value, int maximumLength);            // "120 Hz", "12.00 kHz"
juce::String formatMs (float value, int maximumLength);            // "9.9 ms", "150 ms"
juce::String formatPercent (float value, int maximumLength);       // "25 %"
juce::String formatSignedPercent (float value, int maximumLength); // "+25 %"
juce::String formatRatio (float value, int maximumLength);         // "2.0:1"
juce::String formatPlain (float value, int maximumLength);         // "0.71"

// Reads the number at the start of a typed or host-supplied text as a plain
// value in the parameter's own unit; any unit after it is ignored. Text
// without a number, or "nan", reads as 0 (the range then limits it).
float valueFromText (const juce::String& text);

// As valueFromText, but a "k" or "kHz" after the number means kilohertz,
// so the texts of formatHz read back: "12.00 kHz" is 12000.
float hzFromText (const juce::String& text);
} // namespace orvo
