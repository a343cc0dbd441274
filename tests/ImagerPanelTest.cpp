#include "PluginProcessor.h"
#include "ui/ImagerPanel.h"
#include "ui/displays/Vectorscope.h"
#include "ui/theme/Theme.h"

#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"
#include "TechnoLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvo::ImagerPanel;
using orvo::Vectorscope;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Writes n sample pairs into the processor's output ring, as the audio thread does.
template <typename Signal>
void feedOutput (orvo::OrvoMasterProcessor& processor, int n, Signal&& signal)
{
    std::vector<float> l ((size_t) n), r ((size_t) n);
    for (int i = 0; i < n; ++i)
        signal (i, l[(size_t) i], r[(size_t) i]);
    processor.outputScope.write (l.data(), r.data(), n);
}

juce::Image paintScope (Vectorscope& scope, int w, int h)
{
    juce::Image image;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (scope, w, h, &image), 0);
    return image;
}

// Pixels that differ between two pictures more than 2 px left and right of x.
std::pair<int, int> changedLeftAndRight (const juce::Image& a, const juce::Image& b, float x)
{
    std::pair<int, int> counts;
    for (int py = 0; py < a.getHeight(); ++py)
        for (int px = 0; px < a.getWidth(); ++px)
        {
            if (a.getPixelAt (px, py) == b.getPixelAt (px, py))
                continue;
            const float centre = (float) px + 0.5f;
            counts.first += centre < x - 2.0f ? 1 : 0;
            counts.second += centre > x + 2.0f ? 1 : 0;
        }
    return counts;
}
} // namespace

TEST (ImagerCorrelation, HandWorkedCases)
{
    struct Case { const char* name; std::vector<float> l, r; float expected; };
    const Case cases[] = {
        { "mono", { 0.5f, -0.2f, 0.9f, 0.1f }, { 0.5f, -0.2f, 0.9f, 0.1f }, 1.0f },
        { "mono at another level", { 0.5f, -0.2f, 0.9f }, { 0.25f, -0.1f, 0.45f }, 1.0f },
        { "opposite phase", { 0.5f, -0.2f, 0.9f }, { -0.5f, 0.2f, -0.9f }, -1.0f },
        { "half shared", { 1.0f, 1.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 1.0f, 0.0f }, 0.5f },
        { "right channel silent", { 0.5f, -0.2f, 0.9f }, { 0.0f, 0.0f, 0.0f }, 0.0f },
        { "silence", { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, 0.0f },
        // Below the 1e-9 floor of either channel's energy there is nothing to measure.
        { "almost silence", { 1e-5f, 1e-5f }, { 1e-5f, 1e-5f }, 0.0f },
        // Squares past the float limit: an upstream block that blew up.
        { "mono near the float limit", { 1e20f, -1e20f, 3e38f }, { 1e20f, -1e20f, 3e38f }, 1.0f },
        { "opposite phase near the float limit", { 1e20f, -1e20f }, { -1e20f, 1e20f }, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ImagerPanel::correlationOf (c.l.data(), c.r.data(), (int) c.l.size()), c.expected, 1e-6f) << c.name;

    // A sine against its cosine over whole periods shares nothing.
    std::vector<float> s (2048), co (2048);
    for (int i = 0; i < 2048; ++i)
        s[(size_t) i] = (float) std::sin (twoPi * 8.0 * i / 2048.0), co[(size_t) i] = (float) std::cos (twoPi * 8.0 * i / 2048.0);
    EXPECT_NEAR (ImagerPanel::correlationOf (s.data(), co.data(), 2048), 0.0f, 1e-5f);
}

TEST (ImagerPanel, RefreshCopiesTheNewestSamplesAndSmoothsTheCorrelation)
{
    orvo::OrvoMasterProcessor processor;
    ImagerPanel panel (processor);
    panel.setSize (860, 688);

    // One ring's length and 100 more: the newest 2048 samples wrap round its end.
    feedOutput (processor, 16384 + 100, [] (int i, float& l, float& r) { l = r = 1e-4f * (float) (i % 5000); });
    panel.refresh();
    const int newest = 16384 + 99;
    EXPECT_EQ (panel.vectorscope.left[2047], 1e-4f * (float) (newest % 5000));
    EXPECT_EQ (panel.vectorscope.left[0], 1e-4f * (float) ((newest - 2047) % 5000));
    EXPECT_EQ (panel.vectorscope.right[1000], 1e-4f * (float) ((newest - 1047) % 5000));
    EXPECT_NEAR (panel.vectorscope.correlation, 0.2f, 1e-6f);   // a fifth of the way to mono's 1

    // Mono keeps coming: 1 - 0.8^n after n ticks, within 1 % after 21.
    for (int tick = 2; tick <= 21; ++tick)
        panel.refresh();
    EXPECT_NEAR (panel.vectorscope.correlation, 1.0f - std::pow (0.8f, 21.0f), 1e-5f);
    EXPECT_GT (panel.vectorscope.correlation, 0.99f);

    // Silence reads as 0, so the meter glides there: 0.8^n of its last value.
    const float last = panel.vectorscope.correlation;
    feedOutput (processor, 4096, [] (int, float& l, float& r) { l = r = 0.0f; });
    for (int tick = 1; tick <= 5; ++tick)
    {
        panel.refresh();
        EXPECT_NEAR (panel.vectorscope.correlation, last * std::pow (0.8f, (float) tick), 1e-5f) << tick;
    }

    // Opposite phase pulls it toward -1; a non-finite sample counts as silence.
    feedOutput (processor, 2048, [] (int i, float& l, float& r) { l = std::sin (0.01f * (float) i); r = -l; });
    processor.outputScope.left[(processor.outputScope.writePos.load() - 1) & orvo::ScopeBuffer::mask] = std::numeric_limits<float>::infinity();
    const float before = panel.vectorscope.correlation;
    panel.refresh();
    EXPECT_NEAR (panel.vectorscope.correlation, before + (-1.0f - before) * 0.2f, 1e-4f);
    EXPECT_EQ (panel.vectorscope.left[2047], 0.0f);
}

TEST (VectorscopeGeometry, HalfDiscAndScale)
{
    // 400 x 300: meter row 34 px, scope 266 px; inset 380 x 246; D = 0.95 x 380.
    auto g = Vectorscope::geometryFor (400.0f, 300.0f);
    EXPECT_NEAR (g.radius, 180.5f, 1e-4f);
    EXPECT_NEAR (g.origin.x, 200.0f, 1e-4f);
    EXPECT_NEAR (g.origin.y, 10.0f + 123.0f + 0.74f * 180.5f, 1e-4f);
    EXPECT_EQ (g.meterTop, 266.0f);
    // Wide and short: the height limits the disc (1.6 x 96 < 780).
    g = Vectorscope::geometryFor (800.0f, 150.0f);
    EXPECT_NEAR (g.radius, 0.95f * 1.6f * 96.0f / 2.0f, 1e-4f);
    // The meter row takes all of a short component; the scope is a point.
    g = Vectorscope::geometryFor (300.0f, 30.0f);
    EXPECT_EQ (g.radius, 0.0f);
    EXPECT_EQ (g.origin, juce::Point<float> (150.0f, 10.0f));

    orvo::OrvoMasterProcessor processor;
    Vectorscope scope (processor);
    EXPECT_NEAR (scope.scale (100.0f), 280.0f, 1e-3f);   // silence: as if peaking at 0.25
    scope.right[7] = -0.5f;
    EXPECT_NEAR (scope.scale (100.0f), 140.0f, 1e-3f);   // auto-gain to the loudest sample
    scope.left[3] = 1.0f;
    EXPECT_NEAR (scope.scale (100.0f), 70.0f, 1e-3f);
    scope.left[3] = 0.1f, scope.right[7] = 0.2f;
    EXPECT_NEAR (scope.scale (100.0f), 280.0f, 1e-3f);

    // Mono straight up (a full-scale mono peak reaches 0.99 R); each channel
    // on its own spoke; opposite phase on the flat side; below zero mirrored up.
    const juce::Point<float> O (100.0f, 200.0f);
    const float k = 70.0f, h = 0.70710677f;
    struct Case { float l, r; juce::Point<float> dot; };
    for (auto c : { Case { 1.0f, 1.0f, { 100.0f, 200.0f - 99.0f } }, Case { 1.0f, 0.0f, { 100.0f - h * k, 200.0f - h * k } },
                    Case { 0.0f, 1.0f, { 100.0f + h * k, 200.0f - h * k } }, Case { 1.0f, -1.0f, { 100.0f - 2 * h * k, 200.0f } },
                    Case { -1.0f, -1.0f, { 100.0f, 200.0f - 99.0f } }, Case { -1.0f, 0.0f, { 100.0f - h * k, 200.0f - h * k } },
                    Case { 0.0f, 0.0f, O } })
    {
        const auto dot = Vectorscope::dotFor (c.l, c.r, O, k);
        EXPECT_NEAR (dot.x, c.dot.x, 0.01f) << c.l << " " << c.r;
        EXPECT_NEAR (dot.y, c.dot.y, 0.01f) << c.l << " " << c.r;
    }
}

TEST (VectorscopePaint, DotsLeanTowardTheirChannel)
{
    orvo::OrvoMasterProcessor processor;
    Vectorscope scope (processor);
    const auto empty = paintScope (scope, 400, 300);
    const float originX = Vectorscope::geometryFor (400.0f, 300.0f).origin.x;
    struct Case { float leftGain, rightGain; bool leftSide, rightSide; };
    for (auto c : { Case { 1.0f, 0.0f, true, false }, Case { 0.0f, 1.0f, false, true }, Case { 1.0f, 1.0f, false, false } })
    {
        for (int i = 0; i < Vectorscope::numSamples; ++i)
        {
            const float x = (float) std::sin (twoPi * 3.0 * i / 2048.0);
            scope.left[i] = c.leftGain * x;
            scope.right[i] = c.rightGain * x;
        }
        const auto [left, right] = changedLeftAndRight (empty, paintScope (scope, 400, 300), originX);
        EXPECT_EQ (left > 100, c.leftSide) << left;
        EXPECT_EQ (right > 100, c.rightSide) << right;
    }
}

TEST (VectorscopePaint, CorrelationMeterBarFromTheCentre)
{
    orvo::OrvoMasterProcessor processor;
    Vectorscope scope (processor);
    // 400 x 300: track from x 82, 282 px wide (centre 223), bar rows 274 to 292.
    const int row = 283;
    struct Case { float correlation; juce::Colour at100, at200, at250, at340; };
    const auto track = orvo::theme::panelHi, hot = orvo::theme::hot, accent = orvo::theme::accent;
    for (auto c : { Case { -1.0f, hot, hot, track, track }, Case { 1.0f, track, track, accent, accent },
                    Case { 0.0f, track, track, track, track }, Case { -0.5f, track, hot, track, track } })
    {
        scope.correlation = c.correlation;
        const auto image = paintScope (scope, 400, 300);
        EXPECT_EQ (image.getPixelAt (100, row), c.at100) << c.correlation;
        EXPECT_EQ (image.getPixelAt (200, row), c.at200) << c.correlation;
        EXPECT_EQ (image.getPixelAt (250, row), c.at250) << c.correlation;
        EXPECT_EQ (image.getPixelAt (340, row), c.at340) << c.correlation;
    }
}

// The panel repaints only the dots' area and the correlation row: everything
// the samples and the correlation change lies inside them, at the window's
// size and at a wide, low one.
TEST (VectorscopePaint, WhatMovesStaysInsideTheAreasThePanelRepaints)
{
    orvo::OrvoMasterProcessor processor;
    for (auto size : { juce::Point<int> { 426, 448 }, { 726, 408 }, { 400, 300 } })
    {
        Vectorscope scope (processor);
        scope.setSize (size.x, size.y);
        const auto still = paintScope (scope, size.x, size.y);
        juce::RectangleList<int> moving (scope.dotArea());
        moving.add (scope.correlationArea());

        juce::Random random (7);
        for (auto correlation : { -1.0f, 1.0f })
        {
            for (int i = 0; i < Vectorscope::numSamples; ++i)
            {
                // Full-scale noise, silence and single channels reach every edge.
                const float l = random.nextFloat() * 2.0f - 1.0f, r = random.nextFloat() * 2.0f - 1.0f;
                scope.left[i] = i % 4 == 3 ? 0.0f : l;
                scope.right[i] = i % 4 == 2 ? 0.0f : (i % 8 == 1 ? -l : r);
            }
            scope.correlation = correlation;
            const auto moved = paintScope (scope, size.x, size.y);
            int changed = 0;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    if (moved.getPixelAt (x, y) != still.getPixelAt (x, y))
                    {
                        ++changed;
                        EXPECT_TRUE (moving.containsPoint ({ x, y })) << x << ", " << y << " at " << size.x << " x " << size.y;
                    }
            EXPECT_GT (changed, 1000);
        }
    }
}

TEST (VectorscopePaint, AnySizeDrawsOnlyFiniteShapes)
{
    orvo::OrvoMasterProcessor processor;
    Vectorscope scope (processor);
    for (int i = 0; i < Vectorscope::numSamples; ++i)
        scope.left[i] = std::sin (0.02f * (float) i), scope.right[i] = std::cos (0.03f * (float) i);
    scope.correlation = -0.3f;
    for (const auto size : orvo::test::displaySizes)
        EXPECT_EQ (orvo::test::paintCountingNonFinite (scope, size.x, size.y), 0) << size.x << "x" << size.y;
}

TEST (ImagerPanel, WidthBarsFollowTheImagersSideGain)
{
    EngineUnderTest engine;
    ImagerPanel panel (*engine);
    ASSERT_TRUE (panel.display.settingsPainter);
    const juce::Rectangle<float> column (0.0f, 0.0f, 200.0f, 100.0f);   // bar 120 px from x 40, rows 60 to 70
    auto paintBand = [&] (float percent, juce::Rectangle<float> area)
    {
        engine.set ("img1_width", percent);
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        panel.display.settingsPainter (g, area, 0);
        return image;
    };
    const auto fill = orvo::theme::moduleColours[4];
    struct Case { float percent; bool centreFilled, endsFilled; };
    for (auto c : { Case { -100.0f, false, false }, Case { 0.0f, true, false }, Case { 100.0f, true, true } })
    {
        const auto image = paintBand (c.percent, column);
        EXPECT_EQ (image.getPixelAt (100, 65) == fill, c.centreFilled) << c.percent;
        EXPECT_EQ (image.getPixelAt (50, 65) == fill, c.endsFilled) << c.percent;
        EXPECT_EQ (image.getPixelAt (150, 65) == fill, c.endsFilled) << c.percent;
        EXPECT_NE (image.getPixelAt (100, 65).getAlpha(), 0) << c.percent;   // the track is always there
    }
    // Half way to +100 %: three quarters of the track, 90 px centred on x 100.
    const auto half = paintBand (50.0f, column);
    EXPECT_EQ (half.getPixelAt (57, 65), fill);
    EXPECT_NE (half.getPixelAt (53, 65), fill);
    // A band narrower than 32 px gets nothing.
    const auto narrow = paintBand (100.0f, column.withWidth (31.0f));
    for (int x = 0; x < 31; ++x)
        EXPECT_EQ (narrow.getPixelAt (x, 65).getAlpha(), 0) << x;
}

TEST (ImagerPanel, WidthCaptionsShowTheWidthAsSetNotItsFloat)
{
    EngineUnderTest engine;
    ImagerPanel panel (*engine);
    // Set through the host's normalised value, as a host or a knob sets it:
    // the parameter snaps it to its 0.1 % step in float, and most of these
    // steps come back a few millionths off (-0.2 as -0.199997).
    auto captionFor = [&] (int band, double percent)
    {
        const juce::String id = "img" + juce::String (band + 1) + "_width";
        return panel.widthCaption (band, engine.set (id, (float) percent));
    };

    const char* const steps[] = { "-1", "-0.9", "-0.8", "-0.7", "-0.6", "-0.5", "-0.4", "-0.3", "-0.2", "-0.1", "0",
                                  "+0.1", "+0.2", "+0.3", "+0.4", "+0.5", "+0.6", "+0.7", "+0.8", "+0.9", "+1" };
    for (int i = 0; i <= 20; ++i)
        for (int band = 0; band < 3; ++band)
        {
            const juce::String name = band == 0 ? "Low" : band == 1 ? "Mid" : "High";
            EXPECT_EQ (captionFor (band, (i - 10) / 10.0), name + "  " + steps[i] + "%") << "step " << i - 10 << " band " << band;
        }

    struct Text { double percent; const char* text; };
    const Text large[] = {
        { 12.5, "Mid  +12.5%" }, { -40.0, "Mid  -40%" },  { 100.0, "Mid  +100%" },
        { -100.0, "Mid  -100%" }, { 99.9, "Mid  +99.9%" }, { -66.6, "Mid  -66.6%" },
    };
    for (const auto& t : large)
        EXPECT_EQ (captionFor (1, t.percent), juce::String (t.text)) << t.percent;

    // A width between the steps keeps the digits it needs.
    EXPECT_EQ (panel.widthCaption (2, 33.3333f), juce::String ("High  +33.3333%"));
    EXPECT_EQ (panel.widthCaption (0, -0.04f), juce::String ("Low  -0.04%"));

    // A zero, or a noise that rounds to one, never shows a sign.
    for (const float zero : { -0.0f, 0.0f, -0.00001f, 0.00001f })
        EXPECT_EQ (panel.widthCaption (2, zero), juce::String ("High  0%")) << zero;
}

TEST (ImagerPanel, CrossedEdgesAndAnySizePaintSafely)
{
    EngineUnderTest engine;
    ImagerPanel panel (*engine);
    std::vector<juce::Rectangle<float>> columns;
    int nonFiniteInBands = 0;
    const auto painter = panel.display.settingsPainter;
    // The bands are painted into the display's settings picture, so each is
    // also painted once more through a renderer that counts non-finite shapes.
    panel.display.settingsPainter = [&] (juce::Graphics& g, juce::Rectangle<float> column, int band)
    {
        columns.push_back (column);
        painter (g, column, band);
        juce::Image image (juce::Image::ARGB, 900, 700, true);
        orvo::test::FiniteCheckingRenderer checking (image);
        juce::Graphics counted (checking);
        painter (counted, column, band);
        nonFiniteInBands += checking.nonFinite;
    };

    engine.set ("img_xover1", 1800.0f);
    engine.set ("img_xover2", 700.0f);
    for (const auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 }, { 860, 688 } })
    {
        panel.setSize (size.x, size.y);
        for (auto* component : { static_cast<juce::Component*> (&panel.display), static_cast<juce::Component*> (&panel.vectorscope) })
        {
            const auto bounds = component->getBounds();
            EXPECT_EQ (orvo::test::paintCountingNonFinite (*component, bounds.getWidth(), bounds.getHeight()), 0)
                << size.x << "x" << size.y;
            component->setBounds (bounds);
        }
    }
    EXPECT_EQ (nonFiniteInBands, 0);
    for (const auto& c : columns)
        EXPECT_TRUE (c.getWidth() > 0.0f && c.getHeight() > 0.0f && std::isfinite (c.getX()));
    ASSERT_GE (columns.size(), 3u);
    // The middle band keeps a narrow place above the low edge.
    EXPECT_GT (columns[columns.size() - 2].getX(), columns[columns.size() - 3].getX());
}

TEST (ImagerPanel, LayoutSharesTheUpperAreaAndTheStrip)
{
    EngineUnderTest engine;
    ImagerPanel panel (*engine);
    EXPECT_EQ (panel.channelBox, nullptr);
    panel.setSize (860, 688);
    // Controls (0, 32, 860, 448): the scope gets half the width less 4, then an 8 px gap.
    EXPECT_EQ (panel.vectorscope.getBounds(), juce::Rectangle<int> (0, 32, 426, 448));
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (434, 32, 426, 448));
    // Inner strip (10, 496, 840, 184); right column 150 px from x 700; band columns 222 px, 230 apart.
    EXPECT_EQ (panel.monoToggle.getBounds(), juce::Rectangle<int> (714, 516, 122, 30));
    EXPECT_EQ (panel.belowKnob.getBounds(), juce::Rectangle<int> (725, 552, 100, 128));
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (panel.widthKnobs[(size_t) band]->getBounds(), juce::Rectangle<int> (61 + 230 * band, 528, 120, 140)) << band;

    // A wide, low upper area: the scope is 2 x 160 - 60 px wide.
    panel.setSize (1600, 400);
    EXPECT_EQ (panel.vectorscope.getWidth(), 260);
    EXPECT_EQ (panel.display.getX(), 268);

    for (int band = 0; band < 3; ++band)
    {
        EXPECT_DOUBLE_EQ (panel.widthKnobs[(size_t) band]->slider.getMinimum(), -100.0);
        EXPECT_EQ (panel.widthKnobs[(size_t) band]->slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[4]);
    }
    EXPECT_EQ (panel.monoToggle.button.findColour (juce::ToggleButton::tickColourId), orvo::theme::moduleColours[4]);
    panel.monoToggle.button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (engine->apvts.getRawParameterValue ("img_mono_on")->load(), 1.0f);
}

TEST (ImagerPanelPicture, TechnoLoopThroughTheImager)
{
    EngineUnderTest engine;
    engine->singleModule.store (4);
    engine.set ("img1_width", -100.0f);
    engine.set ("img3_width", 60.0f);
    engine.set ("img_mono_on", 1.0f);
    engine.prepare (48000.0, 512);
    ImagerPanel panel (*engine);
    panel.setSize (860, 688);
    playThrough (*engine, technoLoop (48000.0, 48000 * 2), [&] { panel.refresh(); });
    EXPECT_GT (panel.vectorscope.correlation, 0.5f);   // a loop with a mono kick and mostly shared parts

    orvo::test::writeSnapshot (orvo::test::paintPanel (panel), "ImagerPanel");

    // Edges dragged past each other: the middle band's bar is left out where it has no room.
    engine.set ("img_xover1", 1800.0f);
    engine.set ("img_xover2", 700.0f);
    orvo::test::writeSnapshot (orvo::test::paintPanel (panel), "ImagerPanelCrossed");
}
