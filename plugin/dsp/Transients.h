#pragma once

#include "Crossover3.h"
#include "EnvelopePair.h"

#include <atomic>

namespace orvo
{

// The transient detector of one band.
using TransientBand = EnvelopePair;

// Punch-and-sustain shaping in three crossover bands, each with its own
// detector times (shorter holds and falls for the higher bands).
class Transients
{
public:
    // Per band, the signed gainDb of largest magnitude since the window last
    // exchanged it with 0.
    std::atomic<float> activityDb[3] {};
    double sampleRate = 44100.0;

    Crossover3 crossover;
    TransientBand bands[3];
    float attackAmount[3] {};  // -1..1
    float sustainAmount[3] {}; // -1..1
    float smoothCoeff = 0.0f;

    bool processFirst = true, processSecond = true;

    void prepare (double rate);
    void process (float* first, float* second, int numSamples);

private:
    // The piece is worked in chunks: split, shape each band, sum. Running
    // each stage over a chunk lets the filters of many samples overlap.
    static constexpr int chunkSize = 64;
    float bandBuffers[2][3][chunkSize] {};
    float scratch[2][chunkSize] {};

    // Works on the first numSamples samples of the band buffers.
    void shapeBands (int numSamples, float (&blockActivity)[3]) noexcept;
    void recoverFromNonFiniteState() noexcept;
};

} // namespace orvo
