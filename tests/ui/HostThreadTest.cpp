// The window while the host works on its own threads: restores, program
// changes, preparations and audio blocks that run at the same time as the
// window's timer and paints. Run under ThreadSanitizer (scripts/sanitize.sh
// thread) these show any unguarded read; the checks below hold in any build.
#include "WindowHarness.h"

#include "ui/BalancePanel.h"
#include "ui/MatchPanel.h"

#include <atomic>
#include <thread>

namespace orvo::uitest
{
namespace
{
    MatchPanel& matchPanel (OrvoMasterEditor& e) { return static_cast<MatchPanel&> (*e.panels[7]); }
    TonalBalanceDisplay& balanceDisplay (OrvoMasterEditor& e) { return static_cast<BalancePanel&> (*e.panels[12]).display; }

    // A saved state with a captured reference and both sets of band levels
    // learned, or one with nothing learned, each naming its own program.
    juce::MemoryBlock savedState (bool learned, int program)
    {
        OrvoMasterProcessor source;
        source.currentProgram = program;
        source.singleModule = 7; // the window follows a restored module
        source.referenceCaptured = learned;
        source.refBandLevelsValid = source.srcBandLevelsValid = learned;
        for (int i = 0; i < 30; ++i)
        {
            source.refBandLevels[i] = -20.0f - 0.5f * (float) i;
            source.srcBandLevels[i] = -30.0f + 0.25f * (float) i;
        }
        for (int i = 0; i < 10; ++i)
            source.capturedCurve[i] = (float) i - 4.5f;
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }

    // Runs `hostWork` on a thread of its own while the message thread runs
    // `windowWork` over and over, until the host is done.
    void whileTheHostWorks (const std::function<void()>& hostWork, const std::function<void()>& windowWork)
    {
        std::atomic<bool> done { false };
        std::thread host ([&] {
            hostWork();
            done = true;
        });
        do
            windowWork();
        while (! done);
        host.join();
    }
} // namespace

using HostThread = WindowTest;

TEST_F (HostThread, RestoresAndProgramChangesWhileTheWindowShowsWhatWasLearned)
{
    const auto learned = savedState (true, 3), unlearned = savedState (false, 5);
    auto& e = open();
    e.selectModule (7);
    auto& balance = balanceDisplay (e);

    whileTheHostWorks (
        [&] {
            for (int i = 0; i < 40; ++i)
            {
                const auto& state = i % 2 == 0 ? unlearned : learned;
                processor.setStateInformation (state.getData(), (int) state.getSize());
                processor.setCurrentProgram (i % 7);
            }
            processor.setStateInformation (learned.getData(), (int) learned.getSize());
        },
        [&] {
            e.runTimerTicksForTest (1);
            snapshot (matchPanel (e).display);
            balance.targetIndex = 10; // each tick sets it from the target box
            balance.targetCurve();
        });

    pumpMessages (50);
    e.runTimerTicksForTest (1);
    balance.targetIndex = 10;
    EXPECT_EQ (matchPanel (e).learnReferenceButton.getButtonText(), "Learn Reference Again");
    EXPECT_EQ (matchPanel (e).learnTrackButton.getButtonText(), "Learn My Track Again");
    EXPECT_EQ (e.presetBox.getSelectedId(), 3 + 1);
    EXPECT_EQ (balance.targetCurve()[0], -4.5f);
}

// While a restore on a host thread holds the state, the window goes on with
// what it copied last, and takes the new state at the tick after.
TEST_F (HostThread, TheWindowNeverWaitsForARestoreInProgress)
{
    auto& e = open();
    e.selectModule (7);
    e.runTimerTicksForTest (1);
    ASSERT_EQ (matchPanel (e).learnReferenceButton.getButtonText(), "Learn Reference");

    juce::WaitableEvent holding, windowDone;
    std::atomic<bool> releasedBeforeTheWindowWasDone { false };
    std::thread host ([&] {
        const juce::ScopedLock lock (processor.savedStateLock);
        processor.refBandLevelsValid = true; // a restore halfway through
        holding.signal();
        releasedBeforeTheWindowWasDone = ! windowDone.wait (5000);
    });
    ASSERT_TRUE (holding.wait (5000));
    e.runTimerTicksForTest (2);
    snapshot (matchPanel (e).display);
    const auto textWhileHeld = matchPanel (e).learnReferenceButton.getButtonText();
    windowDone.signal();
    host.join();

    EXPECT_FALSE (releasedBeforeTheWindowWasDone) << "the window waited for the host's lock";
    EXPECT_EQ (textWhileHeld, "Learn Reference") << "the window read the state while the host wrote it";
    e.runTimerTicksForTest (1);
    EXPECT_EQ (matchPanel (e).learnReferenceButton.getButtonText(), "Learn Reference Again");
}

// The host prepares for a new rate while the user picks the Resonance
// module, which delays by its transform size plus a quarter of it: 2560
// samples up to 50 kHz, 5120 above. However the two interleave, the host ends
// with the latency of the module picked at the rate prepared.
TEST_F (HostThread, PreparationDuringAModuleSelectionLeavesTheLatencyOfBoth)
{
    processor.prepareToPlay (48000.0, 512);
    auto& e = open();
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE (round);
        const double rate = round % 2 == 0 ? 96000.0 : 48000.0;
        e.selectModule (0); // the equalizer's curve reads the rate
        std::atomic<bool> started { false };
        bool selected = false;
        whileTheHostWorks (
            [&] {
                started = true;
                processor.prepareToPlay (rate, 512);
            },
            [&] {
                e.runTimerTicksForTest (1);
                snapshot (*e.panels[0]);
                if (started && ! selected)
                {
                    e.selectModule (8);
                    selected = true;
                }
            });
        if (! selected)
            e.selectModule (8);
        const int expected = rate > 50000.0 ? 5120 : 2560;
        EXPECT_EQ (processor.getLatencySamples(), expected);
        EXPECT_EQ (processor.reportedLatency.load(), expected);
    }
}

// The audio thread fills the capture rings while the window's spectrum,
// low-end and vectorscope panels read them.
TEST_F (HostThread, AudioBlocksWhileTheWindowReadsTheCaptureRings)
{
    processor.prepareToPlay (48000.0, 512);
    auto& e = open();
    const auto writtenBefore = processor.outputScope.totalWritten.load();
    for (int module : { 0, 1, 4 })
    {
        e.selectModule (module);
        whileTheHostWorks (
            [&] {
                juce::AudioBuffer<float> block (2, 512);
                juce::MidiBuffer midi;
                juce::Random random (module);
                for (int n = 0; n < 200; ++n)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 512; ++i)
                            block.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);
                    processor.processBlock (block, midi);
                }
            },
            [&] { e.runTimerTicksForTest (1); });
    }
    EXPECT_EQ (processor.outputScope.totalWritten.load() - writtenBefore, 3u * 200u * 512u);
}
} // namespace orvo::uitest
