#include "PluginEditor.h"
#include "../PluginProcessor.h"
#include "theme/NumberText.h"

// The window's listening controls: the listening row, the reference track's
// button, menu, chooser and load messages, and the streaming preview. They
// only write the processor's requests; the timer shows what the processor has.
// The constructor sets them up here and then adds them to the window.
namespace orvo
{
namespace
{
    const juce::String forListeningOnly (" For listening only: an export always contains the master.");

    juce::String loadingText (const juce::File& file)
    {
        return "Loading the reference track " + file.getFileNameWithoutExtension() + "...";
    }
} // namespace

void OrvoMasterEditor::setUpListeningRow()
{
    struct Row
    {
        juce::TextButton& button;
        const char* tooltip;
        int mode;
    };
    const Row rows[] {
        { masterButton, "Hear the finished master.", 0 },
        { originalButton, "Hear your track as it came in, with nothing done to it (lined up in time, so switching does not jump).", 1 },
        { referenceListenButton, "Hear the reference track you loaded. It keeps its place while you listen to something else.", 2 },
    };
    for (const auto& row : rows)
    {
        row.button.setTooltip (row.tooltip + forListeningOnly);
        // The timer lights the button from the processor's choice.
        row.button.onClick = [this, mode = row.mode] { processorRef.listenMode.exchange (mode); };
    }

    levelMatchButton.setClickingTogglesState (true);
    levelMatchButton.setTooltip ("Plays the master and the reference at the loudness of your original, so you compare the sound "
                                 "and not the volume (louder always seems better). For listening only: an export is never turned down.");
    levelMatchButton.onClick = [this] { processorRef.levelMatch.exchange (levelMatchButton.getToggleState()); };
}

//==============================================================================
void OrvoMasterEditor::setUpReferenceControls()
{
    referenceButton.setTooltip ("Load a finished track to compare with. It also becomes the Captured Reference target and the Match EQ's reference.");
    referenceButton.onClick = [this] { chooseReference(); };

    // A load started from an earlier window may still run; this one reports it.
    referenceLoadEnded = [this] (const ReferenceLoadResult& result) { showReferenceLoadResult (result); };
    processorRef.referenceLoadListeners.add (&referenceLoadEnded);
    statusBeforeLoading = statusLabel.getText();
    const auto loading = processorRef.referenceLoader.fileBeingLoaded();
    if (loading != juce::File())
        showLoadingLine (loading);
}

void OrvoMasterEditor::chooseReference()
{
    if (! processorRef.referenceLoaded.load())
    {
        openReferenceChooser();
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, "Load another track...");
    menu.addItem (2, "Remove the reference track");
    // The menu can outlive the window (a host may close it meanwhile).
    juce::Component::SafePointer<OrvoMasterEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&referenceButton), [self] (int item) {
        if (self != nullptr)
            self->referenceMenuChosen (item);
    });
}

void OrvoMasterEditor::referenceMenuChosen (int item)
{
    if (item == 1)
    {
        openReferenceChooser();
    }
    else if (item == 2)
    {
        // A track still loading would bring a reference back after the removal.
        if (processorRef.referenceLoader.fileBeingLoaded() != juce::File())
        {
            processorRef.referenceLoader.cancel();
            endLoadingLine();
        }
        processorRef.removeReference();
    }
}

void OrvoMasterEditor::openReferenceChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Choose a finished track to compare with", juce::File(),
                                                   "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.m4a;*.ogg", true, false);
    juce::Component::SafePointer<OrvoMasterEditor> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& dialog) {
                              if (self != nullptr)
                                  self->referenceFileChosen (dialog.getResult());
                          });
}

void OrvoMasterEditor::referenceFileChosen (const juce::File& file)
{
    if (file == juce::File())
        return;

    // Reading and analysing up to ten minutes of audio takes a while: the
    // worker does it and the result comes back to showReferenceLoadResult.
    processorRef.loadReferenceFileInBackground (file);
    showLoadingLine (file);
}

void OrvoMasterEditor::showLoadingLine (const juce::File& file)
{
    // A load that replaces a running one keeps the line from before both,
    // unless a newer message took the place of the loading text.
    if (loadingLine.isEmpty() || statusLabel.getText() != loadingLine)
        statusBeforeLoading = statusLabel.getText();
    loadingLine = loadingText (file);
    statusLabel.setText (loadingLine, juce::dontSendNotification);
}

void OrvoMasterEditor::endLoadingLine()
{
    // A message written during the load is newer than the line from before it.
    if (loadingLine.isNotEmpty() && statusLabel.getText() == loadingLine)
        statusLabel.setText (statusBeforeLoading, juce::dontSendNotification);
    loadingLine.clear();
}

void OrvoMasterEditor::showReferenceLoadResult (const ReferenceLoadResult& result)
{
    if (result.outcome == ReferenceLoadResult::Outcome::loaded)
    {
        loadingLine.clear();
        statusLabel.setText ("Reference loaded: " + processorRef.referenceName + " (" + text::oneDecimal (processorRef.capturedLufs)
                                 + " LUFS). Press Reference to hear it; it is also the Match EQ's reference now.",
                             juce::dontSendNotification);
        return;
    }

    // The reference loaded before, if any, stays.
    endLoadingLine();
    if (result.outcome == ReferenceLoadResult::Outcome::dropped)
        return;
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("Reference track")
                                      .withMessage (result.message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (this),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

//==============================================================================
void OrvoMasterEditor::setUpStreamingPreview()
{
    streamingBox.addItem ("Streaming preview: off", 1);
    const auto& services = OrvoMasterProcessor::streamingServices();
    for (size_t r = 0; r < services.size(); ++r)
        streamingBox.addItem ("Hear on " + juce::String (services[r].name), 2 + (int) r);
    // A reopened window shows the preview that runs.
    streamingBox.setSelectedId (processorRef.streamingService.load() + 1, juce::dontSendNotification);
    streamingBox.setTooltip ("Hear your master the way a streaming service plays it: it turns loud tracks down to its loudness "
                             "target. For listening only - it switches itself off when you export.");
    streamingBox.onChange = [this] {
        const int id = streamingBox.getSelectedId();
        processorRef.streamingService.exchange (id < 2 ? 0 : id - 1);
    };

    streamingLabel.setFont (theme::font (11.0f, false));
    streamingLabel.setColour (juce::Label::textColourId, theme::textDim);
    streamingLabel.setJustificationType (juce::Justification::centredLeft);
    streamingLabel.setMinimumHorizontalScale (0.8f);
}
} // namespace orvo
