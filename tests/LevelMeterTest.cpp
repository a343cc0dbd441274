#include "ComponentProbes.h"
#include "ui/displays/LevelMeter.h"
#include "ui/theme/Theme.h"

#include "framework/QuarnHardware.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using orvo::LevelMeter;
namespace theme = orvo::theme;

constexpr float tolerance = 1.0e-3f;

// The window's meters are 75 by 322 pixels at its default size.
struct MeterFixture : ::testing::Test
{
    MeterFixture() { meter.setBounds (0, 0, 75, 322); }

    void feed (float peakL, float peakR, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            meter.setLevels (peakL, peakR);
    }

    LevelMeter meter { "OUT" };
};

TEST (LevelMeter, StartsEmptyWithItsCaption)
{
    const LevelMeter meter ("IN");
    EXPECT_EQ (meter.name, "IN");
    EXPECT_EQ (meter.barDbL, -100.0f);
    EXPECT_EQ (meter.barDbR, -100.0f);
    EXPECT_EQ (meter.markerDbL, -100.0f);
    EXPECT_EQ (meter.markerDbR, -100.0f);
    EXPECT_EQ (meter.markerHoldL, 0);
    EXPECT_EQ (meter.markerHoldR, 0);
    EXPECT_EQ (meter.highestDb, -100.0f);
}

TEST_F (MeterFixture, PeaksBecomeDecibelsWithAFloor)
{
    struct Case { float peak; float db; };
    const Case cases[] = {
        { 1.0f, 0.0f },
        { 0.1f, -20.0f },
        { 1.26f, 2.0074f }, // 20 log10 1.26
        { 1.0e-6f, -100.0f }, // -120 dB is below the floor
        { 0.0f, -100.0f },
        { -0.5f, -100.0f },
        { std::nanf (""), -100.0f },
    };

    for (const auto& c : cases)
    {
        LevelMeter fresh ("IN");
        fresh.setLevels (c.peak, 0.0f);
        EXPECT_NEAR (fresh.barDbL, c.db, tolerance) << "peak " << c.peak;
        EXPECT_NEAR (fresh.markerDbL, c.db, tolerance) << "peak " << c.peak;
        EXPECT_NEAR (fresh.highestDb, c.db, tolerance) << "peak " << c.peak;
    }
}

// A full-scale peak on the left, then silence. The right channel stays silent all
// along and must not move.
TEST_F (MeterFixture, BallisticsAfterAPeakFollowedBySilence)
{
    struct Row { int ticksAfterPeak; float barDb; float markerDb; };
    const Row rows[] = {
        { 0, 0.0f, 0.0f },        // rises at once
        { 1, -1.2f, 0.0f },       // the bar falls, the marker holds
        { 2, -2.4f, 0.0f },
        { 44, -52.8f, 0.0f },     // the last tick of the hold
        { 45, -54.0f, -1.5f },    // the marker falls from the 45th tick
        { 46, -55.2f, -3.0f },
        { 50, -60.0f, -9.0f },    // the bar leaves the scale
        { 83, -99.6f, -58.5f },
        { 84, -100.0f, -60.0f },  // the bar rests on the floor
        { 110, -100.0f, -99.0f },
        { 111, -100.0f, -100.0f }, // so does the marker
        { 5000, -100.0f, -100.0f }, // silence stays bounded
    };

    feed (1.0f, 0.0f);
    int ticksAfterPeak = 0;

    for (const auto& row : rows)
    {
        for (; ticksAfterPeak < row.ticksAfterPeak; ++ticksAfterPeak)
            feed (0.0f, 0.0f);

        EXPECT_NEAR (meter.barDbL, row.barDb, tolerance) << "tick " << row.ticksAfterPeak;
        EXPECT_NEAR (meter.markerDbL, row.markerDb, tolerance) << "tick " << row.ticksAfterPeak;
        EXPECT_EQ (meter.barDbR, -100.0f);
        EXPECT_EQ (meter.markerDbR, -100.0f);
    }

    EXPECT_GE (meter.markerHoldL, 0);
    EXPECT_NEAR (meter.highestDb, 0.0f, tolerance);
}

// A block that overflowed upstream, or a peak beyond any real level: the bar
// shows it full, then leaves the scale within two seconds of 33 ms ticks
// like any loud peak, and nothing the meter shows becomes infinite.
TEST_F (MeterFixture, AnAbsurdPeakFallsOffTheScaleWithinTwoSeconds)
{
    for (float peak : { 3.0e38f, std::numeric_limits<float>::infinity(), 1.0e20f })
    {
        LevelMeter fresh ("IN");
        fresh.setLevels (peak, peak);
        EXPECT_GE (fresh.barDbL, 0.0f) << peak;
        EXPECT_TRUE (std::isfinite (fresh.highestDb)) << peak;
        EXPECT_GT (fresh.highestDb, 0.0f) << peak;

        for (int tick = 0; tick < 60; ++tick)
            fresh.setLevels (0.0f, 0.0f);
        EXPECT_LE (fresh.barDbL, -60.0f) << peak;
        EXPECT_LE (fresh.barDbR, -60.0f) << peak;
        EXPECT_TRUE (std::isfinite (fresh.markerDbL) && std::isfinite (fresh.markerDbR)) << peak;
        EXPECT_LT (fresh.markerDbL, 0.0f) << "the marker falls after its hold, " << peak;
    }
}

// The bar falls a full step even when the new level is only a little lower, and a
// marker met at exactly its level holds again instead of falling.
TEST_F (MeterFixture, SteadyLevelMakesTheBarAlternateAndHoldsTheMarker)
{
    for (int tick = 0; tick < 100; ++tick)
    {
        feed (0.1f, 0.1f);
        const auto expectedBar = tick % 2 == 0 ? -20.0f : -21.2f;
        ASSERT_NEAR (meter.barDbL, expectedBar, tolerance) << "tick " << tick;
        ASSERT_NEAR (meter.barDbR, expectedBar, tolerance) << "tick " << tick;
        ASSERT_NEAR (meter.markerDbL, -20.0f, tolerance) << "tick " << tick;
        ASSERT_EQ (meter.markerHoldL, 45) << "tick " << tick;
    }
}

TEST_F (MeterFixture, ALowerLevelDuringTheFallIsCaughtUpNextTick)
{
    feed (1.0f, 1.0f);
    feed (0.9f, 0.9f); // -0.92 dB, just below the bar
    EXPECT_NEAR (meter.barDbL, -1.2f, tolerance);
    feed (0.9f, 0.9f);
    EXPECT_NEAR (meter.barDbL, 20.0f * std::log10 (0.9f), tolerance);
    EXPECT_NEAR (meter.markerDbL, 0.0f, tolerance);
}

TEST_F (MeterFixture, TheHighestLevelTakesEitherChannel)
{
    feed (0.1f, 0.5f);
    feed (0.25f, 0.0f);
    EXPECT_NEAR (meter.highestDb, 20.0f * std::log10 (0.5f), tolerance);
}

TEST_F (MeterFixture, AClickResetsOnlyTheReadout)
{
    feed (1.0f, 0.5f);
    feed (0.0f, 0.0f, 3);
    const auto barL = meter.barDbL, markerL = meter.markerDbL, barR = meter.barDbR;

    meter.mouseDown (orvo::test::mouseEventAt (meter, { 30.0f, 100.0f }));

    EXPECT_EQ (meter.highestDb, -100.0f);
    EXPECT_EQ (meter.barDbL, barL);
    EXPECT_EQ (meter.markerDbL, markerL);
    EXPECT_EQ (meter.barDbR, barR);

    feed (0.0f, 0.0f);
    EXPECT_NEAR (meter.barDbL, barL - 1.2f, tolerance);
    EXPECT_EQ (meter.highestDb, -100.0f);
}

TEST_F (MeterFixture, RepaintsOnlyWhenThePictureChanges)
{
    const auto repaints = orvo::test::countRepaints (meter);

    feed (0.0f, 0.0f, 10);
    EXPECT_EQ (*repaints, 0) << "silence on an empty meter";

    feed (0.5f, 0.0f);
    EXPECT_GE (*repaints, 1);
    const auto risen = *repaints;

    // Levels under the scale show nothing new once the readout holds the highest.
    LevelMeter quiet ("IN");
    quiet.setBounds (0, 0, 75, 322);
    const auto quietRepaints = orvo::test::countRepaints (quiet);
    quiet.setLevels (0.0001f, 0.0001f); // -80 dB: a new readout
    quiet.setLevels (0.0f, 0.0f);
    quiet.setLevels (0.00001f, 0.0f); // -100 dB
    EXPECT_EQ (*quietRepaints, 1);

    meter.mouseDown (orvo::test::mouseEventAt (meter, { 1.0f, 1.0f }));
    EXPECT_EQ (*repaints, risen + 1);
}

TEST_F (MeterFixture, RepaintsOnlyTheRowsThatMoved)
{
    // Bars 31.5 px wide from x 4 and 39.5, from y 18 down to 300; readout below.
    feed (0.5f, 0.5f);
    const auto areas = orvo::test::recordRepaintedAreas (meter);

    // Both bars fall one step (1.2 dB: 5.6 px); the markers hold.
    feed (0.0f, 0.0f);
    EXPECT_EQ (areas->getBounds(), juce::Rectangle<int> (4, 46, 67, 7));

    // The right bar jumps to 0 dB: its fill and its marker's old and new
    // rows, and the readout, which turns red.
    areas->clear();
    feed (0.0f, 1.0f);
    EXPECT_TRUE (areas->containsRectangle ({ 40, 18, 31, 28 }));   // fill and new marker
    EXPECT_TRUE (areas->containsRectangle ({ 40, 46, 31, 2 }));    // old marker
    EXPECT_TRUE (areas->containsRectangle ({ 0, 304, 75, 18 }));   // readout
    EXPECT_FALSE (areas->intersectsRectangle ({ 0, 60, 75, 240 }));
}

TEST_F (MeterFixture, ReadoutTextAndColour)
{
    struct Case { float highestDb; const char* text; juce::Colour colour; };
    const Case cases[] = {
        { -100.0f, "-inf", theme::text },
        { -99.0f, "-inf", theme::text },
        { -98.9f, "-98.9", theme::text },
        { -3.24f, "-3.2", theme::text },
        { -0.1f, "-0.1", theme::text },
        { -0.09f, "-0.1", theme::hot },
        { 2.0074f, "2.0", theme::hot }, // a peak of 1.26
    };

    for (const auto& c : cases)
    {
        meter.highestDb = c.highestDb;
        const orvo::test::PaintedComponent painted (meter);
        const auto* readout = painted.recorder.find (c.text);
        ASSERT_NE (readout, nullptr) << c.text << " in " << painted.recorder.allTexts().joinIntoString ("|");
        EXPECT_EQ (readout->colour, c.colour) << c.text;
        EXPECT_EQ (readout->fontHeight, 12.0f);
        EXPECT_TRUE (readout->bold);
    }

    const orvo::test::PaintedComponent painted (meter);
    const auto* caption = painted.recorder.find ("OUT");
    ASSERT_NE (caption, nullptr);
    EXPECT_EQ (caption->colour, theme::textDim);
    EXPECT_EQ (caption->fontHeight, 11.0f);
}

// 600 px of bar height put -0.1 dB exactly one pixel under the top of the scale.
TEST (LevelMeterPicture, MarkerTurnsHotAboveATenthBelowFullScale)
{
    LevelMeter meter ("IN");
    meter.setBounds (0, 0, 75, 638);
    const auto barTop = 18;

    meter.markerDbL = -0.1f;
    meter.markerDbR = -0.0999f;
    const orvo::test::PaintedComponent painted (meter);

    EXPECT_EQ (painted.pixel (20, barTop + 1), theme::text);
    EXPECT_EQ (painted.pixel (50, barTop + 1), theme::hot);
}

TEST (LevelMeterPicture, BarsFillTheScaleWithAHeightGradient)
{
    LevelMeter meter ("OUT");
    meter.setBounds (0, 0, 75, 322); // bars 31.5 px wide, from y 18 to 302
    meter.setLevels (1.26f, std::pow (10.0f, -30.0f / 20.0f)); // above the top; -30 dB

    const orvo::test::PaintedComponent painted (meter);
    const auto barTop = 18, barBottom = 302;

    // Left: full. The top is hot, the bottom accent, whatever the bar's length.
    EXPECT_EQ (painted.pixel (20, barTop + 1).getRed(), theme::hot.getRed());
    EXPECT_NEAR (painted.pixel (20, barTop + 1).getGreen(), theme::hot.getGreen(), 2);
    EXPECT_NEAR (painted.pixel (20, barBottom - 1).getGreen(), theme::accent.getGreen(), 2);
    // Right: filled to half height, the track above it; the marker line sits at the level.
    EXPECT_EQ (painted.pixel (55, barTop + 40), theme::panelHi);
    EXPECT_NEAR (painted.pixel (55, 165).getGreen(), (theme::hot.getGreen() + theme::accent.getGreen()) / 2, 3);
    EXPECT_EQ (painted.pixel (55, 160), theme::text);
    // The gap between the bars and the margins show what lies under the meter:
    // with nothing under it, the window's body colour.
    EXPECT_EQ (painted.pixel (37, 200), qv::hw::col::body);
    EXPECT_EQ (painted.pixel (2, 200), qv::hw::col::body);
    EXPECT_EQ (painted.pixel (73, 200), qv::hw::col::body);

    ASSERT_NE (painted.recorder.find ("2.0"), nullptr);
    EXPECT_EQ (painted.recorder.find ("2.0")->colour, theme::hot);

    const auto file = orvo::test::writePicture (meter, "LevelMeter.png", 3.0f);
    EXPECT_TRUE (file.existsAsFile());
}

TEST (LevelMeterPicture, TooSmallForBarsDrawsNoTrack)
{
    struct Case { int width, height; bool hasBars; };
    const Case cases[] = { { 0, 0, false }, { 12, 322, false }, { 75, 38, false }, { 14, 322, true }, { 75, 40, true } };

    for (const auto& c : cases)
    {
        LevelMeter meter ("IN");
        meter.setBounds (0, 0, c.width, c.height);
        const orvo::test::PaintedComponent painted (meter);

        bool trackDrawn = false;

        for (int y = 0; y < painted.image.getHeight(); ++y)
            for (int x = 0; x < painted.image.getWidth(); ++x)
                trackDrawn = trackDrawn || painted.pixel (x, y) == theme::panelHi;

        EXPECT_EQ (trackDrawn, c.hasBars) << c.width << " x " << c.height;
    }
}
} // namespace
