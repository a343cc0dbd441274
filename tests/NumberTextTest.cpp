#include "ui/theme/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct TextCase
{
    double value;
    const char* expected;
};

TEST (NumberText, OneDecimalTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const TextCase cases[] = {
        { 0.0, "0.0" },
        { -0.0, "-0.0" },      // a negated zero keeps its sign
        { -0.04, "-0.0" },     // rounds to a negated zero
        { 0.04, "0.0" },
        { 0.05, "0.1" },       // 0.05 is stored a little above the half
        { 0.25, "0.2" },       // an exact half goes to the even tenth
        { 0.35, "0.3" },       // stored a little below the half
        { -3.45, "-3.5" },
        { 12.0, "12.0" },
        { -14.04, "-14.0" },
        { -100.0, "-100.0" },
        { 1234.56, "1234.6" },
        { 293.0, "293.0" },
        { nan, "--" },
        { -nan, "--" },
        { inf, "--" },
        { -inf, "--" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvo::text::oneDecimal (c.value), juce::String (c.expected)) << "value " << c.value;
}

TEST (NumberText, MatchesTheFrameworksConversionWhereThatIsWhole)
{
    for (const double value : { -0.0, 0.0, -0.049, 0.15, -6.05, 99.95, -120.75, 0.1234, 48000.0 })
        EXPECT_EQ (orvo::text::oneDecimal (value), juce::String (value, 1)) << "value " << value;
}

TEST (NumberText, VeryLargeNumbersKeepAllTheirDigits)
{
    // The framework's own conversion stops after 48 characters.
    const auto huge = orvo::text::oneDecimal (1.0e300);
    EXPECT_EQ (huge.length(), 303);
    EXPECT_TRUE (huge.startsWith ("1000000000000000"));
    EXPECT_TRUE (huge.endsWith (".0"));

    EXPECT_EQ (orvo::text::oneDecimal (-std::numeric_limits<double>::max()).substring (0, 1), "-");
}

TEST (NumberText, ShortestTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const TextCase cases[] = {
        { 0.0, "0" },
        { -0.0, "-0" },
        { 12.5, "12.5" },
        { -40.0, "-40" },
        { 100.0, "100" },
        { 33.33333, "33.3333" },      // six significant digits
        { 0.123456789, "0.123457" },
        { -0.0999985, "-0.0999985" }, // no rounding to a step here
        { 2.0 / 3.0, "0.666667" },
        { nan, "--" },
        { -inf, "--" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (orvo::text::shortest (c.value), juce::String (c.expected)) << "value " << c.value;
}

TEST (NumberText, OnStepTakesOffTheFloatNoiseOfAStepOnly)
{
    struct Case { double value, step, expected; };
    const Case cases[] = {
        { -0.199997, 0.1, -0.2 },           // the float a host leaves for -0.2
        { 0.0999985, 0.1, 0.1 },
        { 99.900002, 0.1, 99.9 },
        { 33.3333, 0.1, 33.3333 },          // between steps: kept
        { -0.04, 0.1, -0.04 },
        { 0.1009, 0.1, 0.1 },               // within a hundredth of the step
        { 0.1011, 0.1, 0.1011 },            // just outside it
        { 2.5049, 0.01, 2.5049 },
        { 2.50004, 0.01, 2.5 },
        { 33.3333, 0.0, 33.3333 },          // no step
        { 33.3333, -0.1, 33.3333 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (orvo::text::onStep (c.value, c.step), c.expected, 1e-12) << c.value << " on " << c.step;

    // A rounded zero has no sign.
    for (const double zero : { -0.0, -0.000004, 0.000004 })
        EXPECT_FALSE (std::signbit (orvo::text::onStep (zero, 0.1))) << zero;

    EXPECT_TRUE (std::isnan (orvo::text::onStep (std::numeric_limits<double>::quiet_NaN(), 0.1)));
}
} // namespace
