#pragma once

#include "PictureCache.h"
#include "../../LearnedAnalysis.h"
#include "../../dsp/MatchEq.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The Match EQ panel's graph: the learned reference (grey) and the learned
// track (dashed) in third-octave bands, each aligned on its middle bands,
// and the correction the Match EQ applies (thick, in the module's colour),
// with a line of text saying what is still to learn. Every paint copies what
// it draws from the processor; what the processor's state lock or the audio
// thread holds at that moment is drawn from the last copy, and the display is
// painted again. No timer, no mouse handling.
class MatchDisplay : public juce::Component
{
public:
    explicit MatchDisplay (OrvoMasterProcessor& processor);
    ~MatchDisplay() override;

    void paint (juce::Graphics&) override;

    // The correction over `area` (-18..+18 dB) from the staged gains and
    // "match_amount": one vertex every 2 px from the left edge. The gains are
    // copied only when the audio thread is not holding them; otherwise the
    // last copy is drawn and the display asks to be painted again.
    juce::Path correctionPath (juce::Rectangle<float> area);
    // The line at the top left for the two learned states.
    static juce::String stateText (bool referenceLearned, bool trackLearned);

private:
    OrvoMasterProcessor& processor;
    PictureCache picture { true }; // the pocket and both grids
    float shownGains[MatchEq::numBands] {}; // the staged gains last copied
    LearnedAnalysis learned;                 // the learned levels last copied

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatchDisplay)
};
} // namespace orvo
