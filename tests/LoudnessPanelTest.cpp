/*
 * Sets the fields of a LoudnessPanel by hand, paints it into a recorder and compares what was
 * drawn with expected texts, colours, heights and pixels. The fixture owns one panel per test, and
 * valueTexts() turns a fresh painting into a list of values that most tests join into one string.
 * Fields therefore have to be set before the painting is made, since a recording does not follow
 * later changes. Two tests take the other ways in: setReadings(), watched through a repaint
 * counter, and a click, watched through the reset callback.
 */
#include "ComponentProbes.h"
#include "ui/displays/LoudnessPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using orvo::LoudnessPanel;
namespace theme = orvo::theme;

// The panel holds the true peak as a linear amplitude while the tests state it in dB, so 0 dB
// becomes 1.0 and -1 dB about 0.891.
float linearFromDb (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// The readout is 174 by 192 pixels in the window at its default size.
struct ReadoutFixture : ::testing::Test
{
    ReadoutFixture() { panel.setBounds (0, 0, 174, 192); }

    // The value texts of the five rows, in drawing order, as "text@colour".
    juce::StringArray valueTexts()
    {
        // Paints anew on every call, so the result shows the fields as they are now.
        const orvo::test::PaintedComponent painted (panel);
        juce::StringArray values;

        // Bold type at 22 or 14 singles out the values: the title is bold too but 11 high, and the
        // labels are 11.5 and not bold.
        for (const auto& drawn : painted.recorder.texts)
            if (drawn.bold && (drawn.fontHeight == 22.0f || drawn.fontHeight == 14.0f))
                values.add (drawn.text + "@" + colourName (drawn.colour));

        return values;
    }

    // A colour outside the three expected ones comes back as hex digits, so a failed comparison
    // shows which colour was really drawn.
    static juce::String colourName (juce::Colour colour)
    {
        if (colour == theme::accent) return "accent";
        if (colour == theme::warn) return "warn";
        if (colour == theme::text) return "text";
        return colour.toDisplayString (true);
    }

    LoudnessPanel panel;
};

TEST_F (ReadoutFixture, StartsWithoutValues)
{
    // -100 stands for "no loudness yet". The true peak is linear, so its empty state is 0, which
    // has no finite dB value.
    EXPECT_EQ (panel.momentary, -100.0f);
    EXPECT_EQ (panel.shortTerm, -100.0f);
    EXPECT_EQ (panel.integrated, -100.0f);
    EXPECT_EQ (panel.truePeak, 0.0f);
    EXPECT_FALSE (panel.onReset);

    // Drawn texts carry no spaces: "-- dBTP" reads "--dBTP".
    EXPECT_EQ (valueTexts().joinIntoString (" "), "--@accent --@text --@text --dBTP@text --dB@text");
}

TEST_F (ReadoutFixture, RowTexts)
{
    struct Case
    {
        const char* what;
        // The loudness fields follow the drawing order of the rows; the true peak is in dB here
        // and converted before it reaches the panel.
        float integrated, shortTerm, momentary, truePeakDb;
        const char* expected;
    };

    // The last value is the true peak in dB minus the integrated loudness: -1.0 - (-9.0) = 8.0. It
    // is taken from the unrounded numbers, as -3.0 - (-0.04) = -2.96 prints as -3.0. The limits
    // themselves do not warn: exactly -1.0 dBTP and exactly 7.0 dB stay in the text colour. -7.25
    // lies halfway between two printable values and is expected as -7.2.
    const Case cases[] = {
        { "plain values, -1.0 dBTP is no warning", -9.0f, -7.25f, -6.94f, -1.0f, "-9.0@accent -7.2@text -6.9@text -1.0dBTP@text 8.0dB@text" },
        { "PLR of 7 is no warning", -7.0f, -7.0f, -7.0f, 0.0f, "-7.0@accent -7.0@text -7.0@text 0.0dBTP@warn 7.0dB@text" },
        { "PLR below 7 is a warning", -8.0f, -8.0f, -8.0f, -1.5f, "-8.0@accent -8.0@text -8.0@text -1.5dBTP@text 6.5dB@warn" },
        { "true peak above -1 dBTP", -12.0f, -11.0f, -10.0f, -0.9f, "-12.0@accent -11.0@text -10.0@text -0.9dBTP@warn 11.1dB@text" },
        { "over 0 dBTP has no plus sign", -6.0f, -6.0f, -6.0f, 0.3f, "-6.0@accent -6.0@text -6.0@text 0.3dBTP@warn 6.3dB@warn" },
        { "-99 is no value, -98.9 is", -99.0f, -98.9f, -99.0f, -1.2f, "--@accent -98.9@text --@text -1.2dBTP@text --dB@text" },
        { "a true peak of -99 dBTP is no value", -20.0f, -20.0f, -20.0f, -99.5f, "-20.0@accent -20.0@text -20.0@text --dBTP@text --dB@text" },
        { "negated zero keeps its sign", -0.04f, 0.0f, -0.0f, -3.0f, "-0.0@accent 0.0@text -0.0@text -3.0dBTP@text -3.0dB@warn" },
    };

    for (const auto& c : cases)
    {
        // One panel serves all cases, so all four fields are written each time and nothing carries
        // over from the case before.
        panel.integrated = c.integrated;
        panel.shortTerm = c.shortTerm;
        panel.momentary = c.momentary;
        panel.truePeak = linearFromDb (c.truePeakDb);
        EXPECT_EQ (valueTexts().joinIntoString (" "), c.expected) << c.what;
    }
}

// The timer copies the true peak and the integrated loudness one after the other; a
// reset between the two reads leaves only one of them holding a value.
TEST_F (ReadoutFixture, RatioNeedsBothTruePeakAndIntegratedLoudness)
{
    panel.integrated = -8.0f;
    panel.truePeak = 0.0f; // reset already taken up by the true peak
    // Index 4 is the ratio row, the last of the five.
    EXPECT_EQ (valueTexts()[4], "--dB@text");

    panel.integrated = -100.0f;
    panel.truePeak = linearFromDb (-1.0f); // reset taken up by the loudness only
    EXPECT_EQ (valueTexts()[4], "--dB@text");

    // NaN fails every ordered comparison, so a check such as "at or below -99" alone would let it
    // through to the text. The other two loudness values still hold their initial -100.
    panel.truePeak = std::nanf ("");
    panel.integrated = std::nanf ("");
    EXPECT_EQ (valueTexts().joinIntoString (" "), "--@accent --@text --@text --dBTP@text --dB@text");
}

TEST_F (ReadoutFixture, LabelsTitleAndFooter)
{
    const orvo::test::PaintedComponent painted (panel);
    const auto& recorder = painted.recorder;

    const auto* title = recorder.find ("OUTPUTLOUDNESS");
    // Stops the test here when the text is absent, as the next lines dereference the pointer.
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->colour, theme::textDim);
    EXPECT_EQ (title->fontHeight, 11.0f);
    EXPECT_TRUE (title->bold);

    for (const auto* label : { "Integrated", "Short-term", "Momentary", "Truepeak", "PLR(punch)" })
    {
        const auto* drawn = recorder.find (label);
        ASSERT_NE (drawn, nullptr) << label;
        EXPECT_EQ (drawn->colour, theme::textDim) << label;
        EXPECT_EQ (drawn->fontHeight, 11.5f) << label;
        EXPECT_FALSE (drawn->bold) << label;
    }

    const auto* footer = recorder.find ("LUFS|clicktoreset");
    ASSERT_NE (footer, nullptr);
    // 0xB2 is 178 of 255, about 70 % opacity.
    EXPECT_EQ (footer->colour, theme::textDim.withAlpha ((juce::uint8) 0xB2));
    EXPECT_EQ (footer->fontHeight, 10.0f);
    // The footer sits at the bottom of the 192 px panel, under the rows' 126 px.
    EXPECT_GT (footer->start.y, 172.0f);
    EXPECT_LT (footer->start.y, 186.0f);
    EXPECT_LT (title->start.y, 22.0f);
}

TEST_F (ReadoutFixture, TooLowForAllRowsKeepsTheirOrderAndDropsTheRest)
{
    panel.setSize (174, 60); // inner height 48: the title, Integrated and a sliver of Short-term
    const orvo::test::PaintedComponent painted (panel);
    const auto texts = painted.recorder.allTexts();

    // The indices pin the drawing order, and -1 means the text was not drawn at all.
    EXPECT_EQ (texts.indexOf ("OUTPUTLOUDNESS"), 0);
    EXPECT_EQ (texts.indexOf ("Integrated"), 1);
    EXPECT_EQ (texts.indexOf ("LUFS|clicktoreset"), -1);
    EXPECT_EQ (texts.indexOf ("PLR(punch)"), -1);

    panel.setSize (0, 0);
    const orvo::test::PaintedComponent empty (panel);
    EXPECT_TRUE (empty.recorder.texts.empty());
}

TEST_F (ReadoutFixture, RepaintsOnlyWhenAShownTextChanges)
{
    const auto repaints = orvo::test::countRepaints (panel);
    const auto peak = linearFromDb (-0.5f);

    // The arguments run momentary, short-term, integrated, then linear true peak, which is the
    // reverse of the row order for the loudness values. That is why -16.0 appears first, in the
    // accent colour, in the last check.
    panel.setReadings (-14.02f, -15.0f, -16.0f, peak);
    EXPECT_EQ (*repaints, 1);
    panel.setReadings (-14.04f, -15.0f, -16.0f, peak);   // still "-14.0"
    EXPECT_EQ (*repaints, 1);
    panel.setReadings (-13.0f, -15.0f, -16.0f, peak);
    EXPECT_EQ (*repaints, 2);
    EXPECT_EQ (panel.momentary, -13.0f);
    EXPECT_EQ (valueTexts().joinIntoString (" "), "-16.0@accent -15.0@text -13.0@text -0.5dBTP@warn 15.5dB@text");
}

TEST_F (ReadoutFixture, ClickAsksForAResetAndLeavesTheValues)
{
    panel.integrated = -9.0f;
    panel.truePeak = 0.5f;

    // onReset is still empty at this point, so the panel has to cope with a click that has no
    // receiver.
    orvo::test::click (panel); // nothing installed: nothing happens

    int resets = 0;
    panel.onReset = [&resets] { ++resets; };
    orvo::test::click (panel);

    EXPECT_EQ (resets, 1);
    // A click only asks for the reset; the numbers stay until someone writes new ones.
    EXPECT_EQ (panel.integrated, -9.0f);
    EXPECT_EQ (panel.truePeak, 0.5f);
}

TEST_F (ReadoutFixture, Picture)
{
    panel.integrated = -8.3f;
    panel.shortTerm = -7.6f;
    panel.momentary = -6.9f;
    panel.truePeak = linearFromDb (-0.4f);

    // The backdrop colour lies behind the panel, so it shows at (0, 0), where the rounded corner
    // leaves the pixel uncovered.
    const orvo::test::PaintedComponent painted (panel, juce::Colour (0xFFD9DCDF));
    EXPECT_EQ (painted.pixel (90, 3), theme::panelHi);
    EXPECT_EQ (painted.pixel (0, 0), juce::Colour (0xFFD9DCDF)) << "rounded corner";

    EXPECT_TRUE (orvo::test::writePicture (panel, "LoudnessPanel.png").existsAsFile());
}
} // namespace
