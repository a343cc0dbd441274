#pragma once

#include "Crossover3.h"

#include <atomic>

namespace orvo
{

// Threshold (dB) and ratio of one band, as the parameters give them.
struct DynBandParams
{
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
};

// Three-band compressor on a Linkwitz-Riley split with one soft knee for all
// bands. The mix blends each band with its own uncompressed version, so at 0 %
// the output is the crossover's allpass sum.
class MultibandDynamics
{
public:
    // Per band, the largest reduction in dB since the window last exchanged it with 0.
    std::atomic<float> gainReductionDb[3] {};
    double sampleRate = 44100.0;

    Crossover3 crossover;
    DynBandParams bands[3];
    float attackCoeff[3] {}, releaseCoeff[3] {};
    float makeupGain[3] { 1.0f, 1.0f, 1.0f };
    float reductionDb[3] {}; // smoothed reduction per band
    float kneeDb = 0.0f;
    float mix = 1.0f;

    bool processFirst = true, processSecond = true;

    void prepare (double rate);
    void process (float* first, float* second, int numSamples);

private:
    // The piece is worked in chunks: split, compress each band, sum. Running
    // each stage over a chunk lets the filters of many samples overlap.
    static constexpr int chunkSize = 64;
    float bandBuffers[2][3][chunkSize] {};
    float scratch[2][chunkSize] {};

    // Works on the first numSamples samples of the band buffers.
    void shapeBands (int numSamples, float (&blockReduction)[3]) noexcept;
    void recoverFromNonFiniteState() noexcept;
};

} // namespace orvo
