#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvo::bands
{

// Accumulates the power of 30 third-octave bands (centres 1000 x 2^((i-16)/3)
// Hz) from Hann-windowed 8192-sample frames. Message thread only.
class Analyzer
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int numBands = 30;

    juce::dsp::FFT fft { fftOrder };
    std::vector<float> work = std::vector<float> (2 * frameSize, 0.0f);
    double bandSums[numBands] {};
    int frameCount = 0;

    struct BinRange
    {
        int lo;
        int hi;
    };

    // The FFT bins band `band` sums at the given rate.
    static BinRange binRange (int band, double sampleRate);
    static float bandCentre (int band);

    // Adds one frame of exactly frameSize mono samples.
    void add (const float* frame, double sampleRate);

    void reset();
};

} // namespace orvo::bands
