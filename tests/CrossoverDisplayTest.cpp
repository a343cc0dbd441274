/*
 * Drives a two-edge crossover display with synthetic mouse events and off-screen paints, then
 * checks the parameters, pixels, label texts and band columns that result. The fixture gives each
 * of its tests a fresh engine and display, and its xOf restates the display's frequency scale, so
 * expected positions are worked out apart from the display. The shared state is the pair of edge
 * parameters: tests set them or drag them, and the display must follow. Many checks rest on one
 * rule: the upper split lies at the high parameter, but no lower than 1.25 times the low one.
 */
#include "ComponentProbes.h"
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "GestureCounter.h"
#include "TechnoLoop.h"

#include "ui/displays/CrossoverDisplay.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using orvo::test::mouseAt;

namespace
{
// A Dynamics-style display of 860 x 448: plot x = 8 + 844 ln(f / 20) / ln 1000.
struct CrossoverDisplayFixture : ::testing::Test
{
    // Declared first because the members below are initialised from it; the reverse order of
    // destruction also takes the display down before the engine.
    EngineUnderTest engine;
    orvo::CrossoverDisplay display { *engine, "dyn_xover1", "dyn_xover2", orvo::theme::moduleColours[2] };
    juce::RangedAudioParameter* low = engine->apvts.getParameter ("dyn_xover1");
    juce::RangedAudioParameter* high = engine->apvts.getParameter ("dyn_xover2");

    // xOf and the pixel positions in the tests hold for this size only.
    CrossoverDisplayFixture() { display.setSize (860, 448); }

    // Logarithmic scale: 20 Hz gives x 8, 20 kHz gives 852, and the tests' usual edges of 150 Hz
    // and 4 kHz give about 254.2 and 655.4.
    static float xOf (float hz) { return 8.0f + 844.0f * std::log (hz / 20.0f) / std::log (1000.0f); }
    static float hzOf (juce::RangedAudioParameter* p) { return p->convertFrom0to1 (p->getValue()); }

    // Plays one whole drag at a fixed height: hover, press, a step to the midpoint, a step to the
    // target, release. The two steps are why a grabbed edge is expected to report exactly two
    // changes.
    void dragFromTo (float fromX, float toX)
    {
        display.mouseMove (mouseAt (display, { fromX, 200.0f }));
        display.mouseDown (mouseAt (display, { fromX, 200.0f }));
        display.mouseDrag (mouseAt (display, { (fromX + toX) * 0.5f, 200.0f }));
        display.mouseDrag (mouseAt (display, { toX, 200.0f }));
        display.mouseUp (mouseAt (display, { toX, 200.0f }));
    }

    struct PaintedColumn
    {
        juce::Rectangle<float> column;
        int band;
    };

    // The columns the band painter is handed in one paint.
    std::vector<PaintedColumn> paintedColumns (int w = 860, int h = 448)
    {
        std::vector<PaintedColumn> seen;
        // Records the calls instead of drawing. It holds a reference to the local list, so it must
        // be removed again before this method returns.
        display.bandPainter = [&] (juce::Graphics&, juce::Rectangle<float> column, int band) { seen.push_back ({ column, band }); };
        // This also resizes the display to w x h, and it stays that size afterwards. The count of
        // non-finite shapes is not needed here.
        orvo::test::paintCountingNonFinite (display, w, h);
        display.bandPainter = nullptr;
        return seen;
    }
};
} // namespace

TEST_F (CrossoverDisplayFixture, EachDragIsOneGestureOnItsEdgeWithinTheEdgesRange)
{
    // Edge 0 is the low one and 1 the high one, the same numbers that hit returns. Targets far
    // outside the plot must stop at the end of that edge's own range.
    struct Case { const char* name; int edge; float targetX; float expectedHz; };
    const Case cases[] = {
        { "low edge to 400 Hz", 0, xOf (400.0f), 400.0f },
        { "low edge far left, outside the display", 0, -2000.0f, 40.0f },
        { "low edge far right", 0, 3000.0f, 2000.0f },
        { "high edge to 8 kHz", 1, xOf (8000.0f), 8000.0f },
        { "high edge far left", 1, -2000.0f, 500.0f },
        { "high edge far right, outside the display", 1, 3000.0f, 16000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both edges are put back for each case, since the previous drag moved one of them. The
        // counters are created after this, so they do not see these changes.
        low->setValueNotifyingHost (low->convertTo0to1 (150.0f));
        high->setValueNotifyingHost (high->convertTo0to1 (4000.0f));
        auto* dragged = c.edge == 0 ? low : high;
        auto* other = c.edge == 0 ? high : low;
        GestureCounter onDragged (dragged), onOther (other);

        // The press lands 3 px left of the line, yet the edge must end under the pointer. Keeping
        // that offset would leave it about 2.5 % too low, far beyond the 0.1 % tolerance below.
        dragFromTo (xOf (c.edge == 0 ? 150.0f : 4000.0f) - 3.0f, c.targetX);

        EXPECT_NEAR (hzOf (dragged), c.expectedHz, c.expectedHz * 1e-3f);
        EXPECT_EQ (onDragged.begins, 1);
        EXPECT_EQ (onDragged.ends, 1);
        // One change for each drag step, none for the press or release. With a far target both
        // steps already land on the same limit, and the repeated value still counts.
        EXPECT_EQ (onDragged.changes, 2);
        EXPECT_EQ (onDragged.changesOutsideGesture, 0);
        EXPECT_EQ (onOther.begins + onOther.changes, 0);
    }
}

// The high edge is grabbed where its line is drawn (1.25 x 900 = 1125 Hz),
// not at its parameter (920 Hz), which lies beside the low edge's line.
TEST_F (CrossoverDisplayFixture, EdgesAreGrabbedWhereTheirLinesAreDrawn)
{
    low->setValueNotifyingHost (low->convertTo0to1 (900.0f));
    high->setValueNotifyingHost (high->convertTo0to1 (920.0f));
    // The lines are at about x 473.1 (900 Hz) and 500.4 (1125 Hz). The reach is at least 7 px but
    // less than 8, and -1 means no edge.
    EXPECT_EQ (display.hit (xOf (1125.0f) + 7.0f), 1);
    // 920 Hz is at about x 475.8: 2.7 px from the low line but 24.6 px from the high one, so the
    // low edge wins.
    EXPECT_EQ (display.hit (xOf (920.0f)), 0);
    EXPECT_EQ (display.hit (xOf (900.0f) - 7.0f), 0);
    EXPECT_EQ (display.hit (xOf (900.0f) - 8.0f), -1);

    GestureCounter onLow (low), onHigh (high);
    // The target is above 1125 Hz, so the limit of 1.25 times the low edge no longer applies and
    // line and parameter meet again.
    dragFromTo (xOf (1125.0f), xOf (1500.0f));
    EXPECT_EQ (onHigh.begins, 1);
    EXPECT_EQ (onLow.begins, 0);
    EXPECT_NEAR (hzOf (high), 1500.0f, 2.0f);
}

TEST_F (CrossoverDisplayFixture, PressAwayFromTheEdgesStartsNoGesture)
{
    GestureCounter onLow (low), onHigh (high);
    // 1000 Hz is at about x 486, well over 100 px from either edge at its default. Moving on with
    // the button held must not pick up an edge either.
    dragFromTo (xOf (1000.0f), xOf (300.0f));
    EXPECT_EQ (onLow.begins + onHigh.begins + onLow.changes + onHigh.changes, 0);
}

TEST_F (CrossoverDisplayFixture, ClosingMidDragEndsTheGesture)
{
    GestureCounter onLow (low);
    {
        // A second display on the same parameters, destroyed at the end of this scope with the
        // button still down. No release is sent, so its destruction has to end the gesture; the
        // counter outside the scope lives on to see it.
        orvo::CrossoverDisplay second (*engine, "dyn_xover1", "dyn_xover2", orvo::theme::moduleColours[2]);
        second.setSize (860, 448);
        second.mouseDown (mouseAt (second, { xOf (150.0f), 100.0f }));
        second.mouseDrag (mouseAt (second, { xOf (200.0f), 100.0f }));
    }
    EXPECT_EQ (onLow.begins, 1);
    EXPECT_EQ (onLow.ends, 1);
}

TEST_F (CrossoverDisplayFixture, BandPainterGetsTheThreeBandsInOrder)
{
    // Defaults 150 Hz and 4 kHz.
    const auto seen = paintedColumns();
    ASSERT_EQ (seen.size(), 3u);
    // The outer edges are the plot's, 8 px in from each side. Each inner value is checked as the
    // right of one column and the left of the next, so the bands must meet without a gap.
    const float edges[] = { 8.0f, xOf (150.0f), xOf (4000.0f), 852.0f };
    for (int band = 0; band < 3; ++band)
    {
        const auto& c = seen[(size_t) band];
        EXPECT_EQ (c.band, band);
        EXPECT_NEAR (c.column.getX(), edges[band], 1e-3);
        EXPECT_NEAR (c.column.getRight(), edges[band + 1], 1e-3);
        EXPECT_FLOAT_EQ (c.column.getY(), 6.0f);
        EXPECT_FLOAT_EQ (c.column.getHeight(), 436.0f);
    }
}

TEST_F (CrossoverDisplayFixture, CrossedEdgesLeaveTheMiddleBandWhereTheSplitPutsIt)
{
    // Drag the high edge below the low edge: both stay where the user put
    // them, and the split runs its upper edge at 1.25 x the low one, where
    // the high edge's line is drawn and grabbed.
    low->setValueNotifyingHost (low->convertTo0to1 (1600.0f));
    // The high edge starts from its default of 4 kHz and passes the low one on the way: the
    // midpoint step is already at about 1576 Hz.
    dragFromTo (xOf (4000.0f), xOf (600.0f));
    ASSERT_NEAR (hzOf (high), 600.0f, 1.0f);
    EXPECT_EQ (display.hit (xOf (2000.0f)), 1);
    // The parameter's own position, about x 423.6, is some 120 px from the nearest drawn line, so
    // nothing can be grabbed there.
    EXPECT_EQ (display.hit (xOf (600.0f)), -1);

    const auto seen = paintedColumns();
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_NEAR (seen[0].column.getRight(), xOf (1600.0f), 1e-3);
    EXPECT_NEAR (seen[1].column.getX(), xOf (1600.0f), 1e-3);
    EXPECT_NEAR (seen[1].column.getRight(), xOf (2000.0f), 1e-2);
    EXPECT_NEAR (seen[2].column.getX(), xOf (2000.0f), 1e-2);
    EXPECT_NEAR (seen[2].column.getRight(), 852.0f, 1e-3);
    for (const auto& c : seen)
        EXPECT_GT (c.column.getWidth(), 0.0f) << c.band;
}

// The high edge's line, its label and band 2's column all sit where the audio
// splits: the high edge, but at least 1.25 x the low one, and the pointer
// grabs it there.
TEST_F (CrossoverDisplayFixture, TheHighEdgeIsDrawnWhereTheAudioSplits)
{
    // splitHz is the larger of highHz and 1.25 x lowHz: 1600 gives 2000, which beats 1700, while
    // 150 gives 187.5, which loses to 4000. The labels are written without the space that
    // edgeLabel puts before the unit. A null notShown means that parameter and split agree, so
    // there is no wrong label to rule out.
    struct Case { float lowHz, highHz, splitHz; const char* label; const char* notShown; };
    const Case cases[] = {
        { 1600.0f, 1700.0f, 2000.0f, "2.00kHz", "1.70kHz" },
        { 2000.0f, 500.0f, 2500.0f, "2.50kHz", "500Hz" },
        { 1200.0f, 1300.0f, 1500.0f, "1.50kHz", "1.30kHz" },
        { 150.0f, 4000.0f, 4000.0f, "4.00kHz", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lowHz) + " / " + juce::String (c.highHz));
        low->setValueNotifyingHost (low->convertTo0to1 (c.lowHz));
        high->setValueNotifyingHost (high->convertTo0to1 (c.highHz));
        const float splitX = xOf (c.splitHz), paramX = xOf (c.highHz);

        // An unlit edge is a 2 px bar in the opaque module colour.
        juce::Image image;
        orvo::test::paintCountingNonFinite (display, 860, 448, &image);
        // Needs an exact colour match, which a blended border pixel would fail. A 2 px bar covers
        // at least one whole pixel wherever it falls, and looking one pixel to each side finds it.
        const auto edgeAt = [&] (float x)
        {
            for (int px = juce::roundToInt (x) - 1; px <= juce::roundToInt (x) + 1; ++px)
                if (image.getPixelAt (px, 300) == orvo::theme::moduleColours[2])
                    return true;
            return false;
        };
        EXPECT_TRUE (edgeAt (splitX));
        // The parameter's position can be expected empty only if no line is drawn close by. The
        // first three cases pass this test, the closest being 1700 Hz, about 7 px from the low
        // line; the last is skipped because parameter and split coincide.
        if (std::abs (paramX - splitX) > 4.0f && std::abs (paramX - xOf (c.lowHz)) > 4.0f)
        {
            EXPECT_FALSE (edgeAt (paramX));
        }

        // The two labels share a baseline, so they read as one text.
        const orvo::test::PaintedComponent painted (display);
        const auto labels = painted.recorder.allTexts().joinIntoString ("");
        EXPECT_TRUE (labels.contains (c.label)) << labels;
        if (c.notShown != nullptr)
        {
            EXPECT_FALSE (labels.contains (c.notShown)) << labels;
        }

        const auto seen = paintedColumns();
        ASSERT_EQ (seen.size(), 3u);
        EXPECT_NEAR (seen[2].column.getX(), splitX, 1e-2);
        EXPECT_EQ (display.hit (splitX), 1);
    }
}

TEST_F (CrossoverDisplayFixture, PaintsFiniteAtEverySizeAndNeverHandsOverAnEmptyColumn)
{
    // The edges crossed as far as the ranges allow, and in order.
    for (auto [lowHz, highHz] : { std::pair { 2000.0f, 500.0f }, std::pair { 150.0f, 4000.0f } })
    {
        low->setValueNotifyingHost (low->convertTo0to1 (lowHz));
        high->setValueNotifyingHost (high->convertTo0to1 (highHz));
        for (auto size : orvo::test::displaySizes)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
            int calls = 0;
            // Refers to this pass's counter, so it is set anew before each paint.
            display.bandPainter = [&] (juce::Graphics& g, juce::Rectangle<float> column, int)
            {
                ++calls;
                EXPECT_GT (column.getWidth(), 0.0f);
                EXPECT_GT (column.getHeight(), 0.0f);
                // Draws from the column it was given, so a non-finite coordinate in it would also
                // show up in the count below.
                g.fillRect (column.withWidth (0.4f * column.getWidth()));
            };
            // At 240 x 60 with crossed edges the middle band is only about 7 px wide, yet it must
            // still be handed over.
            EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0);
            // A plot needs more than 16 x 12 px.
            EXPECT_EQ (calls, size.x > 16 && size.y > 12 ? 3 : 0);
        }
    }
}

TEST_F (CrossoverDisplayFixture, LeavingTheDisplayDropsTheHighlight)
{
    // The pointer is at height 100 and the pixels are read at 300, so the highlight has to run
    // along the line and not just near the pointer.
    display.mouseMove (mouseAt (display, { xOf (150.0f), 100.0f }));
    juce::Image lit, plain;
    orvo::test::paintCountingNonFinite (display, 860, 448, &lit);
    display.mouseExit (mouseAt (display, { -5.0f, 100.0f }));
    orvo::test::paintCountingNonFinite (display, 860, 448, &plain);
    // A lit edge is drawn in the text colour, an unlit one in the module colour.
    const int x = juce::roundToInt (xOf (150.0f));
    // Alpha is forced to opaque so that just the colour is compared. The line at x 254.2 covers
    // the whole of pixel 254, so no background is mixed in.
    EXPECT_EQ (lit.getPixelAt (x, 300).withAlpha ((juce::uint8) 0xFF), orvo::theme::text);
    EXPECT_EQ (plain.getPixelAt (x, 300).withAlpha ((juce::uint8) 0xFF), orvo::theme::moduleColours[2]);
}

TEST (CrossoverDisplayLabels, EdgeFrequencyTexts)
{
    struct Case { float hz; const char* text; };
    const Case cases[] = { { 149.6f, "150 Hz" }, { 40.0f, "40 Hz" }, { 999.6f, "1000 Hz" },
                           { 1000.0f, "1.00 kHz" }, { 4000.0f, "4.00 kHz" }, { 16000.0f, "16.00 kHz" } };
    for (const auto& c : cases)
        EXPECT_EQ (orvo::CrossoverDisplay::edgeLabel (c.hz), juce::String (c.text)) << c.hz;
}

TEST (CrossoverDisplayPicture, DynamicsOverTheTechnoLoop)
{
    EngineUnderTest engine;
    engine->singleModule.store (2);
    engine.prepare (48000.0, 512);
    orvo::CrossoverDisplay display (*engine, "dyn_xover1", "dyn_xover2", orvo::theme::moduleColours[2]);
    // Two seconds of the loop run through the engine while the callback passes its output to the
    // display's analyzer, so the pictures are painted after real playback.
    playThrough (*engine, technoLoop (48000.0, 48000 * 2),
                 [&] { display.analyzer.update (engine->outputScope, engine->sampleRate); });

    // An overlay like the Dynamics panel's: a meter bar in the middle of each band.
    display.bandPainter = [] (juce::Graphics& g, juce::Rectangle<float> column, int band)
    {
        // The 26 px limit sets the bar's width in wide bands and the 40 % share in narrow ones:
        // the crossed middle band below is about 27 px wide, which gives a bar of about 11 px.
        const float mw = std::min (0.4f * column.getWidth(), 26.0f), mh = 0.55f * column.getHeight();
        const juce::Rectangle<float> bar (column.getX() + (column.getWidth() - mw) / 2.0f, column.getY() + 30.0f, mw, mh);
        g.setColour (orvo::theme::bg.withAlpha ((juce::uint8) 0xB2));
        g.fillRoundedRectangle (bar, 3.0f);
        g.setColour (orvo::theme::hot.withAlpha ((juce::uint8) 0xD9));
        // Fixed sample levels of 25, 50 and 75 % for the three bands, not measured values.
        g.fillRoundedRectangle (bar.withHeight (mh * 0.25f * (float) (band + 1)), 3.0f);
        g.setColour (orvo::theme::text);
        g.setFont (orvo::theme::font (11.0f, true));
        // The caption sits in a 16 px strip that ends 2 px above the bar, widened by 30 px on both
        // sides because the bar can be narrower than the word.
        g.drawText (juce::StringArray { "Low", "Mid", "High" }[band], bar.translated (0.0f, -18.0f).withHeight (16.0f).expanded (30.0f, 0.0f),
                    juce::Justification::centred, true);
    };

    juce::Image picture;
    // The count of non-finite shapes is what can fail here; the picture is saved to be looked at
    // and is not compared with anything.
    EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 860, 448, &picture), 0);
    orvo::test::writeSnapshot (picture, "CrossoverDisplay");

    auto* low = engine->apvts.getParameter ("dyn_xover1");
    auto* high = engine->apvts.getParameter ("dyn_xover2");
    // Crosses the edges: the low one at 1800 Hz puts the split at 2250 Hz although the high
    // parameter is 700 Hz. The second picture keeps the same overlay and analyzer state.
    low->setValueNotifyingHost (low->convertTo0to1 (1800.0f));
    high->setValueNotifyingHost (high->convertTo0to1 (700.0f));
    EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 860, 448, &picture), 0);
    orvo::test::writeSnapshot (picture, "CrossoverDisplayCrossed");
}
