/*
 * Exercises the knob, toggle and choice box against the real parameter tree of a plugin processor,
 * then checks their layout without one. The fixture cases share one pattern: set parameters, bind
 * a control by parameter id, act on either side, and read the other side back. Rebinding gets the
 * most attention, since a control moved to another parameter must take its range, text and value
 * without writing to the old or new one. The processor belongs to the fixture, so it outlives the
 * controls that each test body creates as locals.
 */
#include "PluginProcessor.h"
#include "ui/ChoiceBox.h"
#include "ui/Knob.h"
#include "ui/Toggle.h"
#include "ui/theme/Theme.h"

#include "DisplayTestSupport.h"
#include "GestureCounter.h"

#include <gtest/gtest.h>

namespace
{
struct ControlsTest : ::testing::Test
{
    orvo::OrvoMasterProcessor processor;

    // Reads the value in the parameter's own units, such as Hz or dB, not the 0 to 1 form. The
    // result is dereferenced unchecked, so the id must exist.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // The host-facing setter takes a normalised value, so the plain one is converted first.
        // Listeners and bound controls are notified as for any other change.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

// Counts every value written to a parameter.
struct WriteCounter : juce::AudioProcessorParameter::Listener
{
    int writes = 0;
    void parameterValueChanged (int, float) override { ++writes; }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

TEST_F (ControlsTest, KnobRebindTakesTheNewParameterWithoutWritingEither)
{
    setPlain ("eq3_freq", 440.0f);
    setPlain ("eq3_gain", -4.5f);

    // Created after both setup writes, so anything it counts comes from binding.
    WriteCounter counter;
    auto* freq = processor.apvts.getParameter ("eq3_freq");
    auto* gain = processor.apvts.getParameter ("eq3_gain");
    freq->addListener (&counter);
    gain->addListener (&counter);

    orvo::Knob knob ("Band", orvo::theme::accent);
    knob.bind (processor.apvts, "eq3_freq");
    EXPECT_NEAR (knob.slider.getValue(), 440.0, 0.5);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 20000.0);

    knob.bind (processor.apvts, "eq3_gain");
    EXPECT_NEAR (knob.slider.getValue(), -4.5, 1e-3);
    EXPECT_DOUBLE_EQ (knob.slider.getMinimum(), -18.0);
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 18.0);
    EXPECT_TRUE (knob.slider.getTextFromValue (knob.slider.getValue()).contains ("dB"));
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 0.0);   // the gain's default

    // Must come before the deliberate slider change below, which does write to the gain.
    EXPECT_EQ (counter.writes, 0);
    EXPECT_NEAR (plain ("eq3_freq"), 440.0f, 0.5f);
    EXPECT_NEAR (plain ("eq3_gain"), -4.5f, 1e-3f);

    // The old parameter no longer follows the knob; the new one does.
    knob.slider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain ("eq3_gain"), 6.0f, 1e-3f);
    EXPECT_NEAR (plain ("eq3_freq"), 440.0f, 0.5f);

    // The counter is a local while the parameters live on in the fixture, so it has to be
    // unregistered before the test body returns.
    freq->removeListener (&counter);
    gain->removeListener (&counter);
}

TEST_F (ControlsTest, KnobFollowsTheParameterWhenItChangesElsewhere)
{
    orvo::Knob knob ("Input", orvo::theme::accent);
    knob.bind (processor.apvts, "input_gain");
    setPlain ("input_gain", -7.0f);   // on the message thread the attachment follows at once
    EXPECT_NEAR (knob.slider.getValue(), -7.0, 1e-3);
}

TEST_F (ControlsTest, UnknownIdentifiersLeaveControlsUnbound)
{
    orvo::Knob knob ("Nothing", orvo::theme::accent);
    // A valid bind comes first, so the failed one has something to drop: the earlier attachment
    // and the double-click default must both go.
    knob.bind (processor.apvts, "input_gain");
    knob.bind (processor.apvts, "no_such_parameter");
    EXPECT_EQ (knob.attachment, nullptr);
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    const auto before = plain ("input_gain");
    // Moving to the maximum would change input_gain if the old attachment were still connected.
    knob.slider.setValue (knob.slider.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (plain ("input_gain"), before);

    orvo::Toggle toggle ("Nothing", orvo::theme::accent);
    toggle.bind (processor.apvts, "no_such_parameter");
    EXPECT_EQ (toggle.attachment, nullptr);

    orvo::ChoiceBox box ("Nothing");
    box.bind (processor.apvts, "eq1_type");
    box.bind (processor.apvts, "no_such_parameter");
    EXPECT_EQ (box.attachment, nullptr);
    EXPECT_EQ (box.combo.getNumItems(), 0);
}

TEST_F (ControlsTest, ChoiceBoxRebindReplacesItemsAndSelection)
{
    setPlain ("eq2_type", 2.0f);    // High Shelf
    setPlain ("max_mode", 4.0f);    // Smooth

    orvo::ChoiceBox box ("Type");
    box.bind (processor.apvts, "eq2_type");
    ASSERT_EQ (box.combo.getNumItems(), 6);
    EXPECT_EQ (box.combo.getItemText (0), "Bell");
    // Item ids are the choice index plus one, because JUCE reserves id 0 for no selection. Index 2
    // therefore shows as id 3, and index 4 below as id 5.
    EXPECT_EQ (box.combo.getSelectedId(), 3);

    box.bind (processor.apvts, "max_mode");
    ASSERT_EQ (box.combo.getNumItems(), 6);
    EXPECT_EQ (box.combo.getItemId (0), 1);
    EXPECT_EQ (box.combo.getItemText (0), "Clean");
    EXPECT_EQ (box.combo.getSelectedId(), 5);
    EXPECT_EQ (plain ("eq2_type"), 2.0f);
    EXPECT_EQ (plain ("max_mode"), 4.0f);

    // The same offset in the other direction: id 2 stores index 1.
    box.combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (plain ("max_mode"), 1.0f);
    EXPECT_EQ (plain ("eq2_type"), 2.0f);
}

// A drag still held when the knob is re-bound or goes away ends its gesture
// there, and what is left of the drag moves neither parameter.
TEST_F (ControlsTest, AKnobEndsTheGestureOfAHeldDragOnRebindAndDestruction)
{
    auto* dragged = processor.apvts.getParameter ("eq3_gain");
    auto* next = processor.apvts.getParameter ("eq3_q");
    for (const bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "destroyed" : "re-bound");
        // New counters for each pass, so the totals below cover a single drag.
        GestureCounter onDragged (dragged), onNext (next);
        auto knob = std::make_unique<orvo::Knob> ("Gain", orvo::theme::accent);
        knob->setSize (80, 110);
        knob->bind (processor.apvts, "eq3_gain");
        // This reference dangles once the knob is reset, so only the re-bound branch uses it
        // afterwards.
        auto& slider = knob->slider;
        const juce::Point<float> dial (40.0f, 30.0f);
        slider.mouseDown (orvo::test::mouseAt (slider, dial));
        // Drags 30 pixels up. The gain is not reset between passes, so the second drag starts
        // where the first ended and still needs room to move.
        slider.mouseDrag (orvo::test::mouseAt (slider, dial.translated (0.0f, -30.0f), 1, dial));
        ASSERT_EQ (onDragged.begins, 1);
        ASSERT_GT (onDragged.changes, 0);
        const float valueAtTheEnd = dragged->getValue();

        if (destroy)
        {
            knob.reset();
        }
        else
        {
            knob->bind (processor.apvts, "eq3_q");
            // Continues the same drag on a slider that now belongs to eq3_q; neither parameter may
            // pick it up.
            slider.mouseDrag (orvo::test::mouseAt (slider, dial.translated (0.0f, -60.0f), 1, dial));
            slider.mouseUp (orvo::test::mouseAt (slider, dial.translated (0.0f, -60.0f), 1, dial));
        }

        EXPECT_EQ (onDragged.begins, 1);
        EXPECT_EQ (onDragged.ends, 1);
        EXPECT_EQ (onDragged.changesOutsideGesture, 0);
        EXPECT_EQ (dragged->getValue(), valueAtTheEnd);
        // Counts cannot be negative, so a zero sum means all three are zero.
        EXPECT_EQ (onNext.begins + onNext.ends + onNext.changes, 0);
    }
}

TEST_F (ControlsTest, ToggleClickFlipsItsParameter)
{
    orvo::Toggle toggle ("Dither", orvo::theme::accent);
    toggle.bind (processor.apvts, "dither_on");
    // Comparing with the earlier state keeps the test independent of the parameter's default.
    const auto before = plain ("dither_on");
    toggle.button.setToggleState (! toggle.button.getToggleState(), juce::sendNotificationSync);
    EXPECT_NE (plain ("dither_on"), before);
}

TEST (ControlGeometry, CaptionAndBoxSharesFollowTheHeight)
{
    struct Case { int height; juce::Rectangle<int> caption, body; };
    orvo::Knob knob ("Drive", orvo::theme::accent);
    // The caption takes up to 15 pixels and the slider gets the rest: 110 splits into 15 and 95,
    // while a height of 10 goes entirely to the caption.
    for (auto c : { Case { 10, { 0, 0, 60, 10 }, { 0, 10, 60, 0 } },
                    Case { 110, { 0, 0, 60, 15 }, { 0, 15, 60, 95 } } })
    {
        knob.setSize (60, c.height);
        EXPECT_EQ (knob.caption.getBounds(), c.caption) << c.height;
        EXPECT_EQ (knob.slider.getBounds(), c.body) << c.height;
    }

    orvo::ChoiceBox captioned ("Mode");
    captioned.setSize (90, 60);
    EXPECT_EQ (captioned.caption.getBounds(), juce::Rectangle<int> (0, 0, 90, 15));
    // The combo is 26 high and centred below the caption: 60 - 15 leaves 45, and half of the spare
    // 19 rounds down to 9, giving y = 24.
    EXPECT_EQ (captioned.combo.getBounds(), juce::Rectangle<int> (0, 24, 90, 26));
    captioned.setSize (90, 15);
    EXPECT_EQ (captioned.combo.getHeight(), 0);

    // An empty caption reserves no space, so the combo is centred in the full height: (28 - 26) /
    // 2 = 1.
    orvo::ChoiceBox bare ("");
    bare.setSize (120, 28);
    EXPECT_EQ (bare.combo.getBounds(), juce::Rectangle<int> (0, 1, 120, 26));
}
