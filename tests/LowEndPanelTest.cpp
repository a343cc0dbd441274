/*
 * Tests LowEndPanel as a whole on a real processor: parameters set through the engine have to show
 * up in the controls, and refresh() has to carry the output ring and the punch activity into the
 * display's analysis. Layout is checked against worked-out pixel bounds, and the last test plays a
 * loop while refreshing the panel. No timer is awaited here; the tests or their helper callback
 * call refresh() themselves.
 */
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"

#include "ui/LowEndPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using orvo::LowEndPanel;

namespace
{
struct LowEndPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    LowEndPanel panel { *engine };

    LowEndPanelTest() { panel.setSize (860, 688); }

    // Fills a capture ring with a steady sine, the same on both channels.
    static void fillRing (orvo::ScopeBuffer& ring, double hz, double rate)
    {
        // Writes all 16384 slots directly. At 70 Hz and 44.1 kHz they hold 26.006 periods, so the
        // wave runs on almost seamlessly where the ring wraps.
        for (int i = 0; i < 16384; ++i)
            ring.left[i] = ring.right[i] = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
    }
};
} // namespace

TEST_F (LowEndPanelTest, KnobsFollowTheirParameters)
{
    // The box is held by pointer, so the test ends here rather than dereference null.
    ASSERT_NE (panel.channelBox, nullptr);
    engine.set ("le_chan", 1.0f);
    EXPECT_EQ (panel.channelBox->combo.getText(), "Mid");

    struct Case { orvo::Knob* knob; const char* id; double min, max, value; };
    const Case cases[] = { { &panel.crossoverKnob, "le_freq", 60.0, 250.0, 90.0 },
                           { &panel.punchKnob, "le_punch", -100.0, 100.0, 35.0 },
                           { &panel.sustainKnob, "le_sustain", -100.0, 100.0, -40.0 },
                           { &panel.subKnob, "le_sub", -6.0, 6.0, 2.5 },
                           { &panel.harmonicsKnob, "le_harm", 0.0, 100.0, 20.0 } };
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (c.knob->slider.getMinimum(), c.min) << c.id;
        EXPECT_DOUBLE_EQ (c.knob->slider.getMaximum(), c.max) << c.id;
        // The value is set on the parameter, not the slider, so the slider can show it only
        // through its attachment.
        engine.set (c.id, (float) c.value);
        EXPECT_NEAR (c.knob->slider.getValue(), c.value, 0.01) << c.id;
        EXPECT_EQ (c.knob->slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[1]);
        EXPECT_TRUE (c.knob->slider.getTooltip().isEmpty());
    }
    EXPECT_EQ (panel.subKnob.caption.getText(), "Sub 50 Hz");
}

TEST_F (LowEndPanelTest, RefreshAnalysesTheOutputRingAtTheProcessorsRate)
{
    engine.prepare (44100.0, 512);
    fillRing (engine->outputScope, 70.0, 44100.0);
    // A different tone in the input ring makes it visible if the wrong ring is analysed.
    fillRing (engine->inputScope, 40.0, 44100.0);

    struct Step { float published, held; };
    // The punch activity: the larger of the new value and 0.85 of the held one.
    const Step steps[] = { { 4.0f, 4.0f }, { 0.0f, 3.4f }, { 3.0f, 3.0f }, { 0.0f, 2.55f } };
    for (auto s : steps)
    {
        engine->lowEnd.activityDb.store (s.published);
        panel.refresh();
        EXPECT_NEAR (panel.display.analysis.punchActivity, s.held, 1e-5f);
        // refresh() takes the published activity and leaves zero behind, so one hit is not counted
        // twice.
        EXPECT_EQ (engine->lowEnd.activityDb.load(), 0.0f);
    }
    EXPECT_FLOAT_EQ (panel.display.analysis.binHz, 44100.0f / 16384.0f);
    EXPECT_NEAR (panel.display.analysis.kickHz, 70.0f, 1.5f); // the output's tone, not the input's
    EXPECT_TRUE (panel.display.analysis.hasSignal);
}

TEST_F (LowEndPanelTest, FiveKnobColumnsLeftOfTheGuide)
{
    // Strip (0, 488, 860, 200): inner width 832, step (832 - 260 - 32) / 5 = 108.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    // Columns are 108 + 8 = 116 apart, the four gaps making up the 32 in the step formula, and
    // each knob is 4 px narrower than its step.
    EXPECT_EQ (panel.crossoverKnob.getBounds(), juce::Rectangle<int> (16, 526, 104, 142));
    EXPECT_EQ (panel.harmonicsKnob.getBounds(), juce::Rectangle<int> (16 + 4 * 116, 526, 104, 142));

    // Narrower than the guide and the gaps: the step turns negative, the sizes stop at zero.
    panel.setSize (300, 688);
    // The inner width is now 272, so the step is (272 - 260 - 32) / 5 = -4 and the columns are 4
    // apart: 16 + 4 = 20. The width of -4 - 4 is held at zero.
    EXPECT_EQ (panel.punchKnob.getBounds(), juce::Rectangle<int> (20, 526, 0, 142));
    EXPECT_EQ (orvo::test::paintCountingNonFinite (panel, 300, 688), 0);
    EXPECT_EQ (orvo::test::paintCountingNonFinite (panel, 0, 0), 0);
}

TEST (LowEndPanelPicture, TechnoLoopThroughTheLowEndModule)
{
    EngineUnderTest engine;
    LowEndPanel panel (*engine);
    engine.set ("le_punch", 60.0f);
    engine.set ("le_sub", 2.0f);

    // The callback refreshes the panel during playback, so the analysis is filled by the time the
    // checks below read it.
    orvo::test::panelPicture (engine, panel, 1, "LowEndPanel", [&] { panel.refresh(); });
    EXPECT_NEAR (panel.display.analysis.kickHz, 52.0f, 2.0f);
    EXPECT_GT (panel.display.analysis.punchActivity, 0.0f);
}
