#include "PluginProcessor.h"
#include "ui/ClipperPanel.h"
#include "ui/displays/ClipDisplay.h"
#include "ui/theme/Theme.h"
#include "ComponentProbes.h"

#include <gtest/gtest.h>
#include <cmath>

using orvo::ClipDisplay;

namespace
{
// The clipper's curve written out by hand: linear to the knee, a tanh bend
// above it, all in units of the ceiling.
double handCurveDb (double inDb, double driveDb, double ceilingDb, double softPercent)
{
    const double c = std::pow (10.0, ceilingDb / 20.0);
    const double k = std::min (std::max (softPercent * 0.009, 0.0), 0.9);
    const double a = std::pow (10.0, (inDb + driveDb) / 20.0) / c;
    const double y = a <= 1.0 - k ? a : (k < 0.0001 ? 1.0 : (1.0 - k) + k * std::tanh ((a - (1.0 - k)) / k));
    return 20.0 * std::log10 (y * c);
}
} // namespace

TEST (ClipDisplayCurve, FollowsTheClipperAtSampledLevels)
{
    struct Case { double drive, ceiling, soft; };
    for (auto c : { Case { 0, 0, 0 }, Case { 12, 0, 0 }, Case { 0, 3, 0 }, Case { 0, -1, 100 },
                    Case { 4, -6, 35 }, Case { 12, 3, 70 } })
        for (double in = -18.0; in <= 6.0; in += 0.5)
            EXPECT_NEAR (ClipDisplay::outputDb ((float) in, (float) c.drive, (float) c.ceiling, (float) c.soft),
                         handCurveDb (in, c.drive, c.ceiling, c.soft), 2e-3)
                << "in " << in << " drive " << c.drive << " ceiling " << c.ceiling << " soft " << c.soft;
}

TEST (ClipDisplayCurve, LandmarksOfTheSettings)
{
    // Hard knee: unity up to the ceiling, flat above.
    EXPECT_NEAR (ClipDisplay::outputDb (-3.0f, 0, 0, 0), -3.0f, 1e-3f);
    EXPECT_NEAR (ClipDisplay::outputDb (5.0f, 0, 0, 0), 0.0f, 1e-3f);
    // 12 dB of drive lifts the straight part by 12 dB.
    EXPECT_NEAR (ClipDisplay::outputDb (-18.0f, 12, 0, 0), -6.0f, 1e-3f);
    // Clip At +3 dB puts the flat part at +3 dB.
    EXPECT_NEAR (ClipDisplay::outputDb (6.0f, 0, 3, 0), 3.0f, 1e-3f);
    // Full softness bends from 20 dB below the ceiling.
    EXPECT_NEAR (ClipDisplay::outputDb (-20.5f, 0, 0, 100), -20.5f, 1e-3f);
    EXPECT_LT (ClipDisplay::outputDb (-15.0f, 0, 0, 100), -15.0f);
    // A ceiling of silence never divides by zero.
    EXPECT_EQ (ClipDisplay::outputDb (0.0f, 0, -120, 0), -100.0f);
}

TEST (ClipDisplayPaint, BarsTakeTheirColourFromTheAmount)
{
    orvo::OrvoMasterProcessor processor;
    ClipDisplay display (processor);
    display.setSize (960, 300);   // history field x0 = 12 + 300... for this size
    const float values[] = { 1.5f, 1.6f, 3.5f, 6.5f };
    // Fill a block of 40 entries per value, oldest first (writeIndex stays 0).
    for (int j = 0; j < ClipDisplay::historyLength; ++j)
        display.clippedDb[j] = j < 160 ? values[j / 40] : 0.0f;

    juce::Image image (juce::Image::ARGB, 960, 300, true);
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
    }
    // W = 936, H = 280, S = 280, x0 = 308, HW = 640, field bottom FB = 10 + 226 = 236.
    const float step = 640.0f / 240.0f;
    auto probe = [&] (int entry) { return image.getPixelAt ((int) (308 + (entry + 0.5f) * step), 232); };
    EXPECT_EQ (probe (20), orvo::theme::moduleColours[5]);
    EXPECT_EQ (probe (60), orvo::theme::warn);
    EXPECT_EQ (probe (100), orvo::theme::hot);
    EXPECT_EQ (probe (200), orvo::theme::panelHi);   // no clipping: a gap
    // 6.5 dB fills the field to its top (y 26), 1.5 dB a quarter of it.
    EXPECT_EQ (image.getPixelAt ((int) (308 + 140.5f * step), 30), orvo::theme::hot);
    EXPECT_EQ (image.getPixelAt ((int) (308 + 20.5f * step), 150), orvo::theme::panelHi);
}

TEST (ClipDisplayPaint, AnySizePaintsWithoutFault)
{
    orvo::OrvoMasterProcessor processor;
    ClipDisplay display (processor);
    display.clippedDb[3] = 2.0f;
    for (auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 } })
    {
        display.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, juce::jmax (size.x, 1), juce::jmax (size.y, 1), true);
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
    }
}

TEST (ClipperPanel, RefreshFeedsTheRingAndHoldsThePeak)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ClipperPanel panel (processor);
    panel.setSize (860, 688);

    struct Step { float published, hold; };
    // A rise is taken at once; a fall decays by 10 % per tick, but a new value
    // above the decayed hold replaces it.
    const Step steps[] = { { 3.0f, 3.0f }, { 0.0f, 2.7f }, { 0.0f, 2.43f }, { 2.2f, 2.2f }, { 2.1f, 2.1f } };
    for (auto s : steps)
    {
        processor.clipper.clipDb.store (s.published);
        panel.refresh();
        EXPECT_NEAR (panel.display.peak, s.hold, 1e-5f);
        EXPECT_EQ (processor.clipper.clipDb.load(), 0.0f);
    }
    EXPECT_EQ (panel.display.writeIndex, 5);
    EXPECT_EQ (panel.display.clippedDb[0], 3.0f);
    EXPECT_EQ (panel.display.clippedDb[3], 2.2f);

    for (int i = 0; i < ClipDisplay::historyLength; ++i)
        panel.refresh();
    EXPECT_EQ (panel.display.writeIndex, 5);   // wrapped around the ring
}

TEST (ClipperPanel, KnobsAreBoundAndLaidOut)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ClipperPanel panel (processor);
    panel.setSize (860, 688);
    // Strip (0, 488, 860, 200) less 14/10 and the 18 px label row: knobs from (14, 516).
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    EXPECT_EQ (panel.driveKnob.getBounds(), juce::Rectangle<int> (18, 520, 162, 154));
    EXPECT_EQ (panel.ceilingKnob.getBounds(), juce::Rectangle<int> (190, 532, 118, 130));
    EXPECT_EQ (panel.softKnob.getBounds(), juce::Rectangle<int> (320, 532, 118, 130));
    EXPECT_DOUBLE_EQ (panel.ceilingKnob.slider.getMaximum(), 3.0);
    EXPECT_EQ (panel.softKnob.slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[5]);
    ASSERT_NE (panel.channelBox, nullptr);
}

TEST (ClipperPanel, RepaintsOnlyWhatChanged)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ClipperPanel panel (processor);
    panel.setSize (860, 688);
    auto displayRepaints = orvo::test::countRepaints (panel.display);
    auto panelRepaints = orvo::test::countRepaints (panel);

    for (int i = 0; i < 5; ++i)
        panel.refresh();   // nothing clipped, nothing on screen
    EXPECT_EQ (*displayRepaints, 0);
    EXPECT_EQ (*panelRepaints, 0);

    processor.clipper.clipDb.store (2.0f);
    panel.refresh();
    EXPECT_EQ (*displayRepaints, 1);
    EXPECT_EQ (*panelRepaints, 1);   // the readout: 0.0 -> 2.0 dB

    // The bar scrolls across the ring while the readout decays, then all stops.
    for (int i = 0; i < ClipDisplay::historyLength + 60; ++i)
        panel.refresh();
    const auto settled = *displayRepaints;
    const auto settledPanel = *panelRepaints;
    EXPECT_GE (settled, ClipDisplay::historyLength);
    for (int i = 0; i < 5; ++i)
        panel.refresh();
    EXPECT_EQ (*displayRepaints, settled);
    EXPECT_EQ (*panelRepaints, settledPanel);
}
