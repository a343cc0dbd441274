#pragma once
#include "PictureCache.h"
#include "SpectrumAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace orvo
{
class OrvoMasterProcessor;

// The Equalizer's graph: input and output spectra, the selected band's curve,
// the summed curve of the bands that are on and one node per band, on
// +-18 dB over 20 Hz to 20 kHz. Nodes are dragged (frequency, and gain for
// bells and shelves), wheeled (Q) and double-clicked (on/off); every edit is
// a change gesture. The panel feeds both analysers and repaints; no timer.
class EqDisplay : public juce::Component
{
public:
    // A band's current plain values; `type` is an EqType value.
    struct Band
    {
        bool on = false;
        int type = 0;
        int channel = 0; // 0 Stereo, 1 Mid, 2 Side
        float freq = 1000.0f;
        float gain = 0.0f;
        float q = 1.0f;

        bool operator== (const Band&) const;
    };

    static constexpr int numBands = 8;

    explicit EqDisplay (OrvoMasterProcessor&);
    ~EqDisplay() override;

    // Called with the band a node click selects, when it differs from the
    // selected one.
    std::function<void (int)> onBandSelected;
    // The band whose curve is drawn and whose node is ringed; the panel's
    // band buttons write it too (0..7).
    int selectedBand = 1;

    // Fed by the panel from the processor's inputScope and outputScope.
    SpectrumAnalyzer inputAnalyzer, outputAnalyzer;

    Band readBand (int band) const;
    // Centre of a band's node; cut filters and notches sit on the 0 dB line.
    juce::Point<float> nodeCentre (int band) const;
    // The band whose node lies nearest to p within 14 px (the lower band on a
    // tie), or -1.
    int hitTestNode (juce::Point<float> p) const;

    // The curves paint strokes, over the current plot area.
    juce::Path createSelectedBandCurve() const;
    juce::Path createSummedCurve() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<float> plot() const;
    juce::RangedAudioParameter& parameter (int band, const char* key) const;
    void endHeldGestures();

    // The two curves, built again only when a band, the selection, the rate
    // or the plot changed: the spectra repaint the display on every tick.
    struct Curves
    {
        std::array<Band, numBands> bands;
        int selected = -1;
        double rate = 0.0;
        juce::Rectangle<float> area;
        juce::Path selectedBand, summed;
    };
    const Curves& currentCurves();
    Curves curves;

    OrvoMasterProcessor& processor;
    PictureCache picture { true }; // the pocket and both grids
    // Parameters whose change gesture a node drag holds open.
    juce::RangedAudioParameter* dragFreqParam = nullptr;
    juce::RangedAudioParameter* dragGainParam = nullptr; // null for cuts and notches

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqDisplay)
};
} // namespace orvo
