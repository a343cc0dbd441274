/*
 * Checks the maximizer panel's scrolling history, its gain reduction meter, its controls and their
 * layout. Data enters through feedTick with a reduction in dB, a linear level and a ceiling in dB:
 * the history stores them, while grHold keeps a falling peak of the reduction that sets the bar
 * and the number beside it. The tests compare the hold with worked values, painted pixels with a
 * hand-drawn readout, and repainted areas with what a tick changed. The last test feeds the panel
 * from a running engine, taking the reduction and the peaks with an exchange.
 */
#include "ComponentProbes.h"
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"

#include "framework/QuarnHardware.h"
#include "ui/MaximizerPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

using orvo::MaximizerPanel;

namespace
{
struct MaximizerPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    MaximizerPanel panel { *engine };

    MaximizerPanelTest() { panel.setSize (860, 688); }

    juce::Image paintedWithHold (float hold)
    {
        // Writing the hold directly skips feedTick and its decay, so the picture shows exactly
        // this value. Painting goes into a software image, which needs no window and lets single
        // pixels be read back.
        panel.grHold = hold;
        juce::Image image (juce::Image::ARGB, 860, 688, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        return image;
    }

    // Strip (0, 488, 860, 200) less 14 / 10 px and the 16 px label row: the
    // meter column is (736, 518, 100, 156), its caption the top 16 rows, the
    // bar (736, 534, 26, 136) and the readout (768, 534, 68, 140).
    static constexpr int barX = 736, barTop = 534, barHeight = 136;
    static inline const juce::Rectangle<int> readoutArea { 768, 534, 68, 140 };
};

// The readout written out by hand: the text in its font, centred on the flat pocket fill.
juce::Image expectedReadout (const juce::String& text, juce::Rectangle<int> area)
{
    // The image is only as large as the readout, with its origin at 0, 0; differingPixels adds the
    // area's offset on the painted side.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (qv::hw::col::pocket);
    g.setColour (orvo::theme::text);
    g.setFont (orvo::theme::font (20.0f, true));
    g.drawText (text, image.getBounds(), juce::Justification::centred, true);
    return image;
}

int differingPixels (const juce::Image& painted, juce::Rectangle<int> area, const juce::Image& expected)
{
    // Colours have to match exactly. Returning the count instead of a yes or no lets a failed
    // check show how much differs.
    int count = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            count += painted.getPixelAt (area.getX() + x, area.getY() + y) == expected.getPixelAt (x, y) ? 0 : 1;
    return count;
}
} // namespace

TEST_F (MaximizerPanelTest, FeedTickHoldsTheReductionAndAdvancesTheHistory)
{
    // held is the hold expected after the tick. In the fifth tick 4.6 lies below the 5.0 held, so
    // the hold falls to 0.9 x 5.0 = 4.5, which is even under the new value; the sixth takes it to
    // 0.9 x 4.5 = 4.05.
    struct Tick { float gr, level, ceiling, held; };
    // A larger reduction is taken at once; otherwise the hold falls to 0.9 of
    // itself, even when the new value is only a little below it.
    const Tick ticks[] = { { 6.0f, -3.0f, -1.0f, 6.0f },   { 0.0f, -12.5f, -1.0f, 5.4f },
                           { 0.0f, -100.0f, -0.5f, 4.86f }, { 5.0f, 0.0f, -0.5f, 5.0f },
                           { 4.6f, -40.0f, -2.0f, 4.5f },   { 0.0f, -120.0f, -2.0f, 4.05f } };
    // Levels of -100 dB and below become a gain of 0 in decibelsToGain, so the ticks with -100 and
    // -120 both read -100 in the history.
    const float expectedLevel[] = { -3.0f, -12.5f, -100.0f, 0.0f, -40.0f, -100.0f };
    for (int i = 0; i < (int) std::size (ticks); ++i)
    {
        const auto& t = ticks[i];
        panel.feedTick (t.gr, juce::Decibels::decibelsToGain (t.level, -100.0f), t.ceiling);
        EXPECT_NEAR (panel.grHold, t.held, 1e-5f) << i;
        EXPECT_EQ (panel.history.getWriteIndex(), i + 1);
        EXPECT_NEAR (panel.history.getOutputDb()[(size_t) i], expectedLevel[i], 1e-3f) << i;
        // The history gets the raw reduction of the tick, not the decaying hold that the bar
        // shows.
        EXPECT_EQ (panel.history.getGainReductionDb()[(size_t) i], t.gr) << i;
        EXPECT_EQ (panel.history.getCeilingDb(), t.ceiling) << i;
    }

    // The panel's own refresh takes nothing: the timer's feed owns the reduction.
    engine->maximizer.gainReductionDb.store (3.0f);
    panel.refresh();
    EXPECT_EQ (engine->maximizer.gainReductionDb.load(), 3.0f);
    EXPECT_NEAR (panel.grHold, 4.05f, 1e-5f);
}

TEST_F (MaximizerPanelTest, BarHangsFromTheTopAndTheReadoutShowsTheNegatedHold)
{
    auto none = paintedWithHold (0.0f);
    // Column 13 is the middle of the 26 px wide bar, away from its side edges.
    EXPECT_EQ (none.getPixelAt (barX + 13, barTop + 4), orvo::theme::panelHi);
    EXPECT_EQ (differingPixels (none, readoutArea, expectedReadout ("-0.0", readoutArea)), 0);

    // 6 dB is a quarter of the bar's 24 dB: rows 534 to 568.
    auto six = paintedWithHold (6.0f);
    EXPECT_EQ (six.getPixelAt (barX + 13, barTop + 4), orvo::theme::hot);
    // The samples lie 3 rows above and below the expected end at row 568, so the check does not
    // depend on how the edge itself is drawn.
    EXPECT_EQ (six.getPixelAt (barX + 13, barTop + barHeight / 4 - 3), orvo::theme::hot);
    EXPECT_EQ (six.getPixelAt (barX + 13, barTop + barHeight / 4 + 3), orvo::theme::panelHi);
    EXPECT_EQ (differingPixels (six, readoutArea, expectedReadout ("-6.0", readoutArea)), 0);

    // Past 24 dB the bar is full and stays inside its track.
    auto full = paintedWithHold (40.0f);
    // Only the bar is limited to 24 dB; the readout goes on to print the full 40.
    EXPECT_EQ (full.getPixelAt (barX + 13, barTop + barHeight - 4), orvo::theme::hot);
    EXPECT_NE (full.getPixelAt (barX + 13, barTop + barHeight + 3), orvo::theme::hot);
    EXPECT_EQ (differingPixels (full, readoutArea, expectedReadout ("-40.0", readoutArea)), 0);
}

TEST_F (MaximizerPanelTest, FeedTickRepaintsTheBarAndTheReadoutOnlyWhenTheyChange)
{
    auto history = orvo::test::recordRepaints (panel.history);
    auto strip = orvo::test::recordRepaints (panel);
    const juce::Rectangle<int> bar { barX, barTop, 26, barHeight }, nothing;

    // The bar counts as changed when its length in whole pixels changes: the five ticks give 34,
    // 34, 35, 35 and 31 px. The readout goes by its text with one decimal, so the two can change
    // on different ticks.
    struct Tick { float gr; juce::Rectangle<int> repainted; };
    // 24 dB fills the bar's 136 px: one pixel is 0.18 dB.
    const Tick ticks[] = { { 6.0f, bar.getUnion (readoutArea) }, // 34 px, "-6.0"
                           { 6.06f, readoutArea },               // 34.3 px, "-6.1"
                           { 6.12f, bar },                       // 34.7 px, "-6.1"
                           { 6.13f, nothing },                   // 34.7 px, "-6.1"
                           { 0.0f, bar.getUnion (readoutArea) } }; // 5.5 dB held: 31.3 px, "-5.5"
    // The history scrolls on every tick, so some of it repaints on each.
    int ticksRepaintingTheHistory = 0;
    // The count is compared before and after the tick because one scroll may cause more than one
    // repaint; what matters is that there was at least one.
    const auto feed = [&] (float gr) {
        const int before = history->count;
        panel.feedTick (gr, 0.5f, -1.0f);
        ticksRepaintingTheHistory += history->count > before ? 1 : 0;
    };
    int fed = 0;
    for (const auto& t : ticks)
    {
        *strip = {};
        feed (t.gr);
        EXPECT_EQ (ticksRepaintingTheHistory, ++fed) << "the history scrolls on every tick";
        // Both rectangles are compared as strings so that a failure prints readable coordinates.
        EXPECT_EQ (strip->area.toString().toStdString(), t.repainted.toString().toStdString()) << t.gr;
        EXPECT_EQ (strip->count, (t.repainted.contains (bar) ? 1 : 0) + (t.repainted.contains (readoutArea) ? 1 : 0)) << t.gr;
    }

    // Once the hold has faded to nothing, a tick repaints only the history.
    for (int i = 0; i < 200; ++i)
        feed (0.0f);
    *strip = {};
    // After 200 ticks the 5.5 dB held have shrunk by 0.9 to the power of 200 to a few billionths
    // of a dB, so neither the bar's length nor its text can change any more.
    for (int i = 0; i < 5; ++i)
        feed (0.0f);
    EXPECT_EQ (strip->count, 0);
    EXPECT_EQ (ticksRepaintingTheHistory, fed + 205);
}

TEST_F (MaximizerPanelTest, ControlsAreBoundAndLaidOut)
{
    EXPECT_EQ (panel.channelBox, nullptr);
    EXPECT_EQ (panel.history.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    // The knobs follow each other with gaps of 8 px: 18 to 150, 158 to 246, then a slot from 254
    // to 342 for the release knob, and 350 to 438. They are centred on row 596, for example 518 +
    // 156 / 2 and 532 + 128 / 2.
    EXPECT_EQ (panel.thresholdKnob.getBounds(), juce::Rectangle<int> (18, 518, 132, 156));
    EXPECT_EQ (panel.ceilingKnob.getBounds(), juce::Rectangle<int> (158, 532, 88, 128));
    EXPECT_EQ (panel.linkKnob.getBounds(), juce::Rectangle<int> (350, 532, 88, 128));
    EXPECT_EQ (panel.characterBox.getBounds(), juce::Rectangle<int> (458, 514, 168, 44));
    EXPECT_EQ (panel.qualityBox.getBounds(), juce::Rectangle<int> (458, 564, 168, 44));
    EXPECT_EQ (panel.truePeakToggle.getBounds(), juce::Rectangle<int> (466, 618, 152, 28));

    EXPECT_DOUBLE_EQ (panel.thresholdKnob.slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (panel.ceilingKnob.slider.getMinimum(), -6.0);
    EXPECT_DOUBLE_EQ (panel.ceilingKnob.slider.getValue(), -1.0);
    engine.set ("max_release", 250.0f);
    EXPECT_NEAR (panel.releaseKnob.slider.getValue(), 250.0, 0.5);
    engine.set ("max_link", 40.0f);
    EXPECT_NEAR (panel.linkKnob.slider.getValue(), 40.0, 0.5);
    EXPECT_EQ (panel.characterBox.combo.getNumItems(), 6);
    EXPECT_EQ (panel.qualityBox.combo.getItemText (2), "16x");
    engine.set ("max_mode", 3.0f);
    EXPECT_EQ (panel.characterBox.combo.getText(), "Transparent");
    panel.truePeakToggle.button.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (engine->apvts.getRawParameterValue ("max_truepeak")->load(), 0.0f);

    for (auto* knob : { &panel.thresholdKnob, &panel.ceilingKnob, &panel.releaseKnob, &panel.linkKnob })
        EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[6]);
    EXPECT_EQ (panel.truePeakToggle.button.findColour (juce::ToggleButton::tickColourId), orvo::theme::moduleColours[6]);
    EXPECT_TRUE (panel.linkKnob.slider.getTooltip().startsWith ("100 %: both channels"));
    EXPECT_TRUE (panel.characterBox.combo.getTooltip().startsWith ("Clean: neutral."));
    EXPECT_TRUE (panel.qualityBox.combo.getTooltip().startsWith ("How many points"));

    // A strip without inner width leaves every control without width.
    panel.setSize (20, 688);
    // The 14 px margins on both sides need 28 px, more than the 20 available, so widths have to
    // end at 0 and not below. The casts give the different control types one common pointer type
    // for the list.
    for (juce::Component* control : { (juce::Component*) &panel.thresholdKnob, (juce::Component*) &panel.ceilingKnob,
                                      (juce::Component*) &panel.releaseKnob, (juce::Component*) &panel.linkKnob,
                                      (juce::Component*) &panel.characterBox, (juce::Component*) &panel.qualityBox,
                                      (juce::Component*) &panel.truePeakToggle })
        EXPECT_EQ (control->getWidth(), 0);
    EXPECT_EQ (orvo::test::paintCountingNonFinite (panel, 20, 688), 0);
}

TEST (MaximizerPanelPicture, TechnoLoopIntoTheLimiter)
{
    EngineUnderTest engine;
    MaximizerPanel panel (*engine);
    engine.set ("max_threshold", -9.0f);

    // What the window's timer does every tick for this panel.
    const auto tick = [&]
    {
        // Reading and zeroing in one step leaves the next tick only what was raised after this
        // one, and no reduction raised between a separate load and store can be lost.
        const float gr = engine->maximizer.gainReductionDb.exchange (0.0f);
        const float level = juce::jmax (engine->peakHolds[2].exchange (0.0f), engine->peakHolds[3].exchange (0.0f));
        panel.feedTick (gr, level, engine->apvts.getRawParameterValue ("max_ceiling")->load());
    };
    orvo::test::panelPicture (engine, panel, 6, "MaximizerPanel", tick);
    // With the threshold at -9 dB the loop has to push the limiter into more than 1 dB of held
    // reduction, otherwise the picture would show an idle meter.
    EXPECT_GT (panel.grHold, 1.0f);
}
