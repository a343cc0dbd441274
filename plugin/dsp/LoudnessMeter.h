#pragma once

#include "Biquad.h"
#include "CpuFeatures.h"
#include "TruePeakDetector.h"

#include <atomic>
#include <cstdint>

namespace orvo
{

// Stereo loudness after ITU-R BS.1770: K-weighting, 100 ms blocks,
// momentary (400 ms), short-term (3 s) and gated integrated loudness from a
// 0.1 LU histogram, plus the largest true peak. Results are published in the
// atomics; -100 LUFS means no measurement, a true peak of 0 means none.
class LoudnessMeter
{
public:
    static constexpr float noLoudness = -100.0f;
    static constexpr int ringBlocks = 30;
    static constexpr int histogramBins = 800;

    std::atomic<float> momentary { noLoudness };
    std::atomic<float> shortTerm { noLoudness };
    std::atomic<float> integrated { noLoudness };
    std::atomic<float> truePeak { 0.0f }; // linear

    double sampleRate = 44100.0;
    Biquad preFilter[2];
    Biquad rlbFilter[2];
    TruePeakDetector detector;
    // The K-weighting runs in four lanes (AVX2) where the processor has
    // them; both widths give the same results.
    bool wideLanes = cpuHasAvx2();

    double blockPower[ringBlocks] {};
    int blockIndex = 0;
    int blockCount = 0;
    int blockSize = 4410;
    int blockFill = 0;
    double blockSum = 0.0;
    std::int64_t histCount[histogramBins] {};
    double histEnergy[histogramBins] {};

    // Set from any thread; the next process() clears the measurement.
    std::atomic<bool> resetRequested { false };

    // Designs the K-weighting for the rate and measures from scratch.
    void prepare (double newSampleRate);

    void process (const float* first, const float* second, int n);

private:
    void clearMeasurement() noexcept;
    void completeBlock() noexcept;
    void updateIntegrated() noexcept;
};

} // namespace orvo
