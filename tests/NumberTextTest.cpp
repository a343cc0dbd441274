#include "ui/theme/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct OneDecimalCase
{
    double value;
    const char* expected;
};

TEST (NumberText, OneDecimalTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const OneDecimalCase cases[] = {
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
} // namespace
