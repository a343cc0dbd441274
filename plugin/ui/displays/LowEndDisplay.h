#pragma once

#include "../HeldGesture.h"
#include "LowEndAnalysis.h"
#include "PictureCache.h"
#include "TraceArea.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
class OrvoMasterProcessor;

// The Low End panel's graph: the output spectrum from 20 to 500 Hz with the
// kick and sub zones, the "le_freq" crossover as a line the user drags, the
// detected kick as a dashed line, and a column of readouts on the right.
// The panel's refresh brings `analysis` up to date and calls refresh; the
// display itself only paints and handles the drag.
class LowEndDisplay : public juce::Component
{
public:
    explicit LowEndDisplay (OrvoMasterProcessor& processor);
    ~LowEndDisplay() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Written by the Low End panel's refresh, read by paint.
    LowEndAnalysis analysis;

    // Repaints what moved since the last call: where the spectrum and the
    // kick's line lay or lie now, the readout column when a reading changed,
    // and all of the display when the crossover moved.
    void refresh();

    // The mono readout of the side column.
    struct MonoReadout
    {
        juce::String verdict; // "--" without a signal
        juce::Colour colour;
        float fill = 1.0f; // share of the bar, 0..1
    };
    static MonoReadout monoReadout (const LowEndAnalysis&);
    // The kick's note name with its octave ("A1" for 55 Hz); empty for 0 Hz.
    static juce::String keyOfKick (float kickHz);
    // The sub's share of sub plus bass energy, 0 without a signal.
    static float subShare (const LowEndAnalysis&);

private:
    float crossoverHz() const;
    // The pocket, the grid, the kick zone and the zone names: all that lies
    // under the spectrum and never moves.
    void paintPicture (juce::Graphics&) const;
    struct Readout;
    void paintWithin (juce::Graphics&, juce::Rectangle<int> within, const TraceArea::Vertices& trace, const Readout& shown,
                      float scale);
    TraceArea::Vertices spectrumTrace() const;
    bool showsKick() const;
    float kickLineX() const;
    juce::Rectangle<float> readoutColumn() const;

    // The readout column's rows, top to bottom, and what its moving rows show.
    struct ReadoutRows
    {
        juce::Rectangle<float> kickTitle, kick, key, shareTitle, shareBar, shareText, monoTitle, monoBar, verdict,
            punchTitle, punch;
    };
    ReadoutRows readoutRows() const;
    struct Readout
    {
        juce::String kick, key, shareText, punch;
        float share = 0.0f;
        MonoReadout mono;
    };
    Readout readout() const;

    // Where each vertex of the spectrum falls among the bins, for
    // columnsBounds and columnsBinHz.
    struct Column
    {
        float x;
        int bin;        // the bin below
        float fraction; // how far towards the next
    };
    mutable std::vector<Column> columns;
    mutable juce::Rectangle<int> columnsBounds;
    mutable float columnsBinHz = 0.0f;

    PictureCache picture { true };
    TraceArea traces;
    float refreshedCrossover = 0.0f;
    Readout shownReadout;

    bool hovering = false;
    bool dragging = false;
    juce::RangedAudioParameter* freqParam = nullptr;
    HeldGesture gesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LowEndDisplay)
};
} // namespace orvo
