#include "PluginProcessor.h"
#include "ui/VintagePanel.h"
#include "ui/displays/CompDisplay.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

using orvo::CompDisplay;

TEST (CompDisplayCurve, HandWorkedPointsOfTheKnee)
{
    struct Case { float in, threshold, ratio; int model; float out; };
    const Case cases[] = {
        { 0.0f, -18.0f, 2.0f, 0, -9.0f },                        // well above the 6 dB knee: half of 18 dB over
        { -18.0f, -18.0f, 2.0f, 0, -18.0f - 0.5f * 9.0f / 12.0f }, // the knee's middle
        { -21.0f, -18.0f, 2.0f, 0, -21.0f },                     // the knee's lower edge
        { -15.0f, -18.0f, 2.0f, 0, -16.5f },                     // its upper edge: s x 3
        { -6.0f, -18.0f, 1.2f, 0, -8.0f },                       // s = 1/6: 12 dB over loses 2 dB
        { -18.0f, -6.0f, 4.0f, 2, -18.0f },                      // Vari-Mu bends from 12 dB below
        { -17.0f, -6.0f, 4.0f, 2, -17.0f - 0.75f * 1.0f / 48.0f },
        { -12.0f, -6.0f, 4.0f, 1, -12.0f },                      // Opto's knee starts 6 dB below
        { -40.0f, -30.0f, 10.0f, 7, -40.0f + 0.9f * 4.0f / 48.0f * -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (CompDisplay::outputDb (c.in, c.threshold, c.ratio, c.model), c.out, 1e-4f)
            << "in " << c.in << " threshold " << c.threshold << " ratio " << c.ratio << " model " << c.model;
}

TEST (CompDisplayPaint, HistoryHangsFromTheTopAndAnySizePaints)
{
    orvo::OrvoMasterProcessor processor;
    CompDisplay display (processor);
    for (auto& v : display.grDb)
        v = 15.0f;   // 12 dB or more fills the box

    display.setSize (860, 448);
    juce::Image image (juce::Image::ARGB, 860, 448, true);
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, false);
    }
    // W = 840, H = 432, S = 336, history box from x 362, width 448, rows 28 to 436.
    const auto filled = image.getPixelAt (600, 300);
    const auto expected = orvo::theme::panelHi.overlaidWith (orvo::theme::hot.withAlpha ((juce::uint8) 0x8C));
    EXPECT_NEAR (filled.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (filled.getGreen(), expected.getGreen(), 2);

    for (auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 } })
    {
        display.setSize (size.x, size.y);
        juce::Image small (juce::Image::ARGB, juce::jmax (size.x, 1), juce::jmax (size.y, 1), true);
        juce::Graphics g (small);
        display.paintEntireComponent (g, false);
    }
}

TEST (VintagePanel, RefreshHoldsAndRingsTheReduction)
{
    orvo::OrvoMasterProcessor processor;
    orvo::VintagePanel panel (processor);
    panel.setSize (860, 688);

    struct Step { float published, hold; };
    // Unlike the clipper's, this hold keeps decaying unless a new value exceeds it.
    const Step steps[] = { { 2.5f, 2.5f }, { 0.0f, 2.25f }, { 2.1f, 2.025f }, { 3.0f, 3.0f } };
    for (auto s : steps)
    {
        processor.vintageComp.gainReductionDb.store (s.published);
        panel.refresh();
        EXPECT_NEAR (panel.display.peak, s.hold, 1e-5f);
    }
    EXPECT_EQ (processor.vintageComp.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (panel.display.writeIndex, 4);
    EXPECT_EQ (panel.display.grDb[2], 2.1f);
}

TEST (VintagePanel, KnobsShareTheStripWidth)
{
    orvo::OrvoMasterProcessor processor;
    orvo::VintagePanel panel (processor);
    EXPECT_TRUE (panel.readoutArea.isEmpty());

    // What is left after the margins (28), the readout (104), the model box (130)
    // and the gaps (12) is split seven ways.
    struct Case { int width, knobWidth, firstKnobX; };
    for (auto c : { Case { 1000, 103, 144 }, Case { 860, 83, 144 }, Case { 300, 3, 144 }, Case { 200, 0, 82 } })
    {
        panel.setSize (c.width, 688);
        EXPECT_EQ (panel.thresholdKnob.getWidth(), c.knobWidth) << c.width;
        EXPECT_EQ (panel.ignoreBelowKnob.getX(), c.firstKnobX + 6 * (c.knobWidth + 2)) << c.width;
    }
    panel.setSize (860, 688);
    EXPECT_EQ (panel.modelBox.getBounds(), juce::Rectangle<int> (20, 574, 118, 46));
    EXPECT_EQ (panel.readoutArea, juce::Rectangle<int> (748, 520, 92, 154));
    EXPECT_EQ (panel.modelBox.combo.getNumItems(), 3);
    EXPECT_TRUE (panel.ignoreBelowKnob.slider.getTooltip().startsWith ("The compressor ignores"));
}
