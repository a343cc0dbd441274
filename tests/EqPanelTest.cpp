/*
 * Runs an EqPanel on a real engine and checks that its controls, display and readouts follow the
 * engine's parameters and published data. The fixture gives the bands distinct settings, and
 * expectBoundTo compares the controls with one band, so a test can select a band by any route and
 * then call it. Band buttons and node presses both end in the display's onBandSelected callback,
 * which rebinds the controls. Dynamic gains and scope rings reach the panel through refresh(), so
 * tests store the data first and refresh afterwards.
 */
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"

#include "Identifiers.h"
#include "ui/EqPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

using orvo::EqPanel;

namespace
{
// Counts every value change and gesture any parameter reports to the host.
struct WriteCounter : juce::AudioProcessorParameter::Listener
{
    int writes = 0, gestures = 0;
    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }
};

struct EqPanelTest : ::testing::Test
{
    EngineUnderTest engine;
    // Must stay declared after engine: it is then built on a finished engine and destroyed before
    // it.
    EqPanel panel { *engine };

    EqPanelTest()
    {
        // Every band gets values of its own, so a control shows which band it follows.
        for (int b = 0; b < 8; ++b)
        {
            engine.set (orvo::id::eq (b, "freq"), 100.0f * (float) (b + 1));
            engine.set (orvo::id::eq (b, "gain"), -8.0f + 2.0f * (float) b);
            engine.set (orvo::id::eq (b, "q"), 0.5f + (float) b);
            engine.set (orvo::id::eq (b, "thresh"), -60.0f + 5.0f * (float) b);
            engine.set (orvo::id::eq (b, "range"), -6.0f + (float) b);
            // Types and channels repeat (bands 0 and 6 both get type 0), so these cannot tell the
            // bands apart alone; the knob values above can.
            engine.set (orvo::id::eq (b, "type"), (float) (b % 6));
            engine.set (orvo::id::eq (b, "chan"), (float) (b % 3));
            engine.set (orvo::id::eq (b, "on"), (float) (b % 2));
            // The opposite of "on" in each band: band 1 is on and static, band 4 off and dynamic.
            // Two toggles bound to each other's parameter would therefore fail.
            engine.set (orvo::id::eq (b, "dyn"), (float) ((b + 1) % 2));
        }
        panel.setSize (860, 688);
    }

    // Gives the value in real units (Hz, dB, index), not the host's 0 to 1. The key must match a
    // parameter exactly, since an unknown id gives a null pointer here.
    float plain (int b, const char* key) { return engine->apvts.getRawParameterValue (orvo::id::eq (b, key))->load(); }

    void expectBoundTo (int b)
    {
        SCOPED_TRACE ("band " + std::to_string (b));
        EXPECT_EQ (panel.band, b);
        EXPECT_EQ (panel.display.selectedBand, b);
        const std::pair<orvo::Knob*, const char*> knobs[] = {
            { &panel.freqKnob, "freq" }, { &panel.gainKnob, "gain" }, { &panel.qKnob, "q" },
            { &panel.thresholdKnob, "thresh" }, { &panel.rangeKnob, "range" }
        };
        for (auto [knob, key] : knobs)
        {
            // Range and value are both checked, because a knob that kept the previous band's range
            // could clip or snap the new value.
            const auto& range = engine->apvts.getParameter (orvo::id::eq (b, key))->getNormalisableRange();
            EXPECT_DOUBLE_EQ (knob->slider.getMinimum(), range.start) << key;
            EXPECT_DOUBLE_EQ (knob->slider.getMaximum(), range.end) << key;
            EXPECT_NEAR (knob->slider.getValue(), plain (b, key), 1e-3) << key;
            EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::bandColours[(size_t) b]);
        }
        // The parameter holds a zero-based choice index, so it is compared with the item index and
        // not with the combo's item id, which cannot be 0.
        EXPECT_EQ (panel.typeBox.combo.getSelectedItemIndex(), (int) plain (b, "type"));
        EXPECT_EQ (panel.bandChannelBox.combo.getSelectedItemIndex(), (int) plain (b, "chan"));
        EXPECT_EQ (panel.bandOnToggle.button.getToggleState(), plain (b, "on") > 0.5f);
        EXPECT_EQ (panel.dynamicToggle.button.getToggleState(), plain (b, "dyn") > 0.5f);
        for (auto* toggle : { &panel.bandOnToggle, &panel.dynamicToggle })
            EXPECT_EQ (toggle->button.findColour (juce::ToggleButton::tickColourId), orvo::theme::bandColours[(size_t) b]);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (panel.bandButtons[(size_t) i].getToggleState(), i == b) << "button " << i;
    }
};
} // namespace

TEST_F (EqPanelTest, StartsOnTheSecondBandWithEveryControlShown)
{
    expectBoundTo (1);
    EXPECT_EQ (panel.channelBox, nullptr);
    EXPECT_EQ (panel.typeBox.combo.getNumItems(), orvo::eqTypeNames.size());
    EXPECT_EQ (panel.bandChannelBox.combo.getNumItems(), orvo::eqChannelNames.size());
    for (int i = 0; i < 8; ++i)
    {
        const auto& button = panel.bandButtons[(size_t) i];
        EXPECT_EQ (button.getButtonText(), juce::String (i + 1));
        // A button that toggled itself would go dark when the selected band is clicked again; the
        // lit state has to come from the selection.
        EXPECT_FALSE (button.getClickingTogglesState());
        // Alpha 0x73 is 115 of 255, about 45 % opacity.
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId),
                   orvo::theme::bandColours[(size_t) i].withAlpha ((juce::uint8) 0x73));
    }
    for (auto* child : panel.getChildren())
        EXPECT_TRUE (child->isVisible());
    EXPECT_TRUE (panel.dynamicToggle.button.getTooltip().startsWith ("Dynamic: the band's gain moves by up to Range"));
}

TEST_F (EqPanelTest, SelectingABandRebindsTheControlsWithoutWritingAParameter)
{
    WriteCounter counter;
    for (auto* p : engine->getParameters())
        p->addListener (&counter);
    int selections = 0;
    const auto select = panel.display.onBandSelected;
    // Wraps the panel's own handler rather than replacing it; without the forwarded call the
    // controls would not rebind.
    panel.display.onBandSelected = [&] (int b) { ++selections; select (b); };

    panel.bandButtons[4].onClick();
    expectBoundTo (4);
    panel.bandButtons[4].onClick(); // the selected band's own button does nothing
    EXPECT_EQ (selections, 1);

    // A press on band 7's node in the display selects it the same way.
    const auto node = panel.display.nodeCentre (6);
    // Press and release at the same point, so the node is selected without being dragged, which
    // would write frequency or gain.
    panel.display.mouseDown (orvo::test::mouseAt (panel.display, node));
    panel.display.mouseUp (orvo::test::mouseAt (panel.display, node));
    expectBoundTo (6);
    EXPECT_EQ (selections, 2);

    panel.bandButtons[0].onClick();
    expectBoundTo (0);
    // Rebinding gives the sliders new ranges and values. If that notified the parameters, merely
    // looking at a band could change its sound.
    EXPECT_EQ (counter.writes, 0);
    // The counter is a local and the engine outlives it, so it must be detached before the test
    // ends. The edits below write on purpose.
    for (auto* p : engine->getParameters())
        p->removeListener (&counter);

    // The controls now drive band 1 only, and follow it.
    const float bandTwoFreq = plain (1, "freq");
    // The synchronous notification makes the parameter change before the next line reads it.
    panel.freqKnob.slider.setValue (3000.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain (0, "freq"), 3000.0f, 1.0f);
    EXPECT_EQ (plain (1, "freq"), bandTwoFreq);
    engine.set (orvo::id::eq (0, "gain"), 4.5f);
    EXPECT_NEAR (panel.gainKnob.slider.getValue(), 4.5, 1e-3);
    // Band index 1 was shown at the start, so a binding left over from construction would move the
    // knob to -12 here.
    engine.set (orvo::id::eq (1, "gain"), -12.0f);
    EXPECT_NEAR (panel.gainKnob.slider.getValue(), 4.5, 1e-3);
}

TEST_F (EqPanelTest, DynamicMovementIsHeldByMagnitudeAndFades)
{
    struct Step { float published, held; };
    // A larger movement either way replaces the hold with its sign; anything
    // smaller lets the hold shrink by 15 % per tick.
    const Step steps[] = { { 2.0f, 2.0f }, { 0.0f, 1.7f }, { -1.0f, 1.445f }, { -3.0f, -3.0f },
                           { 2.9f, -2.55f }, { 2.6f, 2.6f }, { 0.0f, 2.21f } };
    // The comparison uses the hold before it shrinks: 2.9 loses to a held -3.0, which becomes -3.0
    // * 0.85 = -2.55, although 2.9 is larger than 2.55. The next 2.6 beats 2.55 and replaces it,
    // sign included.
    for (auto s : steps)
    {
        engine->eqDynamicGainDb[3].store (s.published);
        engine->eqDynamicGainDb[7].store (-s.published);
        panel.refresh();
        EXPECT_NEAR (panel.dynHold[3], s.held, 1e-5f) << s.published;
        EXPECT_NEAR (panel.dynHold[7], -s.held, 1e-5f) << "bands that are not shown are held too";
        // Refreshing takes the published gain and leaves 0, so one movement is not counted again
        // on the next tick.
        EXPECT_EQ (engine->eqDynamicGainDb[3].load(), 0.0f);
    }
    // Nothing is published any more, so the hold only decays: 2.21 * 0.85^20 is about 0.086.
    for (int i = 0; i < 20; ++i)
        panel.refresh();
    EXPECT_NEAR (panel.dynHold[3], 2.21f * std::pow (0.85f, 20.0f), 1e-5f);
    EXPECT_EQ (panel.dynHold[0], 0.0f);
}

TEST (EqPanelReadout, TextAndColourOfTheDynamicState)
{
    const auto band = orvo::theme::bandColours[2];
    // The casts truncate: a channel of 200 gives 200 / 1.3 = 153.8, stored as 153. Alpha is kept.
    const juce::Colour darkened ((juce::uint8) (band.getRed() / 1.3f), (juce::uint8) (band.getGreen() / 1.3f),
                                 (juce::uint8) (band.getBlue() / 1.3f), band.getAlpha());
    struct Case { bool on; float held; const char* text; juce::Colour colour; };
    // A hold of 0.1 stays dim while -0.11 takes the band's colour, though both print as 0.1: the
    // limit applies to the unrounded magnitude. When the band is not dynamic the hold is ignored,
    // even at 4 dB.
    const Case cases[] = {
        { false, 4.0f, "static", orvo::theme::textDim },
        { true, 0.0f, "moving 0.0 dB", orvo::theme::textDim },
        { true, 0.1f, "moving +0.1 dB", orvo::theme::textDim },
        { true, 2.44f, "moving +2.4 dB", darkened },
        { true, -3.0f, "moving -3.0 dB", darkened },
        { true, -0.11f, "moving -0.1 dB", darkened },
    };
    for (const auto& c : cases)
    {
        const auto readout = EqPanel::dynamicReadout (c.on, c.held, band);
        EXPECT_EQ (readout.text, c.text);
        EXPECT_EQ (readout.colour, c.colour) << c.text;
    }
}

TEST_F (EqPanelTest, LayoutOfTheStrip)
{
    // Strip (0, 488, 860, 200) less 14 / 10 px: (14, 498, 832, 180).
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    EXPECT_EQ (panel.bandButtons[0].getBounds(), juce::Rectangle<int> (87, 498, 38, 30));
    // Seven steps of 44 px from the first button, 87 + 308 = 395: each is 38 px wide with a 6 px
    // gap.
    EXPECT_EQ (panel.bandButtons[7].getBounds(), juce::Rectangle<int> (395, 498, 38, 30));
    EXPECT_EQ (panel.bandOnToggle.getBounds(), juce::Rectangle<int> (34, 542, 140, 30));
    EXPECT_EQ (panel.typeBox.getBounds(), juce::Rectangle<int> (24, 580, 160, 44));
    EXPECT_EQ (panel.bandChannelBox.getBounds(), juce::Rectangle<int> (24, 628, 160, 44));
    EXPECT_EQ (panel.freqKnob.getBounds(), juce::Rectangle<int> (208, 542, 96, 136));
    EXPECT_EQ (panel.qKnob.getBounds(), juce::Rectangle<int> (416, 542, 96, 136));
    // Takes what is left of the strip: 530 + 316 = 846, its right edge, and 542 + 136 = 678, its
    // bottom.
    EXPECT_EQ (panel.dynArea, juce::Rectangle<int> (530, 542, 316, 136));
    EXPECT_EQ (panel.dynamicToggle.getBounds(), juce::Rectangle<int> (538, 542, 110, 28));
    EXPECT_EQ (panel.thresholdKnob.getBounds(), juce::Rectangle<int> (540, 574, 92, 104));
    EXPECT_EQ (panel.rangeKnob.getBounds(), juce::Rectangle<int> (636, 574, 92, 104));

    // A narrow panel runs out of room from the right: the last band button and
    // the dynamic controls shrink to nothing, never below.
    panel.setSize (400, 688);
    // The strip now ends at x = 386. The seventh 44 px cell starts at 348 and keeps 38 px, less 3
    // px on either side, which gives 32; the eighth cell has no room.
    EXPECT_EQ (panel.bandButtons[6].getWidth(), 32);
    EXPECT_EQ (panel.bandButtons[7].getWidth(), 0);
    EXPECT_EQ (panel.dynArea.getWidth(), 0);
    for (auto* child : panel.getChildren())
        EXPECT_GE (child->getWidth(), 0);

    // Never given a size, so no layout has run and its areas are still empty.
    EqPanel fresh (*engine);
    EXPECT_TRUE (fresh.dynArea.isEmpty());
    fresh.refresh(); // before any layout only the display is repainted
}

TEST (EqPanelPicture, TechnoLoopWithADynamicBand)
{
    EngineUnderTest engine;
    EqPanel panel (*engine);
    engine.set ("eq4_gain", 3.0f);
    // Parameter ids count bands from 1, the panel's arrays from 0: "eq3" is bandButtons[2] and
    // dynHold[2].
    engine.set ("eq3_dyn", 1.0f);
    engine.set ("eq3_thresh", -50.0f);
    engine.set ("eq3_range", -6.0f);
    panel.bandButtons[2].onClick();

    const auto image = orvo::test::panelPicture (engine, panel, 0, "EqPanel", [&] { panel.refresh(); });
    // The range of -6 dB makes the movement a cut, so the hold is negative.
    EXPECT_LT (panel.dynHold[2], -0.1f);
    EXPECT_EQ (orvo::test::paintCountingNonFinite (panel.display, 860, 448), 0);
    EXPECT_EQ (image.getWidth(), 860);
}

TEST (EqPanelSpectra, TheGreyTraceShowsTheInputRingAndTheOtherTheOutputRing)
{
    // A 100 Hz tone goes in, a 5 kHz tone comes out: each analyser shows its own tone.
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);
    EqPanel panel (*engine);
    panel.setSize (860, 688);
    const auto tone = [] (double hz) {
        std::vector<float> samples ((size_t) orvo::ScopeBuffer::size);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / 48000.0);
        return samples;
    };
    const auto low = tone (100.0), high = tone (5000.0);
    // Writing the rings directly bypasses the audio processing, so input and output can carry
    // unrelated tones and a swapped pair would show.
    engine->inputScope.write (low.data(), low.data(), (int) low.size());
    engine->outputScope.write (high.data(), high.data(), (int) high.size());
    for (int tick = 0; tick < 30; ++tick)
        panel.refresh();

    // Bins of 48000 / 4096 Hz: 100 Hz falls in bin 8 or 9, 5 kHz in bin 426 or 427.
    const auto levelNear = [] (const orvo::SpectrumAnalyzer& analyzer, int bin) {
        const auto& levels = analyzer.getLevels();
        // 100 Hz lies at 8.53 bins and 5 kHz at 426.67, between two bins each, so the louder
        // neighbour counts. The caller passes the lower bin, and bin + 1 must exist.
        return juce::jmax (levels[(size_t) bin], levels[(size_t) bin + 1]);
    };
    const auto& input = panel.display.inputAnalyzer;
    const auto& output = panel.display.outputAnalyzer;
    // Both tones have amplitude 0.5, and each check compares two bins of the same analyser, so the
    // 30 dB margin does not depend on the absolute scale of the levels.
    EXPECT_GT (levelNear (input, 8), levelNear (input, 426) + 30.0f);
    EXPECT_GT (levelNear (output, 426), levelNear (output, 8) + 30.0f);
}
