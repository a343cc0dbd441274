#pragma once

#include "../HeldGesture.h"
#include "PictureCache.h"
#include "SpectrumAnalyzer.h"
#include "TraceArea.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace orvo
{
class OrvoMasterProcessor;

// The graph of the three-band modules: the output spectrum in the module's
// colour, an overlay per band drawn by the owning panel, and the two
// crossover edges, which the user drags (one change gesture per drag). The
// panel feeds `analyzer` in its refresh and calls refresh; no timer here.
class CrossoverDisplay : public juce::Component
{
public:
    // Draws a panel's overlay over one band: the graphics context, the band's
    // column of the plot and the band index (0 low, 1 mid, 2 high). Called in
    // paint after the spectrum and before the edges, for the bands in order.
    //
    // The columns span the plot's full height and follow the bands as the
    // crossover splits them: band 0 from the plot's left edge to the low edge,
    // band 1 from there to the upper edge the split uses (the high edge, but
    // at least 1.25 x the low one, so edges dragged past each other still
    // leave the middle band its narrow place above the low edge), band 2 from
    // there to the right edge. A painter therefore always gets a column of
    // positive width and height; a band whose column would be empty (a plot
    // with no width or height) is not painted.
    using BandPainter = std::function<void (juce::Graphics&, juce::Rectangle<float> column, int band)>;
    BandPainter bandPainter;

    // The same for what a panel draws over a band from its settings alone
    // (thresholds, modes, widths), painted before bandPainter. It is kept as
    // a picture, drawn again when the edges or `overlaySettings` change.
    BandPainter settingsPainter;

    CrossoverDisplay (OrvoMasterProcessor& processor, const juce::String& lowEdgeId, const juce::String& highEdgeId,
                      juce::Colour colour);
    ~CrossoverDisplay() override;

    // The edge within 8 px of x (the high edge first), or -1.
    int hit (float x) const;
    // The three band columns over the plot at the current edge values.
    std::array<juce::Rectangle<float>, 3> bandColumns() const;
    // An edge's frequency as its label prints it: "150 Hz", "4.00 kHz".
    static juce::String edgeLabel (float hz);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Fed by the owning panel from the processor's output ring.
    SpectrumAnalyzer analyzer;

    // The settings settingsPainter draws from, in any order the panel keeps.
    using OverlaySettings = std::array<float, 6>;
    std::function<OverlaySettings()> overlaySettings;

    // Repaints what moved since the last call: where the spectrum lay or lies
    // now, and all of the display when an edge or the overlays' settings
    // changed.
    void refresh();

    // Repaints an area of an overlay that moved with the audio (a meter).
    void repaintOverlay (juce::Rectangle<float> area);

private:
    float edgeHz (int edge) const;
    // Where the audio splits at an edge: the low edge as set, the high one
    // at least 1.25 x the low one. The lines, labels and columns are drawn
    // there, and the pointer grabs the line there; a drag sets the parameter.
    float splitHz (int edge) const;
    float splitX (int edge) const;
    void drawEdge (juce::Graphics&, int edge) const;
    juce::Rectangle<float> edgeArea (int edge) const; // all that drawEdge may touch
    void paintWithin (juce::Graphics&, juce::Rectangle<int> within, const TraceArea::Vertices& spectrum);

    PictureCache picture { true }; // the pocket and the grid
    // The edges and the overlays' settings, as the last refresh and the
    // settings picture saw them.
    using Settings = std::array<float, 8>;
    Settings currentSettings() const;
    TraceArea traces;
    PictureCache overlay; // what settingsPainter draws
    Settings refreshedSettings {}, overlaySettingsDrawn {};
    juce::Colour colour;
    std::array<juce::RangedAudioParameter*, 2> edgeParams {};
    HeldGesture gesture;
    int dragEdge = -1;
    int hoverEdge = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDisplay)
};
} // namespace orvo
