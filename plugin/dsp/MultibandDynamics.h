#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class MultibandDynamics
{
public:
    struct Band { float thresholdDb = 0.0f, ratio = 1.0f; };
    Crossover3 crossover;
    float kneeDb = 0.0f, mix = 1.0f;
    Band bands[3];
    float attackCoeff[3] {}, releaseCoeff[3] {}, makeupGain[3] { 1.0f, 1.0f, 1.0f };
    std::atomic<float> gainReductionDb[3] {};
    void prepare (double rate) { sampleRate = rate; }
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
