#pragma once
#include <juce_core/juce_core.h>

namespace orvo::text
{
// A number with one decimal, as every readout of the window prints it:
// fixed-point, rounded to the nearest tenth, full stop as decimal point in
// every locale. A negated zero keeps its sign ("-0.0", also for -0.04).
// NaN and infinities have no number to show and print "--".
juce::String oneDecimal (double value);
} // namespace orvo::text
