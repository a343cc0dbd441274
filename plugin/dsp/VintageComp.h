#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class VintageComp
{
public:
    int model = 0;
    float kneeDb = 6.0f, thresholdDb = 0.0f, ratio = 1.0f;
    float attackCoeff = 0.0f, releaseCoeff = 0.0f, fastReleaseCoeff = 0.0f, slowReleaseCoeff = 0.0f, slowAttackCoeff = 0.0f;
    float makeupGain = 1.0f, mix = 1.0f, sidechainHz = -1.0f;
    Biquad sidechainHighPass[2];
    std::atomic<float> gainReductionDb { 0.0f };
    void prepare (double rate) { sampleRate = rate; }
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
