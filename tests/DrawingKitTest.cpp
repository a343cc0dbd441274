/*
 * Checks the hardware-style drawing functions by painting on small in-memory images and reading
 * single pixels back. Pockets and keycaps are probed at their edges, where a shift of one pixel
 * would show, and the grain is checked both as a tile and as a fill. The last tests cover what the
 * functions leave behind in the graphics context and how they take degenerate areas. The expected
 * positions follow from the rectangle passed in, so changing a rectangle means moving its probes
 * too.
 */
#include "framework/QuarnHardware.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The software image type keeps the pixels in ordinary memory for reading back. The image is not
// cleared on creation because the next step fills all of it.
juce::Image canvas (int w, int h, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), background);
    return image;
}

// A plain sum from 0 to 765 that ignores alpha, enough to tell lighter from darker.
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// Compares channel by channel without alpha; a tolerance of 0 asks for an exact match. A failure
// does not stop the test, so the label tells which probe missed.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* where)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

// The rectangle covers columns 10 to 69 and rows 10 to 49. The rim is therefore probed on those
// outermost pixels, the inner light one pixel further in, at 11, and the outer light one pixel
// beyond, at row 50 and column 70.
TEST (DrawingKit, PocketIsLitInsideAtTopAndLeftAndOutsideAtBottomAndRight)
{
    const juce::Colour background { 0xFF808080 };
    auto image = canvas (80, 60, background);
    {
        juce::Graphics g (image);
        qv::hw::drawPocket (g, { 10.0f, 10.0f, 60.0f, 40.0f });
    }
    const auto pocket = qv::hw::col::pocket;
    const juce::Colour rim { 0xFFADB2B8 };

    expectNear (image.getPixelAt (40, 30), pocket, 0, "centre");
    expectNear (image.getPixelAt (40, 10), rim, 2, "top rim");
    expectNear (image.getPixelAt (40, 49), rim, 2, "bottom rim");
    expectNear (image.getPixelAt (10, 30), rim, 2, "left rim");
    expectNear (image.getPixelAt (69, 30), rim, 2, "right rim");

    EXPECT_GT (brightness (image.getPixelAt (40, 11)), brightness (pocket) + 20) << "light line inside the top";
    EXPECT_GT (brightness (image.getPixelAt (11, 30)), brightness (pocket) + 20) << "light line inside the left";
    // Row 48 and column 68 mirror the two lit probes above, so a light line drawn all the way
    // round would fail here.
    expectNear (image.getPixelAt (40, 48), pocket, 0, "no light inside the bottom");
    expectNear (image.getPixelAt (68, 30), pocket, 0, "no light inside the right");
    EXPECT_GT (brightness (image.getPixelAt (40, 50)), brightness (background) + 100) << "light line below the bottom";
    EXPECT_GT (brightness (image.getPixelAt (70, 30)), brightness (background) + 100) << "light line right of the right";
    expectNear (image.getPixelAt (40, 8), background, 0, "nothing above");
}

TEST (DrawingKit, KeycapHighlightLegendBarAndSeat)
{
    const juce::Colour background { 0xFFD9DCDF };
    auto draw = [&] (juce::Rectangle<float> r, bool seated)
    {
        // A fresh canvas for each key, so no drawing shows through from another.
        auto image = canvas (80, 60, background);
        juce::Graphics g (image);
        qv::hw::drawKeycap (g, r, seated);
        return image;
    };

    const auto raised = draw ({ 10.0f, 10.0f, 60.0f, 30.0f }, false);
    const auto seated = draw ({ 10.0f, 10.0f, 60.0f, 30.0f }, true);

    // Dark cap between its gradient's ends.
    const auto middle = raised.getPixelAt (25, 25);
    // The probe is half way down the cap and well left of its centre, clear of the legend bar.
    EXPECT_GE (middle.getRed(), 0x17);
    EXPECT_LE (middle.getRed(), 0x26);

    // The highlight row just below the cap's top edge.
    EXPECT_GT (raised.getPixelAt (40, 11).getRed(), raised.getPixelAt (40, 12).getRed() + 10);

    // The legend bar, centred near the top of a key 30 or more wide and 26 or more high.
    expectNear (raised.getPixelAt (40, 14), juce::Colour (0xFF55595F), 3, "legend bar");
    // Only the height changes, from 30 to 20, which is below the 26 a legend bar needs. The same
    // pixel must now show the dark cap.
    const auto low = draw ({ 10.0f, 10.0f, 60.0f, 20.0f }, false);
    EXPECT_LT (low.getPixelAt (40, 14).getRed(), 0x30) << "no legend bar on a low key";

    // A raised key casts its shadow 1.4 px below it; a seated key sits 0.8 px
    // lower, so its outline no longer reaches the row above the rectangle.
    EXPECT_LT (brightness (raised.getPixelAt (40, 41)), brightness (background) - 5);
    // The key's lower edge is at y 40, so the shadow ends at 41.4: it covers part of row 41 and
    // nothing of row 42.
    expectNear (raised.getPixelAt (40, 42), background, 0, "shadow ends within 1.4 px");
    EXPECT_LT (brightness (raised.getPixelAt (40, 9)), brightness (background) - 30) << "raised outline";
    expectNear (seated.getPixelAt (40, 9), background, 0, "seated key starts lower");
    expectNear (raised.getPixelAt (40, 8), background, 0, "nothing above");
}

// First counts and weighs the tile's own pixels, then fills flat images with it to compare
// placement.
TEST (DrawingKit, GrainTextureIsFaintBalancedAndSeamless)
{
    const auto& tile = qv::hw::grainTile();
    // These stop the test on failure, since the loops below assume 256 x 256.
    ASSERT_EQ (tile.getWidth(), 256);
    ASSERT_EQ (tile.getHeight(), 256);
    EXPECT_EQ (&tile, &qv::hw::grainTile()) << "built once";

    int white = 0, black = 0, strongestWhite = 0, strongestBlack = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            const auto c = tile.getPixelAt (x, y);
            // A fully transparent pixel adds no grain, so it counts as neither white nor black.
            if (c.getAlpha() == 0)
                continue;
            if (c.getRed() > 128)
            {
                ++white;
                strongestWhite = juce::jmax (strongestWhite, (int) c.getAlpha());
            }
            else
            {
                ++black;
                strongestBlack = juce::jmax (strongestBlack, (int) c.getAlpha());
            }
        }

    // The upper limits keep the grain faint, at most 14 and 18 of 255 in alpha; the lower ones
    // fail a tile that is almost invisible.
    EXPECT_LE (strongestWhite, 14);
    EXPECT_LE (strongestBlack, 18);
    EXPECT_GT (strongestWhite, 5);
    EXPECT_GT (strongestBlack, 5);
    EXPECT_GT (white, 20000);
    EXPECT_GT (black, 20000);
    // Neither kind may outnumber the other by 5 to 3 or more, which would tint the surface lighter
    // or darker overall.
    EXPECT_LT (std::abs (white - black), (white + black) / 4);

    // Two fills over adjacent areas match one fill over both, and the
    // texture repeats every 256 px.
    const juce::Colour body = qv::hw::col::body;
    auto whole = canvas (600, 300, body);
    auto split = canvas (600, 300, body);
    {
        juce::Graphics g (whole);
        qv::hw::fillGrain (g, { 0.0f, 0.0f, 600.0f, 300.0f }, 1.0f);
    }
    {
        juce::Graphics g (split);
        // The cut at 301 is no multiple of 256, so the second fill starts inside a tile. Both
        // images agree only if the tile is anchored to the image, not to the corner of each area.
        qv::hw::fillGrain (g, { 0.0f, 0.0f, 301.0f, 300.0f }, 1.0f);
        qv::hw::fillGrain (g, { 301.0f, 0.0f, 299.0f, 300.0f }, 1.0f);
    }
    int differing = 0, unrepeated = 0, textured = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
        {
            const auto c = whole.getPixelAt (x, y);
            differing += c != split.getPixelAt (x, y) ? 1 : 0;
            textured += c != body ? 1 : 0;
            // Compares each pixel with the one a full tile further along both axes, where that
            // still lies inside the image: x below 344 and y below 44.
            if (x + 256 < 600 && y + 256 < 300)
                unrepeated += c != whole.getPixelAt (x + 256, y + 256) ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (unrepeated, 0);
    // Without this, a fill that drew nothing would pass both comparisons above.
    EXPECT_GT (textured, 600 * 300 / 2);
}

TEST (DrawingKit, FillGrainLeavesTheGraphicsStateAlone)
{
    auto image = canvas (40, 40, juce::Colours::black);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    qv::hw::fillGrain (g, { 0.0f, 0.0f, 10.0f, 10.0f }, 0.8f);
    g.fillRect (20, 20, 10, 10); // still red, and not clipped to the grain's area
    EXPECT_EQ (image.getPixelAt (25, 25), juce::Colours::red);
}

// The loop has no expectations of its own: it passes when every call returns. The areas are empty,
// thinner than a pixel, very small, or hold a NaN or an infinity.
TEST (DrawingKit, EmptyTinyAndNonFiniteAreasDrawSafely)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const juce::Rectangle<float> areas[] = {
        { 0.0f, 0.0f, 0.0f, 0.0f }, { 2.0f, 2.0f, 1.0f, 1.0f }, { 2.0f, 2.0f, 0.5f, 8.0f },
        { 2.0f, 2.0f, 8.0f, 0.0f }, { 2.0f, 2.0f, 6.0f, 3.0f },  { nan, 2.0f, 4.0f, 4.0f },
        { 2.0f, 2.0f, inf, 4.0f }, { 2.0f, 2.0f, 4.0f, nan },
    };

    for (const auto& area : areas)
    {
        auto image = canvas (12, 12, juce::Colours::grey);
        juce::Graphics g (image);
        qv::hw::drawPocket (g, area);
        qv::hw::drawKeycap (g, area, false);
        qv::hw::drawKeycap (g, area, true);
        qv::hw::fillGrain (g, area, 1.0f);
        // Here the opacity is the bad value, also on areas that are themselves valid.
        qv::hw::fillGrain (g, area, nan);
    }

    // A pocket narrower than a pixel still shows its rim.
    auto image = canvas (12, 12, juce::Colours::black);
    {
        juce::Graphics g (image);
        qv::hw::drawPocket (g, { 4.0f, 1.0f, 0.5f, 10.0f });
    }
    // The pocket covers half of column 4. Half of the rim colour used above on black gives a
    // brightness of about 267, so 100 leaves a wide margin.
    EXPECT_GT (brightness (image.getPixelAt (4, 6)), 100);
}
} // namespace
