/*
 * Lets the user teach the Match EQ a reference and a track, and shows how far that has come. The
 * buttons only ask the processor to start, cancel or forget; refresh() then sets captions, enabled
 * buttons and the display from the assistant's state and a private copy of the learned analysis.
 * displayedState() gathers what the display depends on into one value, whose comparison decides
 * about a repaint. layout() must run before paintStrip(), as it stores the area the guide text is
 * drawn in.
 */
#include "MatchPanel.h"
#include "../PluginProcessor.h"
#include "../assistant/AssistantPhase.h"
#include "theme/Theme.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace orvo
{
namespace
{
using assistant::waitsForUser;

// Made once, so the per-tick caption check builds no strings.
const juce::String cancelText ("Cancel"), learnReferenceText ("Learn Reference"), learnReferenceAgainText ("Learn Reference Again"),
    learnTrackText ("Learn My Track"), learnTrackAgainText ("Learn My Track Again");
} // namespace

MatchPanel::MatchPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[7],
                   "Gives your track the tone of a reference: it learns both, and EQs the difference. Amount sets how far it goes.",
                   "match_chan"),
      display (p),
      learnReferenceButton (learnReferenceText),
      learnTrackButton (learnTrackText),
      clearButton ("Clear"),
      amountKnob ("Amount", theme::accent),
      smoothingKnob ("Smoothing", theme::accent)
{
    addAndMakeVisible (display);

    learnReferenceButton.setTooltip ("Play a finished track you like through the plug-in and press this: it listens for ten seconds. "
                                     "Loading a reference file in the bar above does the same job at once, without playing it.");
    learnTrackButton.setTooltip ("Play the loudest part of your own track and press this: it listens for eight seconds.");
    clearButton.setTooltip ("Forget what was learned.");
    learnReferenceButton.onClick = [this] { learnReferencePressed(); };
    learnTrackButton.onClick = [this] { learnTrackPressed(); };
    clearButton.onClick = [this] { clearPressed(); };
    for (auto* button : { &learnReferenceButton, &learnTrackButton, &clearButton })
        addAndMakeVisible (*button);

    const std::pair<Knob*, const char*> knobs[] = { { &amountKnob, "match_amount" }, { &smoothingKnob, "match_smooth" } };
    for (auto [knob, id] : knobs)
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->bind (p.apvts, id);
        addAndMakeVisible (*knob);
    }
    smoothingKnob.slider.setTooltip ("Low: follow every bump of the reference. High: only its broad shape (safer, more natural).");
}

MatchPanel::~MatchPanel() = default;

// One button starts and cancels, and the assistant's state at the press decides which, not the
// caption. If the state has changed since the last tick, the press therefore follows the new state
// while the old caption may still show.
void MatchPanel::learnReferencePressed()
{
    if (waitsForUser (processor.assistantState))
        processor.startReferenceCapture();
    else
        processor.cancelAssistant();
}

// cancelAssistant() is not told which phase to end, so it is the enabling in refresh() that keeps
// this button from cancelling a reference capture.
void MatchPanel::learnTrackPressed()
{
    if (waitsForUser (processor.assistantState))
        processor.startTrackLearning();
    else
        processor.cancelAssistant();
}

void MatchPanel::clearPressed()
{
    {
        // A host may save the state on another thread meanwhile.
        const juce::ScopedLock lock (processor.savedStateLock);
        // Only the flags fall here; the level arrays keep their old numbers, so the flag has to be
        // checked before the levels are used.
        processor.refBandLevelsValid = false;
        processor.srcBandLevelsValid = false;
    }
    // Comes after the flags are down, so that the curve is updated from the cleared state, and
    // outside the block above, so that this lock is not held during the update.
    processor.updateMatchCurve();
}

void MatchPanel::refresh()
{
    // Read once, so that captions and enabling agree within a tick.
    const int state = processor.assistantState;
    // While a host thread restores, the last copy stands; the next tick takes the new one.
    processor.tryCopyLearnedAnalysis (learned);

    // setButtonText only repaints when the text changes.
    learnReferenceButton.setButtonText (state == assistant::capturing   ? cancelText
                                        : learned.referenceLevelsValid ? learnReferenceAgainText
                                                                       : learnReferenceText);
    // The running phase goes before what is learned: while a track is learned anew, the caption is
    // Cancel even though older levels may still be valid.
    learnTrackButton.setButtonText (state == assistant::learning    ? cancelText
                                    : learned.trackLevelsValid ? learnTrackAgainText
                                                                   : learnTrackText);
    // Each learn button stays enabled during its own phase, because it is the Cancel button then,
    // and is disabled during the other's.
    learnReferenceButton.setEnabled (waitsForUser (state) || state == assistant::capturing);
    learnTrackButton.setEnabled (waitsForUser (state) || state == assistant::learning);

    // Nothing on the display moves with the audio: it changes with what is learned and the settings.
    shownOnDisplay.show (display, display.getLocalBounds(), displayedState());
}

// The levels are copied, not referred to, so the state kept from an earlier tick does not change
// along with the learned copy.
MatchPanel::DisplayedState MatchPanel::displayedState() const
{
    // std::copy does not check the room at its target, so reference arrays of different sizes must
    // fail the build instead of writing past the end.
    static_assert (sizeof (LearnedAnalysis::referenceLevels) == sizeof (DisplayedState::referenceLevels));
    DisplayedState shown;
    shown.referenceLearned = learned.referenceLevelsValid;
    shown.trackLearned = learned.trackLevelsValid;
    std::copy (std::begin (learned.referenceLevels), std::end (learned.referenceLevels), shown.referenceLevels.begin());
    std::copy (std::begin (learned.trackLevels), std::end (learned.trackLevels), shown.trackLevels.begin());
    // Compared in place of the correction curve itself, so a new curve counts as a change only
    // through this number.
    shown.correctionVersion = processor.matchEq.stagingVersion.load();
    shown.amount = processor.apvts.getRawParameterValue ("match_amount")->load();
    shown.on = processor.apvts.getRawParameterValue ("match_on")->load() > 0.5f;
    shown.sampleRate = processor.sampleRate;
    return shown;
}

bool MatchPanel::DisplayedState::operator== (const DisplayedState& other) const
{
    // std::tie holds references, so comparing copies no levels. A field added to DisplayedState
    // must be added here too, or a change in it alone goes unnoticed. A NaN is unequal to itself,
    // so a state that holds one never counts as unchanged.
    const auto tied = [] (const DisplayedState& s) {
        return std::tie (s.referenceLearned, s.trackLearned, s.referenceLevels, s.trackLevels, s.correctionVersion, s.amount,
                         s.on, s.sampleRate);
    };
    return tied (*this) == tied (other);
}

void MatchPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    // Each removeFrom call shortens r, so the order of the calls is the order on screen. A strip
    // 700 wide leaves 672 after the inset and 214 for the text; in a narrower one the text loses
    // its room first.
    auto r = strip.reduced (14, 10);
    r.removeFromTop (18); // the section label

    // The stack of buttons needs 102 pixels, which takes a strip 152 high with the insets and the
    // label row. At 140 the Clear button shrinks to 14 while the learn buttons keep their height.
    auto buttons = r.removeFromLeft (190).reduced (4, 6);
    learnReferenceButton.setBounds (buttons.removeFromTop (30));
    buttons.removeFromTop (8);
    learnTrackButton.setBounds (buttons.removeFromTop (30));
    buttons.removeFromTop (8);
    clearButton.setBounds (buttons.removeFromTop (26).removeFromLeft (80));

    r.removeFromLeft (14);
    amountKnob.setBounds (r.removeFromLeft (130).reduced (4));
    smoothingKnob.setBounds (r.removeFromLeft (110).reduced (4, 18));
    r.removeFromLeft (14);
    textArea = r;
}

void MatchPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    // The same inset and 18-pixel row as in layout(); change them together, or the label runs into
    // the controls.
    drawSectionLabel (g, strip.reduced (14, 10).removeFromTop (18), "Match EQ", colour);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.5f, false));
    // The text has four lines of its own; the limit of nine leaves room for five more when a
    // narrow area wraps them.
    g.drawFittedText ("1. The reference: load a file with the Reference button above, or play one and press Learn Reference.\n"
                      "2. Your track: play its loudest part and press Learn My Track.\n"
                      "3. Switch the module on and set Amount. 50-70 % usually sounds most natural.\n"
                      "It changes tone only, never the overall level. Fifteen gentle bells, no added delay.",
                      textArea.reduced (4, 2), juce::Justification::topLeft, 9, 0.0f);
}
} // namespace orvo
