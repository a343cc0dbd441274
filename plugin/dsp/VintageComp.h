#pragma once

#include "Biquad.h"

#include <atomic>

namespace orvo
{

// Single-band compressor with three characters:
// Glue: peak detector, plus a slow follower that holds some reduction through
//       long loud passages;
// Opto: RMS detector, attack of at least 8 ms, releases deep reduction fast
//       and the last 3 dB slowly;
// Vari-Mu: RMS detector fed back from the compressed signal, 1.6 x the
//       reduction, and an even-order bend that grows with the reduction.
class VintageComp
{
public:
    enum Model : int
    {
        glue = 0,
        opto = 1,
        variMu = 2
    };

    // Largest applied reduction in dB since the window last exchanged it with 0.
    std::atomic<float> gainReductionDb { 0.0f };
    double sampleRate = 44100.0;

    Biquad sidechainHighPass[2];
    int model = glue;
    float thresholdDb = 0.0f, ratio = 1.0f, kneeDb = 6.0f;
    float makeupGain = 1.0f, mix = 1.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float fastReleaseCoeff = 0.0f, slowReleaseCoeff = 0.0f; // 0.25 and 5 x the release time
    float slowAttackCoeff = 0.0f;                           // 400 ms
    float rmsCoeff = 0.0f;                                  // 10 ms
    float dcCoeff = 0.999f;                                 // pole of the Vari-Mu DC blocker

    float reductionDb = 0.0f;
    float slowReductionDb = 0.0f;
    float meanSquare = 0.0f;
    float sidechainHz = -1.0f; // last designed "vc_hpf"; -1 forces a redesign

    float lastOut[2] {};
    float satPrev[2] {}, dcState[2] {};

    bool processFirst = true, processSecond = true;

    // Knee width of each model: Glue 6 dB, Opto 12 dB, Vari-Mu (and anything else) 24 dB.
    static float kneeDbFor (int model) noexcept { return model == glue ? 6.0f : model == opto ? 12.0f : 24.0f; }

    void prepare (double rate);
    void process (float* first, float* second, int numSamples);

private:
    float appliedReduction (float target) noexcept;
    void clearState() noexcept;
    void recoverFromNonFiniteState() noexcept;
};

} // namespace orvo
