#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class ResonanceTamer
{
public:
    float amount = 0.0f, sensitivityOffsetDb = 10.0f, focus = 1.5f;
    float releaseCoeff = 0.0f, attackCoeff = 0.0f, lowHz = 20.0f, highHz = 20000.0f;
    bool listenRemoved = false;
    int hopSize = 512, latencySamples = 2048;
    void prepare (double rate)
    {
        sampleRate = rate;
        latencySamples = rate <= 50000.0 ? 2048 : rate <= 100000.0 ? 4096 : 8192;
        hopSize = latencySamples / 4;
    }
    void resetState() {}
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
