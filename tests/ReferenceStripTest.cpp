#include <gtest/gtest.h>

#include <functional>

#include "ComponentProbes.h"
#include "PluginProcessor.h"
#include "ui/ReferenceStrip.h"
#include "ui/theme/Theme.h"

// The reference strip paints what the processor holds: a hint while no track
// is loaded, otherwise the overview with the played part in the accent colour.
namespace
{
using orvo::test::PaintedComponent;

struct StripFixture
{
    orvo::OrvoMasterProcessor processor;
    orvo::ReferenceStrip strip { processor };

    void load (float position, std::vector<float> overview)
    {
        processor.referenceLoaded = true;
        processor.referenceName = "Finished Track";
        processor.referenceOverview = std::move (overview);
        processor.referencePosition = position;
    }
};

// The bars are less than a pixel wide and edge-smoothed, so pixels are told
// apart by their kind: orange, grey, or the bare screen.
bool isLit (juce::Colour c) { return c.getRed() > 150 && c.getRed() - c.getBlue() > 100; }
bool isGrey (juce::Colour c) { return c.getRed() > 60 && std::abs (c.getRed() - c.getBlue()) < 20; }

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
           && std::abs (a.getBlue() - b.getBlue()) <= 2;
}
} // namespace

TEST (ReferenceStrip, WithoutATrackItSaysSo)
{
    StripFixture f;
    f.strip.setSize (288, 28);
    PaintedComponent painted (f.strip);
    const auto* hint = painted.recorder.find ("Noreferencetrackloaded");
    ASSERT_NE (hint, nullptr) << painted.recorder.allTexts().joinIntoString ("|");
    EXPECT_EQ (hint->colour, orvo::theme::screenText.withAlpha ((juce::uint8) 0x8C));
    EXPECT_FLOAT_EQ (hint->fontHeight, orvo::theme::font (11.0f, false).getHeight());
    EXPECT_TRUE (near (painted.pixel (140, 3), orvo::theme::screen)) << "the dark screen";
}

TEST (ReferenceStrip, ThePlayedPartIsLitAndTheNameIsOnTop)
{
    StripFixture f;
    f.strip.setSize (288, 28);
    f.load (0.5f, std::vector<float> (400, 1.0f));
    PaintedComponent painted (f.strip);

    // Full bars: H = 21 rows from y 3.5; the play head at the middle of W = 281.
    for (int x : { 10, 100, 143 })
        EXPECT_TRUE (isLit (painted.pixel (x, 22))) << x << ": " << painted.pixel (x, 22).toDisplayString (true);
    for (int x : { 146, 200, 280 })
        EXPECT_TRUE (isGrey (painted.pixel (x, 22))) << x << ": " << painted.pixel (x, 22).toDisplayString (true);

    const auto* name = painted.recorder.find ("FinishedTrack");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->colour, orvo::theme::screenText);
    EXPECT_TRUE (name->bold);
}

TEST (ReferenceStrip, QuietSlicesAndANarrowStripStillDrawEveryBar)
{
    StripFixture f;
    // Silence draws 1 px bars on the middle line; louder slices grow with the square root.
    f.strip.setSize (288, 28);
    std::vector<float> overview (400, 0.0f);
    for (size_t i = 200; i < 400; ++i)
        overview[i] = 0.25f;
    f.load (0.0f, overview);
    {
        PaintedComponent painted (f.strip);
        EXPECT_FALSE (near (painted.pixel (120, 14), orvo::theme::screen)) << "a silent slice keeps a 1 px bar";
        EXPECT_TRUE (near (painted.pixel (120, 11), orvo::theme::screen));
        EXPECT_FALSE (near (painted.pixel (220, 11), orvo::theme::screen)) << "0.25 gives half the height";
        EXPECT_TRUE (near (painted.pixel (220, 6), orvo::theme::screen));
    }

    // w <= 7 leaves no room: every bar is still at least 1 px wide and high.
    f.strip.setSize (6, 28);
    f.load (1.0f, std::vector<float> (400, 1.0f));
    PaintedComponent narrow (f.strip);
    EXPECT_TRUE (isLit (narrow.pixel (3, 14))) << narrow.pixel (3, 14).toDisplayString (true);
}

TEST (ReferenceStrip, TheTickRepaintsOnlyWhenWhatItShowsChanged)
{
    StripFixture f;
    f.strip.setSize (288, 28);
    auto repaints = orvo::test::countRepaints (f.strip);

    struct Tick { std::function<void()> change; int repaintsAfter; const char* what; };
    const Tick ticks[] = {
        { [] {}, 0, "the empty strip is what was painted" },
        { [&] { f.load (0.1012f, std::vector<float> (400, 0.5f)); }, 1, "a track is loaded" },
        { [] {}, 1, "nothing changed" },
        { [&] { f.processor.referencePosition = 0.1014f; }, 1, "the play head moves within one bar" },
        { [&] { f.processor.referencePosition = 0.2f; }, 2, "the play head lights more bars" },
        { [&] { f.load (0.2f, std::vector<float> (400, 0.25f)); }, 3, "another track, same name and place" },
        { [&] { f.processor.referenceLoaded = false; }, 4, "the track is removed" },
    };
    for (const auto& tick : ticks)
    {
        tick.change();
        f.strip.refresh();
        EXPECT_EQ (*repaints, tick.repaintsAfter) << tick.what;
    }
}
