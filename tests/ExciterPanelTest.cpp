#include "BandPanelTestSupport.h"

#include "Identifiers.h"
#include "ui/ExciterPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using orvo::ExciterPanel;
using orvo::test::distance;

namespace
{
// A band's transfer written out: the curve of the mode at the drive
// d = 10^(0.12 A / 20), scaled back by d and blended in by a = A / 100.
double handTransfer (int mode, double amountPercent, double x)
{
    const double d = std::pow (10.0, 0.12 * amountPercent / 20.0), a = amountPercent / 100.0, v = d * x;
    double f;
    switch (mode)
    {
        case 0: f = std::tanh (v); break;
        case 1: f = v >= 0.0 ? std::tanh (v) : std::tanh (1.6 * v) / 1.6; break;
        case 2: f = std::atan (1.5707963 * v) * 0.63661975; break;
        default:
        {
            const double c = std::min (std::max (v, -1.0), 1.0);
            f = 1.5 * (c - c * c * c / 3.0);
        }
    }
    return x + a * (f / d - x);
}

struct ExciterPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    ExciterPanel panel { *engine };

    ExciterPanelTest() { panel.setSize (860, 688); }   // display (0, 32, 860, 448), plot 8..852 x 6..442

    // The 90 x 90 graph centred in a band's column.
    juce::Rectangle<float> graphOf (int band)
    {
        const auto column = panel.display.bandColumns()[(size_t) band];
        return { column.getCentreX() - 45.0f, column.getCentreY() - 45.0f, 90.0f, 90.0f };
    }
    static bool isCurve (juce::Colour c) { return distance (c, orvo::theme::moduleColours[3]) < 48; }
    // The pixel that holds a point.
    static juce::Colour at (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
    }
};
} // namespace

TEST (ExciterTransfer, FollowsTheCurvesAtSampledLevels)
{
    for (int mode = 0; mode < 5; ++mode)   // 4 is outside the choices: the fallback curve
        for (float amount : { 0.0f, 12.5f, 50.0f, 80.0f, 100.0f })
            for (int i = 0; i <= 40; ++i)
            {
                const float x = (float) i / 20.0f - 1.0f;
                EXPECT_NEAR (ExciterPanel::transfer (mode, amount, x), handTransfer (mode, amount, x), 2e-6)
                    << "mode " << mode << " amount " << amount << " x " << x;
            }
}

TEST (ExciterTransfer, Landmarks)
{
    // No amount: the dry line, whatever the mode.
    for (int mode = 0; mode < 4; ++mode)
        for (float x : { -1.0f, -0.35f, 0.0f, 0.6f, 1.0f })
            EXPECT_EQ (ExciterPanel::transfer (mode, 0.0f, x), x);
    // Warm at 100 %: tanh (3.98 x) / 3.98, about 0.25 at full scale.
    EXPECT_NEAR (ExciterPanel::transfer (0, 100.0f, 1.0f), std::tanh (3.98107) / 3.98107, 1e-5);
    // Retro at 100 %: flat at 1 / d once d x reaches 1.
    for (float x : { 0.3f, 0.6f, 1.0f })
    {
        EXPECT_NEAR (ExciterPanel::transfer (3, 100.0f, x), 1.0 / 3.98107, 1e-5);
        EXPECT_NEAR (ExciterPanel::transfer (3, 100.0f, -x), -1.0 / 3.98107, 1e-5);
    }
    // Tube is lopsided: the negative half bends harder.
    EXPECT_LT (std::abs (ExciterPanel::transfer (1, 100.0f, -0.5f)), ExciterPanel::transfer (1, 100.0f, 0.5f));
}

TEST (ExciterTransfer, PathMapsMinusOneToPlusOneOntoTheBox)
{
    const juce::Rectangle<float> box (20.0f, 30.0f, 90.0f, 80.0f);
    for (auto [mode, amount] : { std::pair { 0, 100.0f }, std::pair { 1, 65.0f }, std::pair { 3, 0.0f } })
    {
        const auto points = orvo::test::vertices (ExciterPanel::transferPath (box, mode, amount));
        ASSERT_EQ (points.size(), 41u);
        for (size_t i = 0; i < points.size(); ++i)
        {
            const double x = (double) i / 20.0 - 1.0;
            EXPECT_NEAR (points[i].x, 20.0 + (x + 1.0) / 2.0 * 90.0, 1e-3);
            EXPECT_NEAR (points[i].y, 110.0 - 80.0 * (handTransfer (mode, amount, x) + 1.0) / 2.0, 1e-3) << i;
        }
    }
}

TEST_F (ExciterPanelTest, EachBandDrawsItsOwnCurve)
{
    orvo::test::setPlain (*engine, "exc1_amount", 0.0f);
    orvo::test::setPlain (*engine, "exc3_amount", 100.0f);
    orvo::test::setPlain (*engine, "exc3_mode", 0.0f);
    const auto image = orvo::test::paintDisplay (panel.display);

    // Amount 0 lies on the diagonal through the graph's top-right corner.
    const auto low = graphOf (0), high = graphOf (2);
    EXPECT_TRUE (isCurve (at (image, low.getRight() - 2.0f, low.getY() + 2.0f)));
    EXPECT_TRUE (isCurve (at (image, low.getCentreX(), low.getCentreY())));
    // Warm at 100 % ends a quarter of the half-height above the centre.
    EXPECT_FALSE (isCurve (at (image, high.getRight() - 2.0f, high.getY() + 2.0f)));
    EXPECT_TRUE (isCurve (at (image, high.getRight() - 1.0f, high.getCentreY() - 0.251f * 45.0f)));
}

TEST_F (ExciterPanelTest, ABandTooShortForTheGraphDrawsItFlat)
{
    // A display 60 px tall: the plot is 48 px, 60 less than a graph needs.
    panel.setSize (860, 300);
    ASSERT_EQ (panel.display.getHeight(), 60);
    orvo::test::setPlain (*engine, "exc1_amount", 0.0f);
    const auto image = orvo::test::paintDisplay (panel.display);
    const float left = panel.display.bandColumns()[0].getCentreX() - 45.0f;
    for (float x : { left + 10.0f, left + 45.0f, left + 80.0f })
    {
        EXPECT_TRUE (isCurve (at (image, x, 30.0f))) << x;
        EXPECT_FALSE (isCurve (at (image, x, 25.0f))) << x;
        EXPECT_FALSE (isCurve (at (image, x, 35.0f))) << x;
    }
}

TEST_F (ExciterPanelTest, CrossedEdgesLeaveTheNarrowMiddleBandWithoutAGraph)
{
    orvo::test::crossEdges (*engine, "exc_xover1", "exc_xover2");
    const auto columns = panel.display.bandColumns();
    ASSERT_LT (columns[1].getWidth(), 46.0f);
    const auto image = orvo::test::paintDisplay (panel.display);
    auto centreOf = [&] (int band) { return at (image, columns[(size_t) band].getCentreX(), 224.0f); };
    EXPECT_TRUE (isCurve (centreOf (0)));
    EXPECT_FALSE (isCurve (centreOf (1)));
    EXPECT_TRUE (isCurve (centreOf (2)));
}

TEST_F (ExciterPanelTest, ControlsDriveTheirBandsParameters)
{
    for (int b = 0; b < 3; ++b)
    {
        auto& box = panel.modeBoxes[(size_t) b]->combo;
        ASSERT_EQ (box.getNumItems(), 4);
        EXPECT_EQ (box.getItemText (3), "Retro");
        const int other = (int) engine->apvts.getRawParameterValue (orvo::id::exc (b, "mode"))->load() == 2 ? 0 : 2;
        box.setSelectedId (other + 1, juce::sendNotificationSync);
        EXPECT_EQ (engine->apvts.getRawParameterValue (orvo::id::exc (b, "mode"))->load(), (float) other) << b;

        auto& knob = *panel.amountKnobs[(size_t) b];
        EXPECT_EQ (knob.caption.getText(), "Amount");
        orvo::test::expectKnobDrives (*engine, knob, orvo::id::exc (b, "amount"));
    }
    orvo::test::expectKnobDrives (*engine, panel.mixKnob, "exc_mix");
    EXPECT_EQ (panel.mixKnob.slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[3]);
    ASSERT_NE (panel.channelBox, nullptr);
}

TEST_F (ExciterPanelTest, LayoutOfTheBandColumnsAndTheMix)
{
    // Inner strip (10, 496, 840, 184); global column 110 wide from x 740;
    // band columns 235 wide at 10, 253, 496; rows under a 20 px caption row.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    EXPECT_EQ (panel.mixKnob.getBounds(), juce::Rectangle<int> (745, 541, 100, 110));
    EXPECT_EQ (panel.modeBoxes[0]->getBounds(), juce::Rectangle<int> (34, 516, 187, 44));
    EXPECT_EQ (panel.amountKnobs[0]->getBounds(), juce::Rectangle<int> (77, 566, 100, 114));
    EXPECT_EQ (panel.modeBoxes[2]->getBounds(), juce::Rectangle<int> (520, 516, 187, 44));
    EXPECT_EQ (panel.amountKnobs[1]->getBounds(), juce::Rectangle<int> (320, 566, 100, 114));

    panel.setSize (100, 688);   // the band columns have no room: their boxes get no width
    EXPECT_EQ (panel.modeBoxes[1]->getWidth(), 0);
    EXPECT_EQ (panel.mixKnob.getWidth(), 100);
}

TEST_F (ExciterPanelTest, PaintsAtAnySizeWithCrossedOrOrderedEdges)
{
    orvo::test::setPlain (*engine, "exc2_amount", 70.0f);
    // 400 x 300 gives a display 60 px tall: graphs of no height.
    orvo::test::expectFiniteAtEverySize (*engine, panel, panel.display, "exc_xover1", "exc_xover2",
                                         { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 300, 250 }, { 400, 300 }, { 860, 688 } });
}

TEST_F (ExciterPanelTest, SnapshotOverTheTechnoLoop)
{
    orvo::test::setPlain (*engine, "exc1_amount", 35.0f);
    orvo::test::setPlain (*engine, "exc2_amount", 70.0f);
    orvo::test::setPlain (*engine, "exc3_amount", 100.0f);
    orvo::test::setPlain (*engine, "exc3_mode", 3.0f);
    orvo::test::playAndSnapshot (engine, 3, panel, "ExciterPanel");
    orvo::test::crossEdges (*engine, "exc_xover1", "exc_xover2");
    orvo::test::snapshot (panel, "ExciterPanelCrossed");
}
