#include "PluginProcessor.h"
#include "ui/TapePanel.h"
#include "ui/displays/TapeDisplay.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>
#include <cmath>

using orvo::TapeDisplay;

namespace
{
double dB (double gain) { return 20.0 * std::log10 (gain); }

// The normalised biased tanh written out: drive g = 10^(0.16 x drive / 20),
// bias b = 0.12 x drive / 100, u = 4 (tanh (g a / 4 + b) - tanh b) / ((1 - tanh^2 b) g).
double handSaturationDb (double inDb, double drive)
{
    const double g = std::pow (10.0, 0.16 * drive / 20.0), b = 0.0012 * drive, tb = std::tanh (b);
    const double a = std::pow (10.0, inDb / 20.0);
    return dB (4.0 * (std::tanh (0.25 * g * a + b) - tb) / ((1.0 - tb * tb) * g));
}
} // namespace

TEST (TapeDisplayCurve, SaturationLandmarks)
{
    EXPECT_NEAR (TapeDisplay::saturationDb (0.0f, 0.0f), -0.178, 0.005);   // 4 tanh (1/4)
    EXPECT_NEAR (TapeDisplay::saturationDb (6.0f, 0.0f), 5.32, 0.01);
    EXPECT_NEAR (TapeDisplay::saturationDb (-20.0f, 0.0f), -20.0, 0.01);
    EXPECT_NEAR (TapeDisplay::saturationDb (0.0f, 100.0f), -5.60, 0.01);
    // Far above the bend the curve flattens at 4 (1 - tanh b) / ((1 - tanh^2 b) g).
    EXPECT_NEAR (TapeDisplay::saturationDb (40.0f, 100.0f), -4.94, 0.01);
    for (double drive : { 0.0, 30.0, 75.0, 100.0 })
        for (double in = -24.0; in <= 6.0; in += 1.5)
            EXPECT_NEAR (TapeDisplay::saturationDb ((float) in, (float) drive), handSaturationDb (in, drive), 1e-3)
                << "in " << in << " drive " << drive;
}

TEST (TapeDisplayCurve, ToneIsTheBumpAndTheRollOffAtTwiceTheRate)
{
    // A cookbook peaking filter reaches its gain at its centre; Low Bump 100 % is 3 dB.
    for (int speed : { 0, 1, 2 })
    {
        const float centre[] = { 42.0f, 62.0f, 105.0f };
        EXPECT_NEAR (TapeDisplay::toneDb (centre[speed], 48000.0, speed, 100.0f)
                         - TapeDisplay::toneDb (centre[speed], 48000.0, speed, 0.0f), 3.0, 1e-4) << speed;
    }
    // A cookbook low-pass has magnitude Q (0.6) at its corner.
    const double atCorner = dB (0.6);
    EXPECT_NEAR (TapeDisplay::toneDb (12500.0f, 48000.0, 0, 0.0f), atCorner, 0.01);
    EXPECT_NEAR (TapeDisplay::toneDb (27000.0f, 44100.0, 2, 0.0f), atCorner, 0.01);
    // At 22.05 kHz the 30 ips corner is held at 0.49 of the doubled rate.
    EXPECT_NEAR (TapeDisplay::toneDb (0.49f * 44100.0f, 22050.0, 2, 0.0f), atCorner, 0.01);
    // Speeds outside the choices are clamped.
    EXPECT_EQ (TapeDisplay::toneDb (1000.0f, 48000.0, 7, 50.0f), TapeDisplay::toneDb (1000.0f, 48000.0, 2, 50.0f));
}

TEST (TapeDisplayPaint, MarkerAndAnySize)
{
    orvo::OrvoMasterProcessor processor;
    TapeDisplay display (processor);
    processor.apvts.getParameter ("tape_drive")->setValueNotifyingHost (0.0f);
    display.setSize (860, 448);
    auto paint = [&] (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (w, 1), juce::jmax (h, 1), true);
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
        return image;
    };

    // W 840, H 432: S = 336, plot x 12..344, rows 36..432. Drive 0: a peak of 0.25 is 0 dBFS in.
    display.loudest = 0.0f;
    auto quiet = paint (860, 448);
    display.loudest = 0.25f * std::pow (10.0f, -6.0f / 20.0f);   // -6 dBFS
    auto loud = paint (860, 448);
    const int markColumn = juce::roundToInt (12.0f + 332.0f * 18.0f / 30.0f);
    EXPECT_GT (loud.getPixelAt (markColumn, 300).getRed(), 240);
    EXPECT_LT (loud.getPixelAt (markColumn, 300).getGreen(), 120);
    EXPECT_LT (quiet.getPixelAt (markColumn, 300).getRed(), 240);

    for (auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 } })
    {
        display.setSize (size.x, size.y);
        paint (size.x, size.y);
    }
}

TEST (TapePanel, HoldAndLayout)
{
    orvo::OrvoMasterProcessor processor;
    orvo::TapePanel panel (processor);
    EXPECT_TRUE (panel.noteArea.isEmpty());

    for (float expected : { 0.5f, 0.45f, 0.405f })
    {
        processor.tape.drivePeak.store (expected == 0.5f ? 0.5f : 0.1f);
        panel.refresh();
        EXPECT_NEAR (panel.display.loudest, expected, 1e-6f);
    }
    processor.tape.drivePeak.store (0.7f);
    panel.refresh();
    EXPECT_EQ (panel.display.loudest, 0.7f);

    panel.setSize (860, 688);
    EXPECT_EQ (panel.driveKnob.getBounds(), juce::Rectangle<int> (18, 520, 142, 154));
    EXPECT_EQ (panel.speedBox.getBounds(), juce::Rectangle<int> (170, 574, 118, 46));
    EXPECT_EQ (panel.bumpKnob.getBounds(), juce::Rectangle<int> (298, 534, 100, 126));
    EXPECT_EQ (panel.noteArea, juce::Rectangle<int> (628, 516, 218, 162));

    panel.setSize (300, 688);   // the later columns squeeze to nothing; the speed box keeps its size
    EXPECT_EQ (panel.speedBox.getWidth(), 118);
    EXPECT_EQ (panel.mixKnob.getWidth(), 0);
    EXPECT_EQ (panel.speedBox.combo.getNumItems(), 3);
}
