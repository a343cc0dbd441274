#pragma once
#include "../HeldGesture.h"
#include "PictureCache.h"
#include "SpectrumAnalyzer.h"
#include "TraceArea.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace orvo
{
class OrvoMasterProcessor;

// The Equalizer's graph: input and output spectra, the selected band's curve,
// the summed curve of the bands that are on and one node per band, on
// +-18 dB over 20 Hz to 20 kHz. Nodes are dragged (frequency, and gain for
// bells and shelves), wheeled (Q) and double-clicked (on/off); every edit is
// a change gesture. The panel feeds both analysers and calls refresh; no timer.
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

    // Repaints what moved since the last call: where the spectra lay or lie
    // now, and all of the display when a band, the selection, the module's
    // switch or the rate changed.
    void refresh();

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

    // Everything the display draws from settings rather than from the audio.
    struct Settings
    {
        std::array<Band, numBands> bands;
        int selected = -1;
        bool moduleOn = false;
        double rate = 0.0;

        bool operator== (const Settings&) const;
        bool operator!= (const Settings& other) const { return ! (*this == other); }
    };
    Settings readSettings() const;

    // The two curves, built again only when the settings or the plot changed,
    // which this returns.
    struct Curves
    {
        Settings settings;
        juce::Rectangle<float> area;
        juce::Path selectedBand, summed;
    };
    bool currentCurvesChanged();
    Curves curves;
    // What the display draws over the spectra from the settings alone.
    void paintSettings (juce::Graphics&) const;
    static juce::Point<float> centreOf (const Band&, juce::Rectangle<float> area);
    Settings refreshedSettings;
    TraceArea traces;

    OrvoMasterProcessor& processor;
    PictureCache picture { true }; // the pocket and both grids
    PictureCache overlay;          // the curves, nodes and hint (see paintSettings)
    // Each band's on, type, chan, freq, gain and q, looked up once.
    std::array<std::array<std::atomic<float>*, 6>, numBands> bandValues {};
    std::atomic<float>* moduleOnValue = nullptr;
    // The change gestures a node drag holds open, ended with the display too.
    HeldGesture dragFreqParam;
    HeldGesture dragGainParam; // none for cuts and notches

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqDisplay)
};
} // namespace orvo
