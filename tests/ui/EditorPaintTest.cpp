#include "WindowHarness.h"

#include "../../framework/QuarnHardware.h"
#include "Identifiers.h"
#include "ui/theme/Theme.h"

namespace orvo::uitest
{
namespace
{
    // The grain lays at most a few levels of light or shade over a fill.
    constexpr int grain = 4;
    const juce::Colour headerFill { 0xFFECEEF0 };
    const juce::Colour pocketRim { 0xFFADB2B8 };
} // namespace

using EditorPaint = WindowTest;

TEST_F (EditorPaint, HeaderRowsAndBevel)
{
    auto& e = open();
    const auto image = snapshot (e);
    ASSERT_EQ (image.getWidth(), 1300);

    // Away from the title and the status line
    EXPECT_TRUE (coloursNear (image.getPixelAt (8, 50), headerFill, grain));
    EXPECT_TRUE (coloursNear (image.getPixelAt (600, 55), juce::Colours::black, 2)) << "black line at y 55";
    EXPECT_TRUE (coloursNear (image.getPixelAt (600, 54), headerFill, grain));
    // The accent bar at y 56 and 57: brighter at the left end than at the right
    const auto barLeft = image.getPixelAt (1, 56), barRight = image.getPixelAt (1298, 57);
    EXPECT_TRUE (coloursNear (barLeft, theme::accent.brighter (0.3f), 3));
    EXPECT_TRUE (coloursNear (barRight, theme::accent.darker (0.3f), 3));
    const auto barMiddle = theme::accent.brighter (0.3f).interpolatedWith (theme::accent.darker (0.3f), 0.5f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (650, 56), barMiddle, 3));
    // Below the header the grained body, darker at the bottom and right edge
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 400), qv::hw::col::body, grain));
    EXPECT_LT (image.getPixelAt (600, 799).getBrightness(), image.getPixelAt (600, 797).getBrightness());
    EXPECT_LT (image.getPixelAt (1299, 400).getBrightness(), image.getPixelAt (1297, 400).getBrightness());
    EXPECT_GT (image.getPixelAt (0, 400).getBrightness(), image.getPixelAt (2, 400).getBrightness());
}

TEST_F (EditorPaint, BodyIsGrainedNotFlat)
{
    auto& e = open();
    const auto image = snapshot (e);
    int differing = 0;
    for (int y = 300; y < 340; ++y)
        differing += image.getPixelAt (3, y) != image.getPixelAt (3, 300) ? 1 : 0;
    EXPECT_GT (differing, 5);
}

TEST_F (EditorPaint, PocketEdgesOfBothColumns)
{
    auto& e = open();
    for (auto size : { juce::Point<int> (1300, 800), juce::Point<int> (1240, 760) })
    {
        e.setSize (size.x, size.y);
        const auto image = snapshot (e);
        const int rightPocketX = size.x - 200; // 1100 at 1300, 1040 at 1240
        const int y = 600;                     // below the buttons, above the history bar
        for (int x : { 10, 219, rightPocketX, rightPocketX + 189 })
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), pocketRim, 24)) << "rim at x " << x;
        EXPECT_TRUE (coloursNear (image.getPixelAt (15, y), qv::hw::col::pocket, grain));
        EXPECT_TRUE (coloursNear (image.getPixelAt (8, y), qv::hw::col::body, grain));
        EXPECT_TRUE (coloursNear (image.getPixelAt (rightPocketX - 2, 300), qv::hw::col::body, grain)) << "left of the right pocket";
        // Top edge of the left pocket at y 68, away from its caption
        EXPECT_TRUE (coloursNear (image.getPixelAt (100, 68), pocketRim, 24));
        EXPECT_TRUE (coloursNear (image.getPixelAt (100, 66), qv::hw::col::body, grain));
    }
}

TEST_F (EditorPaint, MarkerBesideTheSelectedButtonOnly)
{
    processor.singleModule = 0;
    auto& e = open();
    auto markerAt = [] (const juce::Image& image, int buttonY) { return image.getPixelAt (206, buttonY + 13); };

    auto image = snapshot (e);
    EXPECT_TRUE (coloursNear (markerAt (image, 100), theme::accent, 2)) << "bar beside the Equalizer";
    // The glow is the accent at 0x4C over the pocket.
    EXPECT_TRUE (coloursNear (image.getPixelAt (209, 113), qv::hw::col::pocket.interpolatedWith (theme::accent, 0x4C / 255.0f), 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (212, 113), qv::hw::col::pocket, grain)) << "nothing right of the glow";

    // The Maximizer's button is the last one, whatever the module order.
    processor.setModuleOrder ({ 4, 3, 10, 11, 2, 9, 1, 8, 7, 0 });
    e.runTimerTicksForTest (1);
    e.selectModule (6);
    image = snapshot (e);
    EXPECT_TRUE (coloursNear (markerAt (image, 430), theme::accent, 2));
    EXPECT_TRUE (coloursNear (markerAt (image, 100), qv::hw::col::pocket, grain)) << "the old marker is gone";
}

TEST_F (EditorPaint, SnapshotOfEveryModuleForAPerson)
{
    auto& e = open();
    e.runTimerTicksForTest (1);
    for (int module = 0; module < 12; ++module)
    {
        e.selectModule (module);
        writeSnapshot (snapshot (e), "module-" + juce::String (module).paddedLeft ('0', 2));
    }
    e.setSize (1240, 760);
    writeSnapshot (snapshot (e), "window-1240x760");
    e.setSize (1900, 1200);
    writeSnapshot (snapshot (e), "window-1900x1200");
}
} // namespace orvo::uitest
