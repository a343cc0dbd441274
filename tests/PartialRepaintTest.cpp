#include "ComponentProbes.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "Identifiers.h"

#include "ui/DynamicsPanel.h"
#include "ui/EqPanel.h"
#include "ui/ExciterPanel.h"
#include "ui/ImagerPanel.h"
#include "ui/LowEndPanel.h"
#include "ui/ResonancePanel.h"
#include "ui/TransientsPanel.h"
#include "ui/displays/GainReductionHistory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// The spectrum displays repaint only the areas their traces moved through.
// What the window then shows must be what a whole repaint would show: these
// tests keep a picture updated the way the window updates it (the areas
// asked for since the last paint, cleared to a colour no display uses, then
// painted) and compare it with a whole paint of the display, pixel by pixel.
namespace
{
const auto unpainted = juce::Colour (0xffff00ff);

struct WindowPicture
{
    explicit WindowPicture (juce::Component& c)
        : display (c), areas (orvo::test::recordRepaintedAreas (c)), image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true)
    {
        paintArea (c.getLocalBounds());
    }

    // Paints what was asked for since the last call; returns its share of the display.
    double update()
    {
        const auto asked = *areas;
        areas->clear();
        double painted = 0.0;
        for (const auto& r : asked)
            painted += (double) r.getWidth() * r.getHeight();
        if (! asked.isEmpty())
        {
            juce::Graphics g (image);
            g.reduceClipRegion (asked);
            g.fillAll (unpainted);
            display.paint (g);
        }
        return painted / ((double) display.getWidth() * display.getHeight());
    }

    void paintArea (juce::Rectangle<int> r)
    {
        areas->add (r);
        update();
    }

    // Pixels whose colour differs from a whole paint of the display by more
    // than two levels in a channel. JUCE puts the edges of a path that lie
    // beyond a clip's right edge into the last 1/256 of the pixel there, which
    // moves an antialiased pixel of that column by a level or two.
    int differences() const
    {
        juce::Image whole (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        {
            juce::Graphics g (whole);
            g.fillAll (unpainted);
            display.paint (g);
        }
        int count = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = whole.getPixelAt (x, y), b = image.getPixelAt (x, y);
                const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > 2; };
                if (apart (a.getRed(), b.getRed()) || apart (a.getGreen(), b.getGreen()) || apart (a.getBlue(), b.getBlue())
                    || apart (a.getAlpha(), b.getAlpha()))
                    ++count;
            }
        return count;
    }

    juce::Component& display;
    std::shared_ptr<juce::RectangleList<int>> areas;
    juce::Image image;
};

// Plays the loop through a panel with its refresh on every tick, the picture
// updated after each, and `change` called on some ticks to move a setting.
// Returns the mean share of the display repainted per tick.
template <typename Panel>
double expectPartialRepaintsShowTheWhole (int module, const std::function<void (EngineUnderTest&, int tick)>& change,
                                          double restingShare = 0.0)
{
    EngineUnderTest engine;
    engine->singleModule.store (module);
    engine.prepare (48000.0, 512);
    Panel panel (*engine);
    panel.setSize (860, 688);
    WindowPicture window (panel.display);

    int ticks = 0;
    double share = 0.0;
    playThrough (*engine, technoLoop (48000.0, 3 * 48000), [&] {
        if (change)
            change (engine, ticks);
        panel.refresh();
        share += window.update();
        if (++ticks % 5 == 0)
        {
            EXPECT_EQ (window.differences(), 0) << "after tick " << ticks;
        }
    });
    // The loop stops: the spectra fall back to rest, then stop repainting.
    for (int i = 0; i < 80; ++i)
    {
        panel.refresh();
        window.update();
    }
    EXPECT_EQ (window.differences(), 0) << "at rest";
    panel.refresh();
    EXPECT_LE (window.update(), restingShare) << "a display at rest repaints nothing";
    return share / ticks;
}
} // namespace

TEST (PartialRepaint, EqualizerShowsWhatAWholeRepaintShows)
{
    const double share = expectPartialRepaintsShowTheWhole<orvo::EqPanel> (0, [] (EngineUnderTest& engine, int tick) {
        if (tick == 20)
            engine.set (orvo::id::eq (2, "gain"), 6.0f);
        if (tick == 40)
            engine.set (orvo::id::eqOn, 0.0f);
    });
    EXPECT_LT (share, 0.5) << "the spectra repaint only where they move";
}

TEST (PartialRepaint, ResonanceAndLowEndShowWhatAWholeRepaintShows)
{
    // Its held cuts shrink by a fifth per tick, long after they stop showing:
    // a sliver along the top keeps repainting.
    expectPartialRepaintsShowTheWhole<orvo::ResonancePanel> (8, [] (EngineUnderTest& engine, int tick) {
        if (tick == 30)
            engine.set ("res_lo", 400.0f);
    }, 0.02);
    expectPartialRepaintsShowTheWhole<orvo::LowEndPanel> (1, [] (EngineUnderTest& engine, int tick) {
        if (tick == 30)
            engine.set ("le_freq", 90.0f);
    });
}

TEST (PartialRepaint, ThreeBandPanelsShowWhatAWholeRepaintShows)
{
    const auto moveEdgeAt = [] (int when, const juce::String& edge, float hz) {
        return [=] (EngineUnderTest& engine, int tick) {
            if (tick == when)
                engine.set (edge, hz);
        };
    };
    expectPartialRepaintsShowTheWhole<orvo::DynamicsPanel> (2, [] (EngineUnderTest& engine, int tick) {
        if (tick == 25)
            engine.set (orvo::id::dyn (1, "thresh"), -30.0f);
    });
    expectPartialRepaintsShowTheWhole<orvo::ExciterPanel> (3, [] (EngineUnderTest& engine, int tick) {
        if (tick == 25)
            engine.set (orvo::id::exc (2, "amount"), 80.0f);
    });
    expectPartialRepaintsShowTheWhole<orvo::TransientsPanel> (9, moveEdgeAt (25, orvo::id::trX1, 200.0f));
    expectPartialRepaintsShowTheWhole<orvo::ImagerPanel> (4, [] (EngineUnderTest& engine, int tick) {
        if (tick == 25)
            engine.set ("img1_width", 150.0f);
    });
}

TEST (PartialRepaint, GainReductionHistoryShowsWhatAWholeRepaintShows)
{
    // It keeps recording while its panel is hidden, when none of it shows.
    juce::Component panel;
    orvo::GainReductionHistory history;
    panel.addAndMakeVisible (history);
    history.setSize (860, 430);
    WindowPicture window (history);
    juce::Random random (7);
    double share = 0.0;
    for (int tick = 1; tick <= 400; ++tick)
    {
        // A limited master: peaks a few dB under the ceiling, bursts of reduction.
        const float peak = juce::Decibels::decibelsToGain (-1.0f - 5.0f * random.nextFloat());
        const float reduction = tick % 40 < 10 ? 6.0f * random.nextFloat() : 0.0f;
        panel.setVisible (tick < 150 || tick > 200);
        // The ceiling moves once while hidden, once while shown.
        history.push (peak, reduction, tick < 180 ? -1.0f : tick < 300 ? -0.3f : -0.6f);
        share += window.update();
        if (tick % 10 == 0 && panel.isVisible())
        {
            EXPECT_EQ (window.differences(), 0) << "after tick " << tick;
        }
    }
    EXPECT_LT (share / 400.0, 0.6) << "the fills repaint only where their edges move";
}
