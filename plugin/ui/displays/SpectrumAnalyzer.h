#pragma once
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvo
{
struct ScopeBuffer;

// Smoothed, tilted spectrum of a capture ring. The owning panel calls update
// on each refresh and the owning display draws createPath; no timer, no lock.
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2; // bins 1..2047 are shown
    static constexpr float floorDb = -120.0f;

    SpectrumAnalyzer();

    // Analyses the newest fftSize samples of the ring (both channels mixed to
    // mono) and moves the levels toward them: a rise is taken at once, a
    // fall by a quarter of the difference per call. A rate that is not
    // positive keeps the previous one. Message thread; the ring may be
    // written meanwhile, which only tears one frame.
    void update (const ScopeBuffer& scope, double sampleRate);

    // The spectrum over area between minDb (bottom) and maxDb (top), one vertex
    // per 2 px from the left edge and the last on the right edge; empty for an
    // area of negative width.
    std::vector<juce::Point<float>> createTrace (juce::Rectangle<float> area, float minDb, float maxDb) const;

    // The trace as a path: closed along the bottom edge for filling, or open
    // for stroking.
    juce::Path createPath (juce::Rectangle<float> area, float minDb, float maxDb, bool closed) const;

    // Displayed level of bin k in dB, tilt included (entry 0 is unused).
    const std::vector<float>& getLevels() const noexcept { return levels; }

private:
    juce::dsp::FFT fft;
    juce::dsp::WindowingFunction<float> window;
    std::vector<float> fftData;
    std::vector<float> levels;
    std::vector<float> tilt; // per bin, for tiltRate
    double sampleRate = 44100.0, tiltRate = 0.0;

    // Where a trace's column falls among the bins: the bins it spans, or the
    // bin below it and how far it lies towards the next.
    struct Column
    {
        float x = 0.0f;
        int lo = 0, hi = 0, below = 0;
        float fraction = 0.0f;
    };
    void placeColumns (juce::Rectangle<float> area) const;
    mutable std::vector<Column> columns; // for columnsArea at columnsRate
    mutable juce::Rectangle<float> columnsArea;
    mutable double columnsRate = 0.0;
};
} // namespace orvo
