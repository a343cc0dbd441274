/*
 * Holds the colours and fonts of the orvo theme against those of the qv framework, so that a
 * change on one side alone fails. Some colours are also fixed to exact ARGB values, and one pair
 * is required to differ.
 */
#include "framework/QuarnHardware.h"
#include "framework/QuarnUi.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

namespace
{
TEST (Palette, PluginAndFrameworkFontsAgree)
{
    // The half sizes would expose a height rounded to whole numbers.
    for (const float height : { 9.0f, 11.0f, 12.5f, 14.0f })
    {
        const auto plain = orvo::theme::font (height, false);
        EXPECT_EQ (plain, qv::ui::font (height, false));
        EXPECT_EQ (orvo::theme::font (height, true), qv::ui::font (height, true));

        // Equality alone would also hold if both helpers were wrong in the same way, so the
        // properties are checked one by one.
        EXPECT_FLOAT_EQ (plain.getHeight(), height);
        EXPECT_FALSE (plain.isBold());
        EXPECT_FALSE (plain.isItalic());
        EXPECT_FALSE (plain.isUnderlined());
        EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

        const auto bold = orvo::theme::font (height, true);
        EXPECT_TRUE (bold.isBold());
        EXPECT_FALSE (bold.isItalic());
        EXPECT_FLOAT_EQ (bold.getHeight(), height);
        EXPECT_EQ (bold.getTypefaceName(), plain.getTypefaceName());
    }
}

TEST (Palette, ModuleAndBandColours)
{
    // Tape is the only module colour whose red channel is not full.
    for (size_t i = 0; i < orvo::theme::moduleColours.size(); ++i)
        EXPECT_EQ (orvo::theme::moduleColours[i].getRed() == 0xFF, i != 10) << "module " << i;
    // The red channel is 0xE8, which is why index 10 is the exception in the loop above.
    EXPECT_EQ (orvo::theme::moduleColours[10].getARGB(), 0xFFE8782Au);

    // Odd-numbered bands are orange (red well above blue), even ones grey.
    for (size_t i = 0; i < orvo::theme::bandColours.size(); ++i)
    {
        // Index 0 is band 1, so an even index means an odd-numbered band. The channels widen to
        // int before the subtraction, so more blue than red gives a negative number and not a
        // wrapped one.
        const auto c = orvo::theme::bandColours[i];
        const bool orange = c.getRed() - c.getBlue() > 0x40;
        EXPECT_EQ (orange, i % 2 == 0) << "band " << i + 1;
    }
}

TEST (Palette, SharedValuesOfThePluginAndTheFramework)
{
    EXPECT_EQ (qv::ui::C::bg, orvo::theme::bg);
    EXPECT_EQ (qv::ui::C::panel, orvo::theme::panel);
    EXPECT_EQ (qv::ui::C::panelHi, orvo::theme::panelHi);
    EXPECT_EQ (qv::ui::C::text, orvo::theme::text);
    EXPECT_EQ (qv::ui::C::textDim, orvo::theme::textDim);
    EXPECT_NE (qv::ui::C::orange, orvo::theme::accent);
    EXPECT_EQ (qv::hw::col::orange, qv::ui::C::orange);
    EXPECT_EQ (orvo::theme::accent.getARGB(), 0xFFFF7A1Au);
    EXPECT_EQ (qv::hw::col::body.getARGB(), 0xFFD9DCDFu);
}
} // namespace
