#pragma once

#include "dsp/Biquad.h"
#include "dsp/ScopeBuffer.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvo
{
// What the low-end display shows of the output below 500 Hz, brought up to
// date once per window tick: a 16384-point spectrum, the kick fundamental,
// the sub against the bass energy, the left/right correlation below 150 Hz
// and the held activity of the Low End module's punch shaper. Message thread
// only; everything is sized once here, so an update allocates nothing.
class LowEndAnalysis
{
public:
    static constexpr int fftOrder = 14;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;

    LowEndAnalysis();

    // One tick: analyses the whole capture ring (oldest sample first) and
    // holds the punch activity the caller took from the module (in dB).
    void update (const ScopeBuffer& ring, double sampleRate, float takenActivityDb);

    // The display's range: the spectrum is shown from 20 to 500 Hz.
    static constexpr float lowestHz = 20.0f, highestHz = 500.0f;

    // Smoothed level in dB of transform bins 0..8191, all -120 at first. Only
    // bins 1 up to the first one past highestHz, the ones the display can
    // draw, are kept up to date; the others are not written.
    std::vector<float> levels;
    float binHz = 2.9f;
    float kickHz = 0.0f;        // 0 = no kick found
    float subDb = -100.0f;      // 20 to 60 Hz
    float bassDb = -100.0f;     // 60 to 250 Hz
    float lowCorrelation = 1.0f; // below 150 Hz, -1..1
    float punchActivity = 0.0f; // dB, 0 or more
    bool hasSignal = false;     // the left channel carries signal below 150 Hz

private:
    void copyRing (const ScopeBuffer& ring);
    void updateSpectrum();
    void updateKick();
    void updateCorrelation (double sampleRate);

    juce::dsp::FFT fft { fftOrder };
    std::vector<float> fftData, left, right, window;
};
} // namespace orvo
