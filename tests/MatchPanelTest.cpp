/*
 * Drives the match panel's buttons, knobs and display on top of an engine and compares what the
 * panel shows with the engine's state. Learning is a phase in assistantState: a button press
 * starts it, audio played through the engine together with timer ticks carries it to state 5, and
 * the learned band levels then count as valid. Texts and repaints are checked after a refresh,
 * which brings the panel up to the engine. Once both sides are learned, the resulting correction
 * is read from the equaliser's staged gains.
 */
#include "ComponentProbes.h"
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"
#include "TechnoLoop.h"

#include "ui/MatchPanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <functional>

using orvo::MatchPanel;

namespace
{
struct MatchPanelTest : ::testing::Test
{
    // The engine is declared before the panel because the panel is built on it; members are
    // destroyed in reverse order, so the panel goes first.
    EngineUnderTest engine;
    MatchPanel panel { *engine };

    MatchPanelTest()
    {
        engine->singleModule.store (7);
        engine.prepare (48000.0, 512);
        panel.setSize (860, 688);
    }

    // Presses a button the way its click does.
    static void press (juce::TextButton& button) { button.onClick(); }

    void expectButtons (const char* reference, bool referenceEnabled, const char* track, bool trackEnabled)
    {
        // Refreshing first makes the texts follow the engine's present state. Clear is expected to
        // be enabled in every situation checked through here.
        panel.refresh();
        EXPECT_EQ (panel.learnReferenceButton.getButtonText(), reference);
        EXPECT_EQ (panel.learnReferenceButton.isEnabled(), referenceEnabled);
        EXPECT_EQ (panel.learnTrackButton.getButtonText(), track);
        EXPECT_EQ (panel.learnTrackButton.isEnabled(), trackEnabled);
        EXPECT_TRUE (panel.clearButton.isEnabled());
    }

    // Plays audio while the assistant's timer ticks every 33 ms of it, as long
    // as a phase runs; false when the audio ran out first.
    bool listenUntilDone (const juce::AudioBuffer<float>& audio)
    {
        // The timer callback is called by hand, so a phase advances with the audio played and not
        // with the clock. States 0 and 5 mean that no phase runs and get no ticks.
        playThrough (*engine, audio, [&] {
            if (engine->assistantState != 0 && engine->assistantState != 5)
                engine->timerCallback();
        });
        return engine->assistantState == 5;
    }

    std::array<float, 15> stagedGains()
    {
        std::array<float, 15> gains {};
        const juce::SpinLock::ScopedLockType lock (engine->matchEq.stagingLock);
        std::copy (std::begin (engine->matchEq.stagedGains), std::end (engine->matchEq.stagedGains), gains.begin());
        return gains;
    }
};

// The loop through a gentle one-pole low-pass: a darker track than the reference.
juce::AudioBuffer<float> darkerLoop (int numSamples)
{
    auto audio = technoLoop (48000.0, numSamples);
    // The coefficient is exp(-2 pi x 1500 / 48000), about 0.82: an output sample is 0.18 of the
    // input plus 0.82 of the output before it. The two weights add up to 1, so the lows keep their
    // level while the top end falls.
    const float a = std::exp (-2.0f * juce::MathConstants<float>::pi * 1500.0f / 48000.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        // The filter memory starts at 0 for each channel, so the end of the left one does not leak
        // into the start of the right one.
        float y = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, y = (1.0f - a) * audio.getSample (ch, i) + a * y);
    }
    return audio;
}
} // namespace

TEST_F (MatchPanelTest, ButtonsStartAndCancelThePhases)
{
    expectButtons ("Learn Reference", true, "Learn My Track", true);

    press (panel.learnReferenceButton);
    EXPECT_EQ (engine->assistantState, 1);
    EXPECT_TRUE (engine->isTimerRunning());
    EXPECT_EQ (engine->assistantStatus, "Capturing reference... play the loudest part of a finished track.");
    expectButtons ("Cancel", true, "Learn My Track", false);

    // The button that started a phase also cancels it, while the other one stays disabled until
    // the phase is over.
    press (panel.learnReferenceButton);
    EXPECT_EQ (engine->assistantState, 0);
    EXPECT_FALSE (engine->isTimerRunning());
    EXPECT_EQ (engine->assistantStatus, "Assistant cancelled.");
    expectButtons ("Learn Reference", true, "Learn My Track", true);

    press (panel.learnTrackButton);
    EXPECT_EQ (engine->assistantState, 4);
    EXPECT_EQ (engine->assistantStatus, "Learning your track... keep its loudest part playing.");
    expectButtons ("Learn Reference", false, "Cancel", true);

    press (panel.learnTrackButton);
    EXPECT_EQ (engine->assistantState, 0);
    EXPECT_FALSE (engine->isTimerRunning());
    EXPECT_EQ (engine->assistantStatus, "Assistant cancelled.");
    EXPECT_FALSE (engine->refBandLevelsValid || engine->srcBandLevelsValid);

    // The assistant's own listening phases leave neither button to press.
    for (int state : { 2, 3 })
    {
        // The state is written directly, without starting a phase, because only its effect on the
        // buttons is checked.
        engine->assistantState = state;
        expectButtons ("Learn Reference", false, "Learn My Track", false);
    }
}

TEST_F (MatchPanelTest, LearningBothByListeningThenClearing)
{
    press (panel.learnReferenceButton);
    ASSERT_TRUE (listenUntilDone (technoLoop (48000.0, 48000 * 8)));
    EXPECT_TRUE (engine->refBandLevelsValid);
    expectButtons ("Learn Reference Again", true, "Learn My Track", true);

    // Done counts as idle: the other button starts its own phase.
    press (panel.learnTrackButton);
    EXPECT_EQ (engine->assistantState, 4);
    ASSERT_TRUE (listenUntilDone (darkerLoop (48000 * 7)));
    EXPECT_TRUE (engine->srcBandLevelsValid);
    expectButtons ("Learn Reference Again", true, "Learn My Track Again", true);

    // The darker track gets its top end lifted.
    auto gains = stagedGains();
    // Index 13 is the last but one of the 15 bands, far above the 1500 Hz corner of the low-pass,
    // so a clear boost is due there.
    EXPECT_GT (gains[13], 1.0f);

    // Learning the reference again keeps the old one until the new one is done.
    press (panel.learnReferenceButton);
    EXPECT_TRUE (engine->refBandLevelsValid);
    expectButtons ("Cancel", true, "Learn My Track Again", false);
    press (panel.learnReferenceButton);

    press (panel.clearButton);
    EXPECT_FALSE (engine->refBandLevelsValid || engine->srcBandLevelsValid);
    // Clearing has to stage zeros as well as drop the valid flags; otherwise the equaliser would
    // go on applying a correction whose sources are forgotten.
    for (float g : stagedGains())
        EXPECT_EQ (g, 0.0f);
    expectButtons ("Learn Reference", true, "Learn My Track", true);
}

TEST_F (MatchPanelTest, DisplayRepaintsOnlyWhenWhatItDrawsChanges)
{
    auto display = orvo::test::countRepaints (panel.display);
    // This refresh settles the display before the counter is zeroed, so a first repaint is not
    // mistaken for one caused by the audio.
    panel.refresh();
    *display = 0;
    playThrough (*engine, technoLoop (48000.0, 48000), [&] { panel.refresh(); });
    EXPECT_EQ (*display, 0) << "the audio alone changes nothing on it";

    // The entries run in order on one engine and their effects stay, so each builds on those
    // before it: levels are altered once their valid flag is set, and the refit comes when both
    // sides are present.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "a reference learned", [&] { engine->refBandLevelsValid = true; } },
        { "the reference's levels", [&] { engine->refBandLevels[4] = 3.0f; } },
        { "a track learned", [&] { engine->srcBandLevelsValid = true; } },
        { "the track's levels", [&] { engine->srcBandLevels[20] = -2.0f; } },
        { "the correction refitted", [&] { engine->updateMatchCurve(); } },
        { "the amount", [&] { engine.set ("match_amount", 30.0f); } },
        { "the module switched on", [&] { engine.set ("match_on", 1.0f); } },
        { "the sample rate", [&] { engine.prepare (96000.0, 512); } },
    };
    for (const auto& [what, change] : changes)
    {
        *display = 0;
        change();
        panel.refresh();
        // The second refresh finds nothing new, so the count has to stay at 1. A panel that forgot
        // to remember what it last drew would reach 2.
        panel.refresh();
        EXPECT_EQ (*display, 1) << what;
    }
}

TEST_F (MatchPanelTest, KnobsAreBoundAndLaidOut)
{
    ASSERT_NE (panel.channelBox, nullptr);
    EXPECT_EQ (panel.channelBox->combo.getNumItems(), 3);
    EXPECT_NEAR (panel.amountKnob.slider.getValue(), 70.0, 1e-3);
    EXPECT_NEAR (panel.smoothingKnob.slider.getValue(), 50.0, 1e-3);
    // The synchronous notification updates the parameter within this call, so the next line can
    // read it at once. The set call further down checks the opposite direction.
    panel.amountKnob.slider.setValue (55.0, juce::sendNotificationSync);
    EXPECT_NEAR (engine->apvts.getRawParameterValue ("match_amount")->load(), 55.0f, 1e-3f);
    engine.set ("match_smooth", 80.0f);
    EXPECT_NEAR (panel.smoothingKnob.slider.getValue(), 80.0, 1e-3);
    for (auto* knob : { &panel.amountKnob, &panel.smoothingKnob })
        EXPECT_EQ (knob->slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[7]);
    EXPECT_TRUE (panel.smoothingKnob.slider.getTooltip().startsWith ("Low: follow every bump"));
    EXPECT_EQ (panel.clearButton.getTooltip(), "Forget what was learned.");

    // Strip (0, 488, 860, 200) less 14 / 10 px and the 18 px label row: (14, 516, 832, 162).
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    // Across, the column starts 4 px inside the area and ends at 200; the knobs follow at 222 and
    // 352 and the text fills 472 to 846, the right edge. Both knobs are centred on row 597, the
    // middle of the area: 520 + 154 / 2 and 534 + 126 / 2.
    EXPECT_EQ (panel.learnReferenceButton.getBounds(), juce::Rectangle<int> (18, 522, 182, 30));
    EXPECT_EQ (panel.learnTrackButton.getBounds(), juce::Rectangle<int> (18, 560, 182, 30));
    EXPECT_EQ (panel.clearButton.getBounds(), juce::Rectangle<int> (18, 598, 80, 26));
    EXPECT_EQ (panel.amountKnob.getBounds(), juce::Rectangle<int> (222, 520, 122, 154));
    EXPECT_EQ (panel.smoothingKnob.getBounds(), juce::Rectangle<int> (352, 534, 102, 126));
    EXPECT_EQ (panel.textArea, juce::Rectangle<int> (472, 516, 374, 162));

    // 232 px: the margins, the button column and its gap take everything.
    panel.setSize (232, 688);
    EXPECT_EQ (panel.learnReferenceButton.getWidth(), 182);
    EXPECT_EQ (panel.amountKnob.getWidth(), 0);
    EXPECT_EQ (panel.smoothingKnob.getWidth(), 0);
    EXPECT_EQ (panel.textArea.getWidth(), 0);
}

TEST_F (MatchPanelTest, PictureOfAReferenceAndADarkerTrackLearnedByListening)
{
    press (panel.learnReferenceButton);
    ASSERT_TRUE (listenUntilDone (technoLoop (48000.0, 48000 * 8)));
    press (panel.learnTrackButton);
    ASSERT_TRUE (listenUntilDone (darkerLoop (48000 * 7)));
    engine.set ("match_on", 1.0f);
    engine.set ("match_amount", 60.0f);

    // The callback refreshes the panel while the picture is made, so that its buttons and curves
    // show both learned sides.
    orvo::test::panelPicture (engine, panel, 7, "MatchPanel", [&] { panel.refresh(); });
    EXPECT_EQ (panel.learnTrackButton.getButtonText(), "Learn My Track Again");
}
