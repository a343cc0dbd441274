#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../dsp/BandAnalyzer.h"

namespace orvo
{
// Everything a reference file gives before the processor takes it over.
// Built on any thread: it touches no processor state.
struct AnalysedReference
{
    // Empty when the file can be used, otherwise the sentence to show.
    juce::String message;
    // Stereo, at most the first ten minutes, at the file's rate.
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    float integratedLufs = -100.0f;
    std::unique_ptr<bands::Analyzer> bands;
    std::vector<float> overview; // 400 peak values 0..1
    // The audio at playbackRate for the audio thread; empty when none was asked for.
    juce::AudioBuffer<float> playback;
    double playbackRate = 0.0;
};

// A regular file (not a directory, pipe or device) named by an absolute path.
bool isOpenableReferenceFile (const juce::File& file);

// Reads, measures and analyses a reference file. With a playback rate above 0
// it also makes the copy at that rate. When `cancelled` becomes true the work
// stops early and the result must not be used.
AnalysedReference analyseReferenceFile (const juce::File& file, double playbackRate = 0.0,
                                        const std::atomic<bool>* cancelled = nullptr);

// The reference audio resampled from its own rate to the host rate (a plain
// copy when they agree); empty when there is nothing to play, the copy does
// not fit in memory, or the work was cancelled.
juce::AudioBuffer<float> makeReferencePlayback (const juce::AudioBuffer<float>& audio, double audioRate,
                                                double hostRate, const std::atomic<bool>* cancelled = nullptr);
} // namespace orvo
