/*
 * Drives the editor window through module selection, state restores, reopening and timer ticks,
 * and compares what the window shows with what the processor holds. The tests mostly write
 * processor fields directly and then run ticks by hand, since the window picks such changes up on
 * its timer. Two helpers hold the rules for which parts are visible or enabled, and they are run
 * again after a step to show that it disturbed nothing else. A listener counts latency reports, so
 * a test can tell one report from a repeated one or from none.
 */
#include "WindowHarness.h"

#include "../ComponentProbes.h"

#include "Identifiers.h"
#include "ui/BalancePanel.h"
#include "ui/MaximizerPanel.h"

namespace orvo::uitest
{
namespace
{
    // Counts the latency reports that reach the host.
    struct LatencyReports : juce::AudioProcessorListener
    {
        // Counting starts here, so a test creates this object after the setup whose reports it
        // wants to ignore. The processor has to outlive it, because the destructor unregisters
        // through the reference.
        explicit LatencyReports (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~LatencyReports() override { processor.removeListener (this); }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // The same callback also announces other kinds of change, such as a new program; those
            // must not raise the count.
            if (details.latencyChanged)
                ++count;
        }
        juce::AudioProcessor& processor;
        int count = 0;
    };

    // Modules 0 to 11 have a panel and a button each, while panel 12 has no button and must stay
    // hidden whatever is selected. EXPECT rather than ASSERT lets one run name each panel and
    // button that is off.
    void expectOnlyModuleShown (const OrvoMasterEditor& e, int module)
    {
        EXPECT_EQ (e.selectedModule, module);
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ (e.panels[(size_t) i]->isVisible(), i == module) << e.panels[(size_t) i]->getName();
            EXPECT_EQ (e.moduleButtons[(size_t) i].getToggleState(), i == module) << module::names[(size_t) i];
        }
        EXPECT_FALSE (e.panels[12]->isVisible()) << "the tonal-balance panel is never shown";
        // Modules 5 and 6 cannot be moved, the other ten can. The enabled state matters here even
        // though the visibility rules keep both buttons hidden.
        EXPECT_EQ (e.moveUpButton.isEnabled(), module != 5 && module != 6);
        EXPECT_EQ (e.moveDownButton.isEnabled(), module != 5 && module != 6);
    }

    // Holds for any selected module, so it takes no module number. isVisible() reads a component's
    // own flag, which is why this also works while the window is not on the desktop.
    void expectVisibilityRules (const OrvoMasterEditor& e)
    {
        const juce::Component* shown[] = { &e.statusLabel, &e.historyBar, &e.linkLabel, &e.streamingBox, &e.streamingLabel,
                                           &e.masterButton, &e.originalButton, &e.referenceListenButton, &e.levelMatchButton,
                                           &e.referenceButton, &e.referenceStrip, &e.inputLevelMeter, &e.outputLevelMeter,
                                           &e.loudnessPanel, &e.inputKnob, &e.outputKnob };
        const juce::Component* hidden[] = { &e.presetBox, &e.targetBox, &e.listenButton, &e.captureButton, &e.whyButton,
                                            &e.progressBar, &e.moveUpButton, &e.moveDownButton, &e.tonalBalanceButton,
                                            &e.ditherToggle, &e.ditherBitsBox, &e.ditherShapeBox };
        for (auto* c : shown)
            EXPECT_TRUE (c->isVisible()) << c->getName() << " should be shown";
        for (auto* c : hidden)
            EXPECT_FALSE (c->isVisible()) << c->getName() << " should stay hidden";
        for (auto& button : e.moduleButtons)
            EXPECT_TRUE (button.isVisible());
        for (auto& toggle : e.powerToggles)
            EXPECT_FALSE (toggle->isVisible());
        // Hidden controls are laid out all the same.
        EXPECT_FALSE (e.whyButton.getBounds().isEmpty());
        EXPECT_FALSE (e.moveUpButton.getBounds().isEmpty());
    }
} // namespace

using EditorSelection = WindowTest;

TEST_F (EditorSelection, VisibilityRulesAfterConstructionAndAfterATick)
{
    // Has to be set before the window opens, because the first checks run without a tick and
    // expect module 3 already.
    processor.singleModule = 3;
    auto& e = open();
    expectVisibilityRules (e);
    expectOnlyModuleShown (e, 3);
    e.runTimerTicksForTest (1);
    expectVisibilityRules (e);
    expectOnlyModuleShown (e, 3);
    EXPECT_TRUE (e.linkLabel.getText().startsWith ("NORRIK LINK")) << "the first tick writes the link line";
}

TEST_F (EditorSelection, OpensOnTheStoredModuleAndClampsOutOfRangeValues)
{
    // The stored 14 is clamped to 11 and -3 to 0, and the corrected number is written back to the
    // processor. Only a corrected value makes the window report a latency; 5 is in range and must
    // leave the latency alone.
    struct Case { int stored, shown; bool reported; };
    for (auto c : { Case { 14, 11, true }, Case { -3, 0, true }, Case { 5, 5, false } })
    {
        SCOPED_TRACE (c.stored);
        processor.singleModule = c.stored;
        // A marker value: if it is still there after opening, the window reported nothing.
        constexpr int notReported = 12345;
        processor.setLatencySamples (notReported);
        auto& e = open();
        expectOnlyModuleShown (e, c.shown);
        EXPECT_EQ (processor.singleModule.load(), c.shown);
        if (c.reported)
            EXPECT_EQ (processor.getLatencySamples(), processor.moduleLatencySamples (c.shown));
        else
            EXPECT_EQ (processor.getLatencySamples(), notReported);
        // Each case needs a fresh window, since the stored module is read on opening. The
        // reference e must not be used after this.
        close();
    }
}

TEST_F (EditorSelection, ClickingAModuleButtonRunsItAndReportsItsLatency)
{
    processor.prepareToPlay (48000.0, 512);
    processor.singleModule = 0;
    auto& e = open();
    showOnDesktop();
    // Created after the window, so that only reports caused by the clicks are counted.
    LatencyReports reports (processor);

    const auto maximizer = e.moduleButtons[6].getBounds().getCentre();
    clickAt (e, maximizer);
    EXPECT_EQ (processor.singleModule.load(), 6);
    EXPECT_EQ (processor.getLatencySamples(), 293);
    EXPECT_EQ (reports.count, 1);
    expectOnlyModuleShown (e, 6);

    // Selecting the module that already runs reports nothing but re-applies the rest.
    e.panels[2]->setVisible (true);
    clickAt (e, maximizer);
    EXPECT_EQ (reports.count, 1);
    expectOnlyModuleShown (e, 6);

    clickAt (e, e.moduleButtons[2].getBounds().getCentre());
    // Going from 293 samples back to 0 shows that a module without latency is reported too, not
    // skipped.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    expectOnlyModuleShown (e, 2);
    // Ticks also follow the processor's module, so they must not bring back an earlier selection.
    e.runTimerTicksForTest (3);
    expectOnlyModuleShown (e, 2);
    processor.releaseResources();
}

TEST_F (EditorSelection, ARestoreWhileTheWindowIsOpenSelectsTheRestoredModuleOnce)
{
    // A second processor supplies the state. The one under test starts at module 0, so a 6 can
    // only have come from the restore.
    OrvoMasterProcessor saved;
    saved.singleModule = 6;
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    processor.singleModule = 0;
    auto& e = open();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (processor.singleModule.load(), 6);

    // Attached after the restore, which leaves the window's own ticks as the only possible source
    // of a report.
    LatencyReports reports (processor);
    e.runTimerTicksForTest (5);
    expectOnlyModuleShown (e, 6);
    EXPECT_EQ (reports.count, 0) << "the restore reported the latency; the window does not repeat it";
}

TEST_F (EditorSelection, ClosingAndReopeningOnTheSameProcessor)
{
    auto& first = open();
    first.selectModule (8);
    first.runTimerTicksForTest (40);
    close();

    EXPECT_EQ (processor.singleModule.load(), 8);
    auto& second = open();
    // The tick count and the link text belong to the window and start afresh, while the selected
    // module lives in the processor and survives.
    EXPECT_EQ (second.tickCount, 0);
    EXPECT_TRUE (second.linkLabel.getText().isEmpty());
    expectOnlyModuleShown (second, 8);
    showOnDesktop();
    second.runTimerTicksForTest (2);
    EXPECT_FALSE (second.linkLabel.getText().isEmpty());
    close();

    // The processor lives on and opens a window of its own.
    std::unique_ptr<juce::AudioProcessorEditor> fromHost (processor.createEditor());
    ASSERT_NE (dynamic_cast<OrvoMasterEditor*> (fromHost.get()), nullptr);
    // An editor must be gone before its processor is destroyed.
    fromHost.reset();
}

TEST_F (EditorSelection, StatusLineShowsTheEndOfACancelledAssistantOnce)
{
    auto& e = open();
    const auto startText = e.statusLabel.getText();
    e.runTimerTicksForTest (2);
    EXPECT_EQ (e.statusLabel.getText(), startText) << "an idle assistant leaves the line alone";

    // While the assistant is in this state, a tick copies its status text to the line.
    processor.assistantState = 2;
    processor.assistantStatus = "Listening to your track... keep playback running.";
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.statusLabel.getText(), processor.assistantStatus);

    processor.cancelAssistant();
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.statusLabel.getText(), "Assistant cancelled.");

    // Text set by hand acts as a probe: if a later tick copied the assistant's status again, it
    // would be overwritten.
    e.statusLabel.setText ("Reference loaded.", juce::dontSendNotification);
    e.runTimerTicksForTest (3);
    EXPECT_EQ (e.statusLabel.getText(), "Reference loaded.") << "after the one update the line is left alone";

    processor.assistantState = 5;
    processor.assistantStatus = "Done.";
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.statusLabel.getText(), "Done.");
    e.statusLabel.setText ("Something else.", juce::dontSendNotification);
    e.runTimerTicksForTest (2);
    EXPECT_EQ (e.statusLabel.getText(), "Something else.") << "state 5 shows its text only when it begins";
}

TEST_F (EditorSelection, TimerTextsAndFeeds)
{
    auto& e = open();

    // Link line with a key and no scale, and a duplicated name
    processor.link.sharedKey = 1;
    processor.link.sharedScale = -1;
    processor.link.members.resize (3);
    processor.link.members[0].name = "Bass";
    processor.link.members[1].name = "Drums";
    processor.link.members[2].name = "Bass";
    // Streaming preview off, output above -14 LUFS
    processor.outputMeter.integrated = -9.3f;
    // Key 1 prints as C#, scale -1 adds no scale name, and the second "Bass" is dropped. The
    // streaming text is the distance to -14: -9.3 lies 4.7 dB above it.
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.linkLabel.getText(), "NORRIK LINK  C#   -  Bass, Drums");
    EXPECT_EQ (e.streamingLabel.getText(), "Spotify and YouTube would turn this down about 4.7 dB.");

    processor.link.members.clear();
    processor.link.sharedKey = -1;
    processor.outputMeter.integrated = -14.0f;
    // The first tick wrote the texts. These 29 leave them alone and the next one, the 31st since
    // opening, writes them again.
    e.runTimerTicksForTest (29);
    EXPECT_EQ (e.streamingLabel.getText(), "Spotify and YouTube would turn this down about 4.7 dB.") << "texts wait for the 30th tick";
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.linkLabel.getText(), "NORRIK LINK  -  no other Norrik plugins in this session");
    EXPECT_EQ (e.streamingLabel.getText(), "Pick a service to hear how it will play.");

    struct Streaming { float gain; const char* text; };
    processor.streamingService = 2;
    // A gain of -0.05 counts as no change, while 0.1 is already named. The sign becomes "up" or
    // "down", and -2.34 is rounded to 2.3.
    for (auto c : { Streaming { -0.05f, "Apple Music plays it as it is." }, Streaming { 0.1f, "Apple Music turns it up 0.1 dB." },
                    Streaming { -2.34f, "Apple Music turns it down 2.3 dB." } })
    {
        processor.streamingGainDb = c.gain;
        // Any 30 ticks in a row include one refresh of the texts.
        e.runTimerTicksForTest (30);
        EXPECT_EQ (e.streamingLabel.getText(), c.text);
    }

    struct Match { bool on; float gain; const char* text; };
    // A gain of 0.04 would round to zero, so the plain caption stays although the button is lit.
    // With matching off, even 3.0 dB is not shown.
    for (auto c : { Match { true, 2.34f, "Matched +2.3 dB" }, Match { true, -1.0f, "Matched -1.0 dB" },
                    Match { true, 0.04f, "Level Match" }, Match { false, 3.0f, "Level Match" } })
    {
        processor.levelMatch = c.on;
        processor.listenGainDb = c.gain;
        e.runTimerTicksForTest (1);
        EXPECT_EQ (e.levelMatchButton.getButtonText(), c.text);
        EXPECT_EQ (e.levelMatchButton.getToggleState(), c.on);
    }

    processor.listenMode = 1;
    e.runTimerTicksForTest (1);
    EXPECT_FALSE (e.masterButton.getToggleState());
    EXPECT_TRUE (e.originalButton.getToggleState());
    EXPECT_FALSE (e.referenceListenButton.isEnabled()) << "no reference loaded";

    // Meters and the Maximizer's history, fed every tick whichever panel is shown
    e.selectModule (0);
    processor.outputMeter.momentary = -8.0f;
    processor.peakHolds[2] = 0.5f;
    processor.peakHolds[3] = 0.25f;
    processor.maximizer.gainReductionDb = 3.0f;
    auto& max = *e.maximizerPanel;
    // The slot the next tick will fill; the history is a ring of 300, so slot 299 is followed by
    // 0.
    const int before = max.history.getWriteIndex();
    e.runTimerTicksForTest (1);
    EXPECT_FLOAT_EQ (e.loudnessPanel.momentary, -8.0f);
    // The tick resets what it reads, so a peak or gain reduction counts for one tick only.
    EXPECT_FLOAT_EQ (processor.peakHolds[2].load(), 0.0f) << "peaks are taken";
    EXPECT_FLOAT_EQ (processor.maximizer.gainReductionDb.load(), 0.0f);
    const int written = before;
    EXPECT_EQ (max.history.getWriteIndex(), (before + 1) % 300);
    // The louder of the two holds is recorded: 20 * log10 (0.5) is -6.02 dB, where 0.25 would give
    // -12.04.
    EXPECT_NEAR (max.history.getOutputDb()[(size_t) written], -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ (max.history.getGainReductionDb()[(size_t) written], 3.0f);
    EXPECT_FLOAT_EQ (max.history.getCeilingDb(), -1.0f);
    EXPECT_FLOAT_EQ (max.grHold, 3.0f);
    e.runTimerTicksForTest (1);
    // With no new reduction the hold sinks gradually, from 3.0 to 2.7, instead of dropping to 0.
    EXPECT_FLOAT_EQ (max.grHold, 2.7f);
    // The peaks were taken by the previous tick, so this one reads 0 and records the -100 dB floor
    // rather than minus infinity.
    EXPECT_FLOAT_EQ (max.history.getOutputDb()[(size_t) ((written + 1) % 300)], -100.0f) << "silence";

    // Assistant buttons and the tonal-balance target name
    processor.assistantState = 1;
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.captureButton.getButtonText(), "Cancel");
    EXPECT_FALSE (e.listenButton.isEnabled());
    // The cast is unchecked and relies on slot 12 holding the BalancePanel. Its target is kept up
    // to date although the panel is never shown.
    auto& balance = static_cast<BalancePanel&> (*e.panels[12]);
    EXPECT_EQ (balance.display.targetIndex, 0);
    EXPECT_FALSE (balance.display.targetName.contains ("  "));
    EXPECT_FALSE (balance.display.targetName.contains ("LUFS"));
}

TEST_F (EditorSelection, ATickRepaintsTheReferenceStripWhenItsPlayHeadMoved)
{
    auto& e = open();
    processor.referenceLoaded = true;
    processor.referenceName = "Finished Track";
    processor.referenceOverview = std::vector<float> (400, 0.5f);
    processor.referencePosition = 0.0f;
    e.runTimerTicksForTest (1);

    // Counting begins after a tick has taken in the newly loaded reference, so that its first
    // repaint is not included.
    auto repaints = orvo::test::countRepaints (e.referenceStrip);
    processor.referencePosition = 0.5f; // half the track played: half the bars light up
    e.runTimerTicksForTest (1);
    EXPECT_EQ (*repaints, 1);
    e.runTimerTicksForTest (1);
    EXPECT_EQ (*repaints, 1) << "nothing moved since";
    // Takes the repaint counter off the strip again before the window goes away.
    e.referenceStrip.setCachedComponentImage (nullptr);
}
} // namespace orvo::uitest
