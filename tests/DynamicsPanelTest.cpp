#include "BandPanelTestSupport.h"

#include "Identifiers.h"
#include "ui/DynamicsPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

using orvo::test::distance;

namespace
{
struct DynamicsPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    orvo::DynamicsPanel panel { *engine };

    DynamicsPanelTest() { panel.setSize (860, 688); }   // display (0, 32, 860, 448), plot 8..852 x 6..442

    // The row, above the floor of the plot, where a column of pixels is most orange (least blue).
    static int bluestMinimumRow (const juce::Image& image, int x)
    {
        int best = 0;
        for (int y = 0; y < 430; ++y)
            if (image.getPixelAt (x, y).getBlue() < image.getPixelAt (x, best).getBlue())
                best = y;
        return best;
    }

    static bool isHot (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; }
};
} // namespace

TEST_F (DynamicsPanelTest, RefreshTakesEachBandsReductionAndHoldsIt)
{
    struct Step { float published[3]; float held[3]; };
    const Step steps[] = {
        { { 6.0f, 0.0f, 2.0f }, { 6.0f, 0.0f, 2.0f } },
        { { 0.0f, 1.0f, 1.9f }, { 5.1f, 1.0f, 1.7f } },     // a smaller value does not replace the hold
        { { 0.0f, 0.0f, 3.0f }, { 4.335f, 0.85f, 3.0f } },  // a larger one does at once
        { { 4.4f, 0.0f, 0.0f }, { 4.4f, 0.7225f, 2.55f } },
    };
    for (const auto& s : steps)
    {
        for (int b = 0; b < 3; ++b)
            engine->dynamics.gainReductionDb[b].store (s.published[b]);
        panel.refresh();
        for (int b = 0; b < 3; ++b)
        {
            EXPECT_NEAR (panel.grHold[b], s.held[b], 1e-5f) << "band " << b;
            EXPECT_EQ (engine->dynamics.gainReductionDb[b].load(), 0.0f) << "taken with an exchange";
        }
    }
    // Without compression 6 dB falls to 6 x 0.85^n.
    panel.grHold[0] = 6.0f;
    for (int n = 0; n < 20; ++n)
        panel.refresh();
    EXPECT_NEAR (panel.grHold[0], 6.0f * std::pow (0.85f, 20.0f), 1e-5f);
}

TEST_F (DynamicsPanelTest, KnobsDriveTheirBandsParameters)
{
    const char* const captions[] = { "Threshold", "Ratio", "Makeup", "Attack", "Release" };
    const char* const keys[] = { "thresh", "ratio", "gain", "attack", "release" };
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 5; ++k)
        {
            auto& knob = *panel.knobs[(size_t) (5 * b + k)];
            EXPECT_EQ (knob.caption.getText(), captions[k]);
            EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[2]);
            orvo::test::expectKnobDrives (*engine, knob, orvo::id::dyn (b, keys[k]));
        }
    orvo::test::expectKnobDrives (*engine, panel.kneeKnob, "dyn_knee");
    orvo::test::expectKnobDrives (*engine, panel.mixKnob, "dyn_mix");
    EXPECT_EQ (panel.mixKnob.slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[2]);
    // The global knobs keep the accent's text highlight.
    EXPECT_EQ (panel.mixKnob.slider.findColour (juce::Slider::textBoxHighlightColourId),
               orvo::theme::accent.withAlpha ((juce::uint8) 0x66));
    ASSERT_NE (panel.channelBox, nullptr);
    EXPECT_EQ (panel.channelBox->combo.getNumItems(), 3);
}

TEST_F (DynamicsPanelTest, LayoutOfTheBandColumnsAndTheGlobalColumn)
{
    // Inner strip (10, 496, 840, 184): a 16 px caption row, knob rows of 84 px
    // from y 512; the global column from x 760; band columns 242 wide at 10, 260, 510.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    EXPECT_EQ (panel.kneeKnob.getBounds(), juce::Rectangle<int> (766, 514, 78, 80));
    EXPECT_EQ (panel.mixKnob.getBounds(), juce::Rectangle<int> (766, 598, 78, 80));
    struct Case { int knob; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { 0, { 10, 512, 79, 84 } },  { 1, { 91, 512, 79, 84 } },  { 2, { 172, 512, 79, 84 } },
        { 3, { 50, 596, 80, 84 } },  { 4, { 132, 596, 80, 84 } },
        { 5, { 260, 512, 79, 84 } }, { 13, { 550, 596, 80, 84 } }, { 14, { 632, 596, 80, 84 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel.knobs[(size_t) c.knob]->getBounds(), c.bounds) << "knob " << c.knob;

    // A strip narrower than its margins gives every knob a width of 0.
    panel.setSize (15, 688);
    for (auto& knob : panel.knobs)
        EXPECT_EQ (knob->getWidth(), 0);
    EXPECT_EQ (panel.kneeKnob.getWidth(), 0);
}

TEST_F (DynamicsPanelTest, ThresholdLineSitsOnTheDisplaysLevelScale)
{
    const int x = 12;   // in the low band's first dash, 4 px into the plot
    struct Case { float thresholdDb; float y; };
    for (auto c : { Case { 0.0f, 6.0f }, Case { -60.0f, 442.0f - 436.0f / 3.0f }, Case { -30.0f, 442.0f - 436.0f * 2.0f / 3.0f } })
    {
        orvo::test::setPlain (*engine, "dyn1_thresh", c.thresholdDb);
        const auto image = orvo::test::paintDisplay (panel.display);
        EXPECT_NEAR (bluestMinimumRow (image, x), c.y, 1.0f) << c.thresholdDb;
    }
}

TEST_F (DynamicsPanelTest, MeterHangsTheHeldReductionFromTheTop)
{
    // The low band's bar: 26 px wide, from y 36, 0.55 x 436 = 239.8 tall.
    const auto low = panel.display.bandColumns()[0];
    const int x = juce::roundToInt (low.getCentreX());
    panel.grHold[0] = 6.0f;   // half the bar
    auto image = orvo::test::paintDisplay (panel.display);
    EXPECT_TRUE (isHot (image.getPixelAt (x, 40))) << image.getPixelAt (x, 40).toDisplayString (true);
    EXPECT_TRUE (isHot (image.getPixelAt (x, 150)));
    EXPECT_FALSE (isHot (image.getPixelAt (x, 162)));
    EXPECT_LT (distance (image.getPixelAt (x, 250), orvo::theme::bg), 12);   // the backing

    panel.grHold[0] = 30.0f;  // 12 dB or more fills it
    image = orvo::test::paintDisplay (panel.display);
    EXPECT_TRUE (isHot (image.getPixelAt (x, 270)));
    EXPECT_FALSE (isHot (image.getPixelAt (x, 280)));
}

TEST_F (DynamicsPanelTest, CrossedEdgesKeepTheMiddleMeterInsideItsNarrowBand)
{
    orvo::test::crossEdges (*engine, "dyn_xover1", "dyn_xover2");
    const auto middle = panel.display.bandColumns()[1];
    ASSERT_GT (middle.getWidth(), 20.0f);
    ASSERT_LT (middle.getWidth(), 30.0f);
    panel.grHold[1] = 12.0f;
    const auto image = orvo::test::paintDisplay (panel.display);
    const float centre = middle.getCentreX();
    EXPECT_TRUE (isHot (image.getPixelAt (juce::roundToInt (centre), 150)));
    // 40 % of the band's width: about 11 px, so 7 px off the centre is outside the bar.
    EXPECT_FALSE (isHot (image.getPixelAt (juce::roundToInt (centre - 7.0f), 150)));
    EXPECT_FALSE (isHot (image.getPixelAt (juce::roundToInt (centre + 7.0f), 150)));
}

TEST_F (DynamicsPanelTest, PaintsAtAnySizeWithCrossedOrOrderedEdges)
{
    panel.grHold[0] = 3.0f;
    panel.grHold[1] = 40.0f;
    orvo::test::expectFiniteAtEverySize (*engine, panel, panel.display, "dyn_xover1", "dyn_xover2",
                                         { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 30, 230 }, { 240, 260 }, { 860, 688 } });
}

TEST_F (DynamicsPanelTest, SnapshotOverTheTechnoLoop)
{
    orvo::test::playAndSnapshot (engine, 2, panel, "DynamicsPanel");
    orvo::test::crossEdges (*engine, "dyn_xover1", "dyn_xover2");
    orvo::test::snapshot (panel, "DynamicsPanelCrossed");
    // The loop is loud enough for the default thresholds to compress the low band.
    EXPECT_GT (panel.grHold[0], 0.1f);
}
