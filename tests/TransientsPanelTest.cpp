/*
 * Tests the transients panel at three points: the held activity values, the pixels of the three
 * band meters, and the layout and wiring of the knobs. Activity starts in the engine's atomics, is
 * collected by refresh() into activityHold and is drawn from there. Some tests therefore write the
 * atomics and refresh, while the painting tests set activityHold directly and skip the engine.
 * Positions are worked out for a panel of 860 x 688 unless a test resizes it.
 */
#include "BandPanelTestSupport.h"

#include "Identifiers.h"
#include "ui/TransientsPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

using orvo::test::distance;

namespace
{
// Each test gets its own engine and panel. The engine is declared first because the panel refers
// to it: it is built before the panel and destroyed after it.
struct TransientsPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    orvo::TransientsPanel panel { *engine };

    TransientsPanelTest() { panel.setSize (860, 688); }   // display (0, 32, 860, 448), plot 8..852 x 6..442

    static bool isRaise (juce::Colour c) { return distance (c, orvo::theme::moduleColours[9]) < 40; }
    static bool isLower (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; }

    // A pixel of a band's bar, `offset` px below (or above, negative) its centre line:
    // bars start 30 px into the plot and are 0.55 x 436 = 239.8 px tall.
    static juce::Colour barPixel (const juce::Image& image, juce::Rectangle<float> column, float offset)
    {
        // The centre line is at 6 + 30 + 119.9 = 155.9. An offset of -115 reads row 40, just
        // inside the bar's top at 36, and +115 reads row 270, just above its bottom at 275.8.
        return image.getPixelAt ((int) column.getCentreX(), (int) (36.0f + 119.9f + offset));
    }
};
} // namespace

TEST_F (TransientsPanelTest, RefreshHoldsTheLargestMagnitudeWithItsSign)
{
    struct Step { float published[3]; float held[3]; };
    // A published value replaces the hold if its magnitude is larger; otherwise the hold shrinks
    // to 0.85 of itself. The comparison uses the hold before it shrinks: in the third step -8
    // loses to 8.075, although the result, 6.86375, is smaller than 8.
    const Step steps[] = {
        { { 3.0f, -2.0f, 9.5f }, { 3.0f, -2.0f, 9.5f } },
        { { -4.0f, 1.0f, 0.0f }, { -4.0f, -1.7f, 8.075f } },     // larger magnitude flips the sign; a smaller opposite value is ignored
        { { 1.0f, 0.0f, -8.0f }, { -3.4f, -1.445f, 6.86375f } },
        { { 0.0f, 0.0f, 0.0f }, { -2.89f, -1.22825f, 5.8341875f } },
    };
    for (const auto& s : steps)
    {
        for (int b = 0; b < 3; ++b)
            engine->transients.activityDb[b].store (s.published[b]);
        panel.refresh();
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_NEAR (panel.activityHold[b], s.held[b], 1e-4f) << "band " << b;
            // Reading resets the value to zero, so one peak is not counted again at the next
            // refresh.
            EXPECT_EQ (engine->transients.activityDb[b].load(), 0.0f) << "taken with an exchange";
        }
    }
    // Decay approaches 0 without changing sign.
    for (int n = 0; n < 60; ++n)
        panel.refresh();
    // 0.85 to the power of 60 is about 0.00006, so the holds are tiny by now but keep their signs.
    EXPECT_LT (panel.activityHold[0], 0.0f);
    EXPECT_GT (panel.activityHold[2], 0.0f);
}

TEST_F (TransientsPanelTest, MeterRisesForRaisedGainAndHangsForLoweredGain)
{
    const auto columns = panel.display.bandColumns();
    // Each half of the bar stands for 9 dB. The probes 5 px past the centre line check that the
    // opposite half stays empty.
    panel.activityHold[0] = 9.0f;     // fills the upper half
    panel.activityHold[1] = -12.0f;   // beyond -9: the whole lower half
    panel.activityHold[2] = 0.0f;
    const auto image = orvo::test::paintDisplay (panel.display);

    EXPECT_TRUE (isRaise (barPixel (image, columns[0], -115.0f)));
    EXPECT_FALSE (isRaise (barPixel (image, columns[0], 5.0f)));
    EXPECT_TRUE (isLower (barPixel (image, columns[1], 115.0f)));
    EXPECT_FALSE (isLower (barPixel (image, columns[1], -5.0f)));
    // 60 px is about the middle of each half, where even a moderate value would show.
    for (float offset : { -60.0f, 60.0f })
    {
        const auto c = barPixel (image, columns[2], offset);
        EXPECT_LT (distance (c, orvo::theme::bg), 12) << offset;   // only the backing
    }
}

TEST_F (TransientsPanelTest, CrossedEdgesKeepTheMiddleMeterInItsBandOrLeaveItOut)
{
    orvo::test::crossEdges (*engine, "tr_xover1", "tr_xover2");
    panel.activityHold[1] = 9.0f;

    // About 27 px wide: a bar of 40 % of that, within the band.
    auto middle = panel.display.bandColumns()[1];
    auto image = orvo::test::paintDisplay (panel.display);
    EXPECT_TRUE (isRaise (barPixel (image, middle, -60.0f)));
    // 40 % of 27 px is about 11 px, so the bar reaches some 5 px to each side of the centre. The
    // probes at 7 px are outside the bar but inside the band, and row 100 lies in its filled upper
    // half.
    EXPECT_FALSE (isRaise (image.getPixelAt ((int) (middle.getCentreX() - 7.0f), 100)));
    EXPECT_FALSE (isRaise (image.getPixelAt ((int) (middle.getCentreX() + 7.0f), 100)));

    // Narrower than 25 px in a smaller window: no meter.
    panel.setSize (700, 688);
    // The columns depend on the panel's width, so they are fetched again after the resize.
    middle = panel.display.bandColumns()[1];
    // Guards the check below: in a wider band, a missing meter would have another cause.
    ASSERT_LT (middle.getWidth(), 25.0f);
    image = orvo::test::paintDisplay (panel.display);
    EXPECT_FALSE (isRaise (barPixel (image, middle, -60.0f)));
}

TEST_F (TransientsPanelTest, KnobsDriveTheirBandsParameters)
{
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (panel.attackKnobs[(size_t) b]->caption.getText(), "Attack");
        EXPECT_EQ (panel.sustainKnobs[(size_t) b]->caption.getText(), "Sustain");
        orvo::test::expectKnobDrives (*engine, *panel.attackKnobs[(size_t) b], orvo::id::tr (b, "attack"));
        orvo::test::expectKnobDrives (*engine, *panel.sustainKnobs[(size_t) b], orvo::id::tr (b, "sustain"));
        EXPECT_EQ (panel.sustainKnobs[(size_t) b]->slider.findColour (juce::Slider::rotarySliderFillColourId),
                   orvo::theme::moduleColours[9]);
    }
    ASSERT_NE (panel.channelBox, nullptr);
}

TEST_F (TransientsPanelTest, KnobPairsAreCentredAndAtMost230Wide)
{
    // Inner strip (10, 496, 840, 184): columns 274 wide at 10, 292, 574; pairs 230 wide.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    // A 230 px pair in a 274 px column starts 22 px in, at x 32. Each knob has half of it, 115 px,
    // less 6 px on both sides: x 38 and 153, width 103.
    EXPECT_EQ (panel.attackKnobs[0]->getBounds(), juce::Rectangle<int> (38, 528, 103, 140));
    EXPECT_EQ (panel.sustainKnobs[0]->getBounds(), juce::Rectangle<int> (153, 528, 103, 140));
    EXPECT_EQ (panel.attackKnobs[1]->getBounds(), juce::Rectangle<int> (320, 528, 103, 140));
    EXPECT_EQ (panel.sustainKnobs[2]->getBounds(), juce::Rectangle<int> (717, 528, 103, 140));

    // Here the pair starts (454 - 230) / 2 = 112 px into its column, so the first knob sits at 10
    // + 112 + 6 = 128.
    panel.setSize (1400, 688);   // columns 454 wide: the pairs keep 230 and sit in the middle
    EXPECT_EQ (panel.attackKnobs[0]->getBounds(), juce::Rectangle<int> (128, 528, 103, 140));
    EXPECT_EQ (panel.sustainKnobs[2]->getBounds(), juce::Rectangle<int> (1167, 528, 103, 140));

    panel.setSize (40, 200);     // all strip, and too narrow for any knob
    // The width stops at zero and does not turn negative, while the height is unaffected.
    EXPECT_EQ (panel.attackKnobs[1]->getWidth(), 0);
    EXPECT_EQ (panel.sustainKnobs[1]->getHeight(), 140);
}

TEST_F (TransientsPanelTest, PaintsAtAnySizeWithCrossedOrOrderedEdges)
{
    // One hold lies far beyond the 9 dB scale and one within it, so both the limited and the
    // proportional bar are painted at every size.
    panel.activityHold[0] = -20.0f;
    panel.activityHold[1] = 4.0f;
    orvo::test::expectFiniteAtEverySize (*engine, panel, panel.display, "tr_xover1", "tr_xover2",
                                         { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 60, 230 }, { 240, 260 }, { 860, 688 } });
}

TEST_F (TransientsPanelTest, SnapshotOverTheTechnoLoop)
{
    orvo::test::setPlain (*engine, "tr1_attack", 60.0f);
    orvo::test::setPlain (*engine, "tr2_sustain", -50.0f);
    orvo::test::setPlain (*engine, "tr3_attack", 40.0f);
    orvo::test::playAndSnapshot (engine, 9, panel, "TransientsPanel");
    // The second picture keeps the engine and holds of the first, so the two differ by the crossed
    // edges.
    orvo::test::crossEdges (*engine, "tr_xover1", "tr_xover2");
    orvo::test::snapshot (panel, "TransientsPanelCrossed");
    // A hold that is still zero would mean that the loop never reached the meters.
    EXPECT_NE (panel.activityHold[0], 0.0f);
}
