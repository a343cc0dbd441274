#pragma once
#include <juce_core/juce_core.h>

namespace orvo::text
{
// A number with one decimal, as every readout of the window prints it:
// fixed-point, rounded to the nearest tenth, full stop as decimal point in
// every locale. A negated zero keeps its sign ("-0.0", also for -0.04).
// NaN and infinities have no number to show and print "--".
juce::String oneDecimal (double value);

// A number in its shortest decimal form: up to six significant digits, no
// trailing zeros ("0", "12.5", "-40", "33.3333"), full stop in every locale.
// A negated zero prints as "-0"; NaN and infinities print "--".
juce::String shortest (double value);

// A stepped parameter's value as the user set it. The float a host or a
// knob stores for a step is a little off it (-0.2 is held as -0.199997), so
// a value within a hundredth of a step of a multiple of the step becomes that
// multiple; a value between the steps (a host may send any) stays as it is.
// A zero comes back without a sign. A step of 0 or less rounds nothing.
double onStep (double value, double step);
} // namespace orvo::text
