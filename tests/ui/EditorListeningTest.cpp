/*
 * Works the editor and the processor as a pair: clicks, drags and menu keys must change the
 * processor's state, and the row, labels and alerts must follow that state. The listening buttons
 * and text labels are refreshed by the editor's timer, so tests call runTimerTicksForTest between
 * a change and a check. Background loads finish through the message loop, so tests pump messages
 * until the loader names no file and only then read results. The processor belongs to the fixture
 * and survives close(), which is how a test reopens a window on the same state. The helpers ahead
 * of the tests make the audio files, noise and saved sessions, and reach the alert and menu
 * windows that lie outside the editor.
 */
#include "WindowHarness.h"

#include "Identifiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <random>
#include <thread>

// The listening row, the reference track's button, menu, chooser and alerts,
// the reference strip, the streaming preview and the readout's reset, driven
// through the window as a user drives it. Reference files are written by the
// tests with JUCE's writers; the real file dialog is never opened.
namespace orvo::uitest
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Owns a uniquely named folder, so that test runs side by side never share files. It is
    // deleted with its contents when the test body ends, at which point the fixture's processor
    // still exists; nothing that runs later may count on the files.
    struct TempFolder
    {
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvo-window-reference-" + juce::Uuid().toString());
        TempFolder() { dir.createDirectory(); }
        ~TempFolder() { dir.deleteRecursively(); }
    };

    // A 997 Hz tone of this amplitude in both channels: 20 log10 (amplitude) LUFS.
    juce::File writeTone (const juce::File& file, double rate, double seconds, float amplitude)
    {
        // The extension picks the format: .flac gives FLAC and anything else gives WAV.
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = file.createOutputStream();
        // The writer takes over the stream only if it is created. That is why it gets a raw
        // pointer and the unique_ptr lets go after the null check: releasing earlier would leak
        // the stream on failure, and not releasing would delete it twice on success.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        EXPECT_NE (writer, nullptr) << file.getFullPathName();
        if (writer == nullptr)
            return file;
        stream.release();

        // Two seconds at 44100 Hz make 88200 frames. An amplitude of 0 still writes a valid file,
        // which is what the silent cases use.
        const int frames = (int) (seconds * rate);
        juce::AudioBuffer<float> audio (2, frames);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, amplitude * (float) std::sin (2.0 * pi * 997.0 * i / rate));
        audio.copyFrom (1, 0, audio, 0, 0, frames);
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
        // The writer is destroyed on return, which completes the file and closes its stream, so
        // the caller can load it straight away.
        return file;
    }

    // The loader names an empty File when it is idle.
    bool isLoading (OrvoMasterProcessor& p) { return p.referenceLoader.fileBeingLoaded() != juce::File(); }

    // Pumps messages rather than sleeping, because a load's end is delivered through the message
    // loop. The 1000 rounds are a limit, not a fixed wait. A failed ASSERT here leaves only this
    // helper; the calling test carries on with its next line.
    void waitForLoad (OrvoMasterProcessor& p)
    {
        for (int i = 0; i < 1000 && isLoading (p); ++i)
            pumpMessages (10);
        ASSERT_FALSE (isLoading (p)) << "the load did not end";
    }

    // Alert windows are top-level windows of their own, named by their title.
    juce::AlertWindow* findAlert (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->getName() == title)
                    return alert;
        return nullptr;
    }

    // Presses an alert's button as a click would, and lets it close.
    void pressAlertButton (juce::AlertWindow& alert, const juce::String& text)
    {
        // triggerClick only posts the click, so the button's handler runs in the pump below, after
        // this loop is done with the children. The alert may be gone once this returns: look it up
        // again with findAlert instead of using the old reference. A text that matches no button
        // presses nothing and reports nothing.
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                button->triggerClick();
        pumpMessages (50);
    }

    // A popup menu is a top-level window named "menu".
    juce::Component* findMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
                return c;
        return nullptr;
    }

    // The item is a count of Down presses from a freshly opened menu, so 2 sends Down, Down,
    // Return and takes the second entry that can be highlighted. Reordering the menu's entries
    // changes what the tests choose. The pump at the end gives the menu's answer time to arrive.
    void chooseMenuItem (int item)
    {
        auto* menu = findMenu();
        ASSERT_NE (menu, nullptr) << "no menu is open";
        for (int i = 0; i < item; ++i)
            pressKey (*menu, juce::KeyPress (juce::KeyPress::downKey));
        pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages (100);
    }

    // Mouse input through the window's peer: a press, moves with the button
    // down, and a release where the last move ended.
    void dragThrough (juce::Component& window, std::initializer_list<juce::Point<int>> points)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        using Source = juce::MouseInputSource;
        auto time = juce::Time::currentTimeMillis();
        // Points are given in the window's coordinates and converted to those of the peer's own
        // component. Each event gets a time one millisecond after the last, so their order is
        // clear however fast they are sent.
        auto send = [&] (juce::Point<int> p, juce::ModifierKeys mods) {
            peer->handleMouseEvent (Source::InputSourceType::mouse, peer->getComponent().getLocalPoint (&window, p).toFloat(),
                                    mods, Source::defaultPressure, Source::defaultOrientation, ++time);
        };
        // A move with no button down brings the pointer to the first point. The first event with
        // the left button is then a press and the later ones are drags. With a single point the
        // press and the release fall on the same spot, which makes a click. The list must not be
        // empty.
        send (*points.begin(), {});
        for (auto p : points)
            send (p, juce::ModifierKeys::leftButtonModifier);
        send (*(points.end() - 1), {});
    }

    // Stereo noise at about -20 dBFS RMS, through the processor in host-sized blocks.
    void playNoise (OrvoMasterProcessor& p, double seconds, double rate = 48000.0)
    {
        // The fixed seed gives each call the same sequence, so levels repeat from run to run. A
        // standard deviation of 0.1 is the -20 dBFS. The two channels draw separate values and are
        // not correlated.
        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, 512);
        // Whole blocks only, so the length is rounded up: 0.02 s at 48 kHz is 960 samples, played
        // as two blocks of 512. The caller must have prepared the processor for this rate and
        // block size first.
        for (int done = 0; done < (int) (seconds * rate); done += 512)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    block.setSample (ch, i, noise (rng));
            p.processBlock (block, midi);
        }
    }

    // The status line of a window with nothing to report. Tests compare against it to show that a
    // message was withdrawn or never written.
    const juce::String startText = "One module of Norrik Mastering on its own. Pick it on the left.";

    // A saved session that names its own reference track and holds its own
    // learned Match EQ reference: -50 dB in every band.
    juce::MemoryBlock sessionNaming (const juce::File& track)
    {
        // Starting from a new processor's saved state keeps the other attributes valid, so a
        // restore differs from the defaults only in the two set below. An empty File gives a
        // session that names no track.
        OrvoMasterProcessor fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        juce::StringArray levels;
        for (int band = 0; band < 30; ++band)
            levels.add ("-50.00");
        xml->setAttribute ("matchReference", levels.joinIntoString (","));
        xml->setAttribute ("referenceFile", track.getFullPathName());
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        return block;
    }

    void restore (OrvoMasterProcessor& p, const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
    }
} // namespace

using EditorListening = WindowTest;

TEST_F (EditorListening, ListeningButtonsWriteTheRequestsAndTheRowFollowsTheProcessor)
{
    TempFolder folder;
    auto& e = open();
    showOnDesktop();
    e.runTimerTicksForTest (1);
    EXPECT_TRUE (e.masterButton.getToggleState());
    EXPECT_FALSE (e.referenceListenButton.isEnabled()) << "no reference loaded";
    EXPECT_TRUE (e.originalButton.getTooltip().endsWith (" For listening only: an export always contains the master."));

    // The click writes the request to the processor at once, while the lit button is the timer's
    // work. Checking before and after the tick tells the two apart.
    clickAt (e, e.originalButton.getBounds().getCentre());
    EXPECT_EQ (processor.listenMode.load(), 1);
    EXPECT_FALSE (e.originalButton.getToggleState()) << "the button is lit by the timer, not by the click";
    e.runTimerTicksForTest (1);
    EXPECT_TRUE (e.originalButton.getToggleState());
    EXPECT_FALSE (e.masterButton.getToggleState());

    clickAt (e, e.referenceListenButton.getBounds().getCentre());
    EXPECT_EQ (processor.listenMode.load(), 1) << "Reference cannot be chosen before a track is loaded";

    // Changed elsewhere (a reopened window, a removal): the row follows.
    processor.listenMode = 0;
    e.runTimerTicksForTest (1);
    EXPECT_TRUE (e.masterButton.getToggleState());
    EXPECT_FALSE (e.originalButton.getToggleState());

    ASSERT_EQ (processor.loadReferenceFile (writeTone (folder.dir.getChildFile ("ref.wav"), 44100.0, 2.0, 0.25f)), "");
    e.runTimerTicksForTest (1);
    EXPECT_TRUE (e.referenceListenButton.isEnabled());
    clickAt (e, e.referenceListenButton.getBounds().getCentre());
    EXPECT_EQ (processor.listenMode.load(), 2);
    e.runTimerTicksForTest (1);
    EXPECT_TRUE (e.referenceListenButton.getToggleState());

    // Unlike the three listening buttons, this one shows its new state without waiting for a tick.
    clickAt (e, e.levelMatchButton.getBounds().getCentre());
    EXPECT_TRUE (processor.levelMatch.load());
    EXPECT_TRUE (e.levelMatchButton.getToggleState());
    clickAt (e, e.levelMatchButton.getBounds().getCentre());
    EXPECT_FALSE (processor.levelMatch.load());

    processor.removeReference();
    e.runTimerTicksForTest (1);
    EXPECT_FALSE (e.referenceListenButton.isEnabled());
    EXPECT_TRUE (e.masterButton.getToggleState()) << "removing the reference returns to the master";

    // A reopened window shows what the processor still has.
    processor.listenMode = 1;
    processor.levelMatch = true;
    // The reference e belongs to the window closed here; only reopened may be used from now on.
    close();
    auto& reopened = open();
    reopened.runTimerTicksForTest (1);
    EXPECT_TRUE (reopened.originalButton.getToggleState());
    EXPECT_TRUE (reopened.levelMatchButton.getToggleState());
}

// The matching gain comes from the processor's own meters of the input and the output.
TEST_F (EditorListening, LevelMatchShowsTheGainTheMetersGive)
{
    processor.prepareToPlay (48000.0, 512);
    auto* output = processor.apvts.getParameter (id::outputGain);
    // Parameters are set in their normalised 0 to 1 range, so the 6 dB has to be converted first.
    output->setValueNotifyingHost (output->convertTo0to1 (6.0f));
    auto& e = open();
    showOnDesktop();
    clickAt (e, e.levelMatchButton.getBounds().getCentre());
    ASSERT_TRUE (processor.levelMatch.load());

    playNoise (processor, 4.0);
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.levelMatchButton.getButtonText(), "Matched -6.0 dB") << "the master plays 6 dB louder than the original";

    clickAt (e, e.originalButton.getBounds().getCentre());
    // Audio comes before the tick, so that the tick reads a gain from blocks played in the new
    // mode. 0.1 s is 4800 samples, rounded up to ten blocks.
    playNoise (processor, 0.1);
    e.runTimerTicksForTest (1);
    EXPECT_EQ (e.levelMatchButton.getButtonText(), "Level Match") << "the original is never turned";
}

TEST_F (EditorListening, ChosenFilesLoadInTheBackgroundAndReportTheirResult)
{
    TempFolder folder;
    auto& e = open();
    showOnDesktop();

    // A cancelled file dialog is represented by an empty File.
    e.referenceFileChosen (juce::File());
    EXPECT_FALSE (isLoading (processor)) << "a cancelled dialog changes nothing";
    EXPECT_EQ (e.statusLabel.getText(), startText);

    struct Loaded { const char* name; double rate; };
    for (auto c : { Loaded { "Finished Track.wav", 44100.0 }, Loaded { "Other Track.flac", 48000.0 } })
    {
        e.referenceFileChosen (writeTone (folder.dir.getChildFile (c.name), c.rate, 3.0, 0.25f));
        // Checked before any messages are pumped: the loading line must appear within the call
        // itself.
        EXPECT_TRUE (e.statusLabel.getText().startsWith ("Loading the reference track ")) << c.name;
        waitForLoad (processor);
        // The names here are not full paths, which the ordinary File constructor does not accept;
        // this call builds a File just to strip the extension.
        const auto name = juce::File::createFileWithoutCheckingPath (c.name).getFileNameWithoutExtension();
        // The tone's amplitude of 0.25 is 20 log10 (0.25) = -12.04, shown as -12.0. Both files
        // carry the same tone, so the figure must not depend on sample rate or format.
        EXPECT_EQ (e.statusLabel.getText(), "Reference loaded: " + name
                                                 + " (-12.0 LUFS). Press Reference to hear it; it is also the Match EQ's reference now.");
        EXPECT_EQ (processor.referenceName, name);
        EXPECT_EQ (processor.referenceOverview.size(), 400u);
    }
    EXPECT_EQ (findAlert ("Reference track"), nullptr) << "a load that works shows no alert";

    // A length of 0 marks the case whose file holds plain text in place of audio. The other two
    // are well-formed WAV files refused for their content.
    struct Refused { const char* name; double seconds; float amplitude; const char* message; };
    for (auto c : { Refused { "silent.wav", 3.0, 0.0f, "That file is silent." },
                    Refused { "short.wav", 0.5, 0.25f, "That file is shorter than a second." },
                    Refused { "notes.wav", 0.0, 0.0f,
                              "That file could not be read. WAV, AIFF and FLAC always work; MP3 and M4A work on Mac and Windows." } })
    {
        auto file = folder.dir.getChildFile (c.name);
        if (c.seconds > 0.0)
            writeTone (file, 44100.0, c.seconds, c.amplitude);
        else
            file.replaceWithText ("not audio");
        // On the first pass this is the line that reported Other Track. Choosing a file overwrites
        // it with the loading line, so finding it again afterwards shows that a failed load puts
        // the old text back.
        const auto before = e.statusLabel.getText();
        e.referenceFileChosen (file);
        waitForLoad (processor);
        pumpMessages (50);

        auto* alert = findAlert ("Reference track");
        ASSERT_NE (alert, nullptr) << c.name;
        EXPECT_EQ (alert->getDescription(), juce::String ("Reference track. ") + c.message) << "title and message";
        EXPECT_EQ (e.statusLabel.getText(), before) << "the status line is left as it was";
        EXPECT_EQ (processor.referenceName, "Other Track") << "the reference loaded before stays";
        pressAlertButton (*alert, "OK");
        // Each case must close its own alert: they share one title, and the next lookup could
        // otherwise find this one.
        EXPECT_EQ (findAlert ("Reference track"), nullptr) << "OK closes the alert";
    }
}

TEST_F (EditorListening, ASecondLoadReplacesTheRunningOne)
{
    TempFolder folder;
    const auto longFile = writeTone (folder.dir.getChildFile ("long.wav"), 44100.0, 90.0, 0.25f);
    const auto shortFile = writeTone (folder.dir.getChildFile ("short one.wav"), 44100.0, 2.0, 0.25f);
    auto& e = open();
    int results = 0;
    // The listener list is given the address of this std::function, so the same object has to stay
    // alive until it is removed at the end of the test.
    std::function<void (const ReferenceLoadResult&)> countResults = [&results] (const ReferenceLoadResult&) { ++results; };
    processor.referenceLoadListeners.add (&countResults);

    e.referenceFileChosen (longFile);
    // Guards the premise of the test: if the 90 seconds were read before this line, the second
    // choice would replace nothing and the count below would prove little.
    ASSERT_EQ (processor.referenceLoader.fileBeingLoaded(), longFile) << "the long file is still loading";
    e.referenceFileChosen (shortFile);
    waitForLoad (processor);
    pumpMessages (1500); // longer than the long file would take

    EXPECT_EQ (results, 1) << "only the load that counts reports";
    EXPECT_EQ (processor.referenceName, "short one");
    EXPECT_TRUE (e.statusLabel.getText().startsWith ("Reference loaded: short one ("));
    processor.referenceLoadListeners.remove (&countResults);
}

TEST_F (EditorListening, ClosingTheWindowOrThePluginDuringALoadLosesNothing)
{
    TempFolder folder;
    const auto file = writeTone (folder.dir.getChildFile ("track.wav"), 44100.0, 120.0, 0.25f);

    // The window closes: the load goes on and the processor gets the track.
    open().referenceFileChosen (file);
    // Closed without pumping in between, so the window is gone before a result could reach it
    // through the message loop.
    close();
    waitForLoad (processor);
    EXPECT_TRUE (processor.referenceLoaded.load());
    EXPECT_EQ (processor.referenceName, "track");

    // A window opened during a load shows it and reports its end.
    processor.removeReference();
    open().referenceFileChosen (file);
    close();
    auto& reopened = open();
    // The file is called track, hence the word twice. The new window has to take the name from the
    // processor, as it never saw the file being chosen.
    EXPECT_EQ (reopened.statusLabel.getText(), "Loading the reference track track...");
    waitForLoad (processor);
    EXPECT_TRUE (reopened.statusLabel.getText().startsWith ("Reference loaded: track ("));

    // The plug-in closes during a load: the worker is stopped before the processor goes.
    auto other = std::make_unique<OrvoMasterProcessor>();
    other->loadReferenceFileInBackground (file);
    other.reset();
    // Gives anything the worker may have posted a chance to run now that its processor is gone; a
    // message still pointing at it would show up here.
    pumpMessages (300);
}

// The host restores a session while the user's track loads, on the message
// thread or on a host thread: the session keeps its track, its learned levels
// and the path the next save writes, and the older load ends without a result.
TEST_F (EditorListening, ARestoreDuringALoadWinsOverIt)
{
    TempFolder folder;
    const auto longFile = writeTone (folder.dir.getChildFile ("long.wav"), 44100.0, 120.0, 0.25f);
    const auto sessionTrack = writeTone (folder.dir.getChildFile ("session track.wav"), 44100.0, 2.0, 0.1f);
    const auto session = sessionNaming (sessionTrack);
    auto& e = open();
    showOnDesktop();

    for (const bool onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "restored on a host thread" : "restored on the message thread");
        // Clears what the pass before left behind, so the second pass cannot succeed on the first
        // one's reference.
        processor.removeReference();
        e.referenceFileChosen (longFile);
        ASSERT_TRUE (isLoading (processor));
        if (onHostThread)
            std::thread ([&] { restore (processor, session); }).join();
        else
            restore (processor, session);
        waitForLoad (processor);
        pumpMessages (300);

        EXPECT_EQ (processor.referenceName, "session track");
        // Exact comparison works because -50 has an exact float value and the session writes it as
        // -50.00. Analysing the track, a single tone, would not put the same level in all 30
        // bands.
        EXPECT_EQ (std::count (std::begin (processor.refBandLevels), std::end (processor.refBandLevels), -50.0f), 30)
            << "the session's levels, not the file's analysis";
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (xml->getStringAttribute ("referenceFile"), sessionTrack.getFullPathName()) << "what the next save writes";
        EXPECT_EQ (e.statusLabel.getText(), startText) << "the loading line ends";
        EXPECT_EQ (findAlert ("Reference track"), nullptr);
    }
}

// A load that ends while no window is open is reported when one opens, once.
TEST_F (EditorListening, ALoadThatEndsWhileTheWindowIsClosedReportsWhenItOpens)
{
    TempFolder folder;
    const auto silent = writeTone (folder.dir.getChildFile ("silence.wav"), 44100.0, 120.0, 0.0f);
    const auto track = writeTone (folder.dir.getChildFile ("track.wav"), 44100.0, 120.0, 0.25f);

    open().referenceFileChosen (silent);
    close();
    waitForLoad (processor);
    pumpMessages (50);
    EXPECT_EQ (findAlert ("Reference track"), nullptr) << "no window, no alert";
    auto& reopened = open();
    // The tick lets the new window pick up the waiting result, and the pump after it lets the
    // alert open.
    reopened.runTimerTicksForTest (1);
    pumpMessages (50);
    auto* alert = findAlert ("Reference track");
    ASSERT_NE (alert, nullptr) << "the failure is reported when the window opens";
    EXPECT_EQ (alert->getDescription(), "Reference track. That file is silent.");
    pressAlertButton (*alert, "OK");
    EXPECT_EQ (reopened.statusLabel.getText(), startText);

    reopened.referenceFileChosen (track);
    close();
    waitForLoad (processor);
    auto& again = open();
    again.runTimerTicksForTest (1);
    EXPECT_TRUE (again.statusLabel.getText().startsWith ("Reference loaded: track (")) << "so is a track that loaded";

    close();
    // The window before this one has already reported the track, so this one must open as if no
    // load had happened, although the reference is still there.
    auto& third = open();
    third.runTimerTicksForTest (1);
    pumpMessages (50);
    EXPECT_EQ (third.statusLabel.getText(), startText) << "a result is reported once";
    EXPECT_EQ (findAlert ("Reference track"), nullptr);
}

// A message written while a track loads is newer than the line from before the
// load: a load that ends without a track leaves it.
TEST_F (EditorListening, TheEndOfALoadLeavesANewerMessage)
{
    TempFolder folder;
    const auto silent = writeTone (folder.dir.getChildFile ("silence.wav"), 44100.0, 120.0, 0.0f);
    // This session names no track, so restoring it drops the running load without putting another
    // reference in its place.
    const auto session = sessionNaming (juce::File());
    auto& e = open();
    showOnDesktop();

    // The two targets differ because a combo box notifies only when its selection changes; with
    // the same one twice, the second pass would write no new line.
    struct Ending { const char* name; bool restored; int target; };
    for (auto c : { Ending { "it fails", false, 2 }, Ending { "a restore drops it", true, 3 } })
    {
        SCOPED_TRACE (c.name);
        e.referenceFileChosen (silent);
        // Has to come after the load has started, so that this text replaces the loading line and
        // is the newer of the two.
        e.targetBox.setSelectedId (c.target, juce::sendNotificationSync); // the target box writes its profile's line
        const auto newer = e.statusLabel.getText();
        ASSERT_FALSE (newer.startsWith ("Loading")) << "the target box wrote the status line";
        if (c.restored)
            restore (processor, session);
        waitForLoad (processor);
        pumpMessages (50);

        EXPECT_EQ (e.statusLabel.getText(), newer);
        auto* alert = findAlert ("Reference track");
        EXPECT_EQ (alert != nullptr, ! c.restored) << "a failure is still reported, a dropped load is not";
        if (alert != nullptr)
            pressAlertButton (*alert, "OK");
    }
}

TEST_F (EditorListening, TheReferenceMenuRemovesAndNeverCallsAClosedWindow)
{
    TempFolder folder;
    const auto file = writeTone (folder.dir.getChildFile ("ref.wav"), 44100.0, 2.0, 0.25f);
    ASSERT_EQ (processor.loadReferenceFile (file), "");
    // Set before the window opens, so that removing the track also has to move the listener off
    // it.
    processor.listenMode = 2;
    auto& e = open();
    showOnDesktop();

    clickAt (e, e.referenceButton.getBounds().getCentre());
    pumpMessages (100);
    ASSERT_NE (findMenu(), nullptr) << "with a reference loaded the button opens its menu";
    pressKey (*findMenu(), juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (100);
    EXPECT_EQ (findMenu(), nullptr);
    EXPECT_TRUE (processor.referenceLoaded.load()) << "a dismissed menu changes nothing";

    clickAt (e, e.referenceButton.getBounds().getCentre());
    pumpMessages (100);
    chooseMenuItem (2);
    EXPECT_FALSE (processor.referenceLoaded.load());
    EXPECT_EQ (processor.listenMode.load(), 0) << "listening to the reference switches to the master";
    EXPECT_EQ (processor.referenceCaptured, true) << "the captured reference stays";
    EXPECT_EQ (e.statusLabel.getText(), startText) << "the status line is not changed";
    e.runTimerTicksForTest (1);
    EXPECT_FALSE (e.referenceListenButton.isEnabled());

    // Removing while another track loads drops that load too.
    ASSERT_EQ (processor.loadReferenceFile (file), "");
    // Long enough that its load is still running when Remove is chosen.
    e.referenceFileChosen (writeTone (folder.dir.getChildFile ("long.wav"), 44100.0, 300.0, 0.25f));
    clickAt (e, e.referenceButton.getBounds().getCentre());
    pumpMessages (100);
    chooseMenuItem (2);
    // Checked without waiting: Remove itself must drop the load, not leave it to run out.
    EXPECT_FALSE (isLoading (processor));
    EXPECT_EQ (e.statusLabel.getText(), startText) << "the loading message goes";
    // Time for a late result to arrive, should the dropped load still deliver one.
    pumpMessages (1000);
    EXPECT_FALSE (processor.referenceLoaded.load()) << "the dropped load brings no reference back";

    // The host closes the window while the menu is open; the menu's answer
    // then reaches no window.
    ASSERT_EQ (processor.loadReferenceFile (file), "");
    clickAt (e, e.referenceButton.getBounds().getCentre());
    pumpMessages (100);
    ASSERT_NE (findMenu(), nullptr);
    close();
    // The menu may close along with its window or outlive it, and both are accepted. If it is
    // still open, its Remove entry is chosen on purpose, to show that the answer changes nothing.
    if (findMenu() != nullptr)
        chooseMenuItem (2);
    // Menus are windows of their own, so one left open would still be found by findMenu in a later
    // test.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    EXPECT_TRUE (processor.referenceLoaded.load()) << "the closed window's menu removed nothing";
}

TEST_F (EditorListening, TheStripSeeksOnClickAndDrag)
{
    TempFolder folder;
    auto& e = open();
    showOnDesktop();
    const auto strip = e.referenceStrip.getBounds();
    // Takes the pending seek and puts -1 back, the value for no request. Each check thus sees only
    // the seek made since the last one.
    auto seekTaken = [this] { return processor.referenceSeek.exchange (-1.0f); };

    dragThrough (e, { strip.getCentre() });
    EXPECT_FLOAT_EQ (seekTaken(), -1.0f) << "no reference: nothing happens";

    ASSERT_EQ (processor.loadReferenceFile (writeTone (folder.dir.getChildFile ("ref.wav"), 44100.0, 2.0, 0.25f)), "");
    const int y = strip.getCentreY();
    struct Seek { int x; float fraction; };
    const int w = strip.getWidth();
    // The track spans the strip less 3 pixels at either end, so the fraction is (x - 3) / (w - 6),
    // limited to 0 to 1. At x = w - 1 that is just over 1 and becomes 1; at x = 0 it is negative
    // and becomes 0. The middle case divides integers and hits 0.5 exactly only while w is even.
    for (auto c : { Seek { 3, 0.0f }, Seek { w - 3, 1.0f }, Seek { w - 1, 1.0f }, Seek { 3 + (w - 6) / 2, 0.5f },
                    Seek { 0, 0.0f } })
    {
        dragThrough (e, { { strip.getX() + c.x, y } });
        EXPECT_NEAR (seekTaken(), c.fraction, 1e-6f) << "click at " << c.x;
    }

    // A drag keeps seeking while it runs, also beyond either end of the strip.
    dragThrough (e, { strip.getCentre(), { strip.getX() - 60, y } });
    EXPECT_FLOAT_EQ (seekTaken(), 0.0f);
    dragThrough (e, { strip.getCentre(), { strip.getRight() + 60, y } });
    EXPECT_FLOAT_EQ (seekTaken(), 1.0f);
}

TEST_F (EditorListening, TheStreamingBoxChoosesEachServiceAndReportsIt)
{
    auto& e = open();
    ASSERT_EQ (e.streamingBox.getNumItems(), 7);
    EXPECT_EQ (e.streamingBox.getSelectedId(), 1);
    EXPECT_EQ (e.streamingBox.getItemText (0), "Streaming preview: off");

    const char* names[] = { "Spotify", "Apple Music", "YouTube", "Tidal", "Amazon Music", "Deezer" };
    // Three numberings run side by side, and entry 0 is the off setting. For YouTube r is 2, its
    // item index is 3, its id is 4 and the processor's service number is 3.
    for (int r = 0; r < 6; ++r)
    {
        EXPECT_EQ (e.streamingBox.getItemText (r + 1), juce::String ("Hear on ") + names[r]);
        e.streamingBox.setSelectedId (r + 2, juce::sendNotificationSync);
        EXPECT_EQ (processor.streamingService.load(), r + 1);
        // No audio runs in this test, so the gain is written by hand. The label turns the sign
        // into up or down and shows the size to one decimal: -2.04 reads as down 2.0.
        processor.streamingGainDb = -2.04f;
        e.runTimerTicksForTest (30);
        EXPECT_EQ (e.streamingLabel.getText(), juce::String (names[r]) + " turns it down 2.0 dB.");
    }
    processor.streamingGainDb = 1.26f;
    e.runTimerTicksForTest (30);
    EXPECT_EQ (e.streamingLabel.getText(), "Deezer turns it up 1.3 dB.");

    // A reopened window shows the running preview and leaves it running.
    close();
    auto& reopened = open();
    EXPECT_EQ (reopened.streamingBox.getSelectedId(), 7);
    EXPECT_EQ (processor.streamingService.load(), 6);

    reopened.streamingBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.streamingService.load(), 0);
    struct Off { float integrated; const char* text; };
    // The hint measures against -14 LUFS: -9.96 is 4.04 above it, shown as 4.0, while -14 itself
    // leaves nothing to turn down. -100 is what the meter reads when it has no measurement, so it
    // gives the plain prompt too.
    for (auto c : { Off { -9.96f, "Spotify and YouTube would turn this down about 4.0 dB." },
                    Off { -14.0f, "Pick a service to hear how it will play." },
                    Off { -100.0f, "Pick a service to hear how it will play." } })
    {
        processor.outputMeter.integrated = c.integrated;
        reopened.runTimerTicksForTest (30);
        EXPECT_EQ (reopened.streamingLabel.getText(), c.text);
    }
}

TEST_F (EditorListening, AClickOnTheReadoutRestartsTheOutputMeasurementOnly)
{
    processor.prepareToPlay (48000.0, 512);
    auto& e = open();
    showOnDesktop();
    playNoise (processor, 3.0);
    // Loudness measurement ignores anything below -70 LUFS, so a higher reading shows that there
    // is a real result to reset.
    ASSERT_GT (processor.outputMeter.integrated.load(), -70.0f);
    const float inputBefore = processor.inputMeter.integrated.load();
    ASSERT_GT (inputBefore, -70.0f);

    clickAt (e, e.loudnessPanel.getBounds().getCentre());
    // The click only raises a flag; the meter acts on it once audio is processed, which is why
    // noise is played before the next reading.
    EXPECT_TRUE (processor.outputMeter.resetRequested.load());
    EXPECT_FALSE (processor.inputMeter.resetRequested.load());
    // Two blocks are about 21 ms, far less than the 400 ms a first loudness reading needs. The
    // output therefore still has no value, while the input keeps the result of its three seconds.
    playNoise (processor, 0.02);
    EXPECT_FLOAT_EQ (processor.outputMeter.integrated.load(), -100.0f) << "the output starts afresh";
    EXPECT_GT (processor.inputMeter.integrated.load(), -70.0f) << "the input keeps measuring";
}

// A picture of the row with a reference half played and the preview on.
TEST_F (EditorListening, Snapshot)
{
    TempFolder folder;
    ASSERT_EQ (processor.loadReferenceFile (writeTone (folder.dir.getChildFile ("Finished Track.wav"), 44100.0, 3.0, 0.25f)), "");
    // No audio is processed here, so these hand-set values stay in place until the tick copies
    // them into the window.
    processor.referencePosition = 0.4f;
    processor.listenMode = 2;
    processor.levelMatch = true;
    processor.listenGainDb = -2.46f;
    processor.streamingService = 1;
    processor.streamingGainDb = -3.0f;
    auto& e = open();
    showOnDesktop();
    e.runTimerTicksForTest (1);
    // -2.46 rounds to -2.5. Checking the text first makes sure the picture shows the state set
    // above.
    EXPECT_EQ (e.levelMatchButton.getButtonText(), "Matched -2.5 dB");
    writeSnapshot (snapshot (e), "listening-row");
}
} // namespace orvo::uitest
