#include "Identifiers.h"
#include "LayoutHost.h"
#include "ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

namespace
{
using Format = juce::String (*) (float, int);
using Parse = float (*) (const juce::String&);

struct FormatCase
{
    Format format;
    float value;
    const char* expected;
};

const FormatCase formatCases[] = {
    { orvo::formatDb, 0.0f, "0.0 dB" },
    { orvo::formatDb, 1.0f, "1.0 dB" },
    { orvo::formatDb, -0.04f, "-0.0 dB" }, // a negative value keeps its sign
    { orvo::formatDb, -3.5f, "-3.5 dB" },
    { orvo::formatDb, 24.0f, "24.0 dB" },
    { orvo::formatHz, 120.0f, "120 Hz" },
    { orvo::formatHz, 999.4f, "999 Hz" },
    { orvo::formatHz, 999.6f, "1000 Hz" }, // below the threshold, rounded up
    { orvo::formatHz, 1000.0f, "1.00 kHz" },
    { orvo::formatHz, 12000.0f, "12.00 kHz" },
    { orvo::formatHz, 20000.0f, "20.00 kHz" },
    { orvo::formatHz, 20.5f, "20 Hz" }, // half goes to even
    { orvo::formatHz, 21.5f, "22 Hz" },
    { orvo::formatMs, 0.1f, "0.1 ms" },
    { orvo::formatMs, 9.9f, "9.9 ms" },
    { orvo::formatMs, 9.96f, "10.0 ms" }, // below the threshold, one decimal
    { orvo::formatMs, 10.0f, "10 ms" },
    { orvo::formatMs, 150.0f, "150 ms" },
    { orvo::formatPercent, 2.5f, "2 %" },
    { orvo::formatPercent, 3.5f, "4 %" },
    { orvo::formatPercent, 100.0f, "100 %" },
    { orvo::formatPercent, -25.0f, "-25 %" },
    { orvo::formatSignedPercent, 25.0f, "+25 %" },
    { orvo::formatSignedPercent, -25.0f, "-25 %" },
    { orvo::formatSignedPercent, 0.0f, "0 %" },
    { orvo::formatSignedPercent, 0.4f, "+0 %" },
    { orvo::formatSignedPercent, -0.4f, "0 %" },
    { orvo::formatSignedPercent, 2.5f, "+2 %" },
    { orvo::formatSignedPercent, -3.5f, "-4 %" },
    { orvo::formatRatio, 2.0f, "2.0:1" },
    { orvo::formatRatio, 20.0f, "20.0:1" },
    { orvo::formatPlain, 0.71f, "0.71" },
    { orvo::formatPlain, 1.0f, "1.00" },
    { orvo::formatPlain, 18.0f, "18.00" },
};

struct ParseCase
{
    Parse parse;
    const char* text;
    float expected;
};

const ParseCase parseCases[] = {
    // Every kind of text the parameters write reads back.
    { orvo::hzFromText, "12.00 kHz", 12000.0f },
    { orvo::hzFromText, "1.00 kHz", 1000.0f },
    { orvo::hzFromText, "120 Hz", 120.0f },
    { orvo::valueFromText, "-3.5 dB", -3.5f },
    { orvo::valueFromText, "-0.0 dB", 0.0f },
    { orvo::valueFromText, "150 ms", 150.0f },
    { orvo::valueFromText, "9.9 ms", 9.9f },
    { orvo::valueFromText, "+25 %", 25.0f },
    { orvo::valueFromText, "-25 %", -25.0f },
    { orvo::valueFromText, "2.0:1", 2.0f },
    { orvo::valueFromText, "0.71", 0.71f },
    // Typed input: plain numbers in the parameter's unit, as before.
    { orvo::hzFromText, "2.5 kHz", 2500.0f },
    { orvo::hzFromText, "2.5khz", 2500.0f },
    { orvo::hzFromText, "2.5k", 2500.0f },
    { orvo::hzFromText, "2.5", 2.5f },
    { orvo::hzFromText, "  440  ", 440.0f },
    { orvo::hzFromText, "440 Hz", 440.0f },
    { orvo::hzFromText, "3 kilo", 3.0f }, // only k or kHz scales
    { orvo::valueFromText, "12", 12.0f },
    { orvo::valueFromText, "1e2", 100.0f },
    { orvo::valueFromText, ".5", 0.5f },
    // No number: 0, and the range limits it.
    { orvo::valueFromText, "", 0.0f },
    { orvo::valueFromText, "loud", 0.0f },
    { orvo::valueFromText, "nan", 0.0f },
    { orvo::hzFromText, "kHz", 0.0f },
};

// A locale that writes a decimal comma, as many users' systems do.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};

// Half a unit of the last digit a parameter text shows ("12.00 kHz": 5 Hz).
float printedHalfUnit (const juce::String& text)
{
    const auto number = text.initialSectionContainingOnly ("+-0123456789.");
    const auto point = number.indexOfChar ('.');
    const auto decimals = point < 0 ? 0 : number.length() - point - 1;
    const auto scale = text.endsWith ("kHz") ? 1000.0f : 1.0f;
    return 0.5f * std::pow (10.0f, static_cast<float> (-decimals)) * scale;
}
} // namespace

TEST (ParameterText, FormatsMatchTheirCases)
{
    for (const auto& c : formatCases)
    {
        EXPECT_EQ (c.format (c.value, 0), c.expected) << "value " << c.value;
        // Hosts that offer a short buffer still get the whole text.
        EXPECT_EQ (c.format (c.value, 4), c.expected) << "value " << c.value;
    }
}

TEST (ParameterText, ParsesTheirCases)
{
    for (const auto& c : parseCases)
        EXPECT_FLOAT_EQ (c.parse (c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST (ParameterText, IgnoresTheUserLocale)
{
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    EXPECT_EQ (orvo::formatDb (-3.5f, 0), "-3.5 dB");
    EXPECT_EQ (orvo::formatHz (12000.0f, 0), "12.00 kHz");
    EXPECT_EQ (orvo::formatPlain (0.71f, 0), "0.71");
    EXPECT_FLOAT_EQ (orvo::hzFromText ("12.00 kHz"), 12000.0f);

    std::locale::global (previous);
}

TEST (ParameterText, HostTextFieldReadsKilohertz)
{
    orvo::test::LayoutHost host;
    auto& freq = host.parameter (orvo::id::eq (0, "freq"));

    const auto plainFor = [&] (const char* text) { return freq.convertFrom0to1 (freq.getValueForText (text)); };

    EXPECT_NEAR (plainFor ("12.00 kHz"), 12000.0f, 0.5f);
    EXPECT_NEAR (plainFor ("2.5 kHz"), 2500.0f, 0.5f);
    EXPECT_NEAR (plainFor ("2.5"), 20.0f, 1.0e-3f);    // a plain number is in Hz, limited to the range
    EXPECT_NEAR (plainFor ("50 kHz"), 20000.0f, 0.5f); // limited to the range's end

    // A stepped range snaps what it reads.
    auto& gain = host.parameter (orvo::id::inputGain);
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValueForText ("-3.54 dB")), -3.5f, 1.0e-4f);
}

// For every float parameter, the text it shows reads back to within the
// precision the text prints.
TEST (ParameterText, EveryFloatTextReadsBack)
{
    orvo::test::LayoutHost host;
    constexpr int gridSteps = 200;
    int checked = 0;

    for (auto* parameter : host.getParameters())
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        if (p == nullptr)
            continue;

        // The text calls are public on the base only.
        auto& base = *parameter;

        for (int i = 0; i <= gridSteps; ++i)
        {
            const auto normalised = static_cast<float> (i) / gridSteps;
            const auto value = p->convertFrom0to1 (normalised);
            const auto text = base.getText (normalised, 0);
            const auto readBack = p->convertFrom0to1 (base.getValueForText (text));
            const auto tolerance = printedHalfUnit (text) + 1.0e-5f * std::max (1.0f, std::abs (value));

            EXPECT_NEAR (readBack, value, tolerance) << p->paramID << " text \"" << text << "\"";
        }
        ++checked;
    }

    EXPECT_EQ (checked, 112);
}
