#pragma once
#include "PictureCache.h"
#include "SpectrumAnalyzer.h"
#include "TraceArea.h"
#include "dsp/ResonanceTamer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace orvo
{
class OrvoMasterProcessor;

// The resonance tamer's picture over 20 Hz to 20 kHz: the range it listens
// in (tinted), the output spectrum, and in red, hanging from the top edge,
// the held cut of each of the tamer's display slots. The Resonance panel
// feeds `analyzer` and `reduction` every tick and calls refresh.
class ResonanceDisplay : public juce::Component
{
public:
    static constexpr int numSlots = ResonanceTamer::numDisplaySlots;
    // The depth of the plot from its top edge to its bottom edge.
    static constexpr float plotRangeDb = 36.0f;

    explicit ResonanceDisplay (OrvoMasterProcessor& processor);
    ~ResonanceDisplay() override;

    void paint (juce::Graphics&) override;

    // Repaints what moved since the last call: where the spectrum and the
    // cuts lay or lie now, and all of the display when the range changed.
    void refresh();

    // The outline of the cuts over the plot: from the top-left corner, one
    // vertex per slot at its centre frequency and held cut, to the top-right
    // corner; closed.
    juce::Path cutShape (juce::Rectangle<float> plot) const;
    // The same outline, open along the top edge.
    juce::Path cutOutline (juce::Rectangle<float> plot) const;

    OrvoMasterProcessor& processor;
    SpectrumAnalyzer analyzer;
    float reduction[numSlots] {}; // held cut in dB per slot, written by the panel

private:
    static void paintMarks (juce::Graphics&, juce::Rectangle<float> plot);

    PictureCache picture { true }; // the pocket, the tinted range and the grid
    PictureCache overlay;          // the depth marks and the hint
    TraceArea traces;
    using Range = std::pair<float, float>;
    Range refreshedRange;
    std::atomic<float>* loValue; // the range it listens in, looked up once
    std::atomic<float>* hiValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResonanceDisplay)
};
} // namespace orvo
