#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class Exciter
{
public:
    Crossover3 crossover;
    float mix = 1.0f;
    float amount[3] {}, driveGain[3] { 1.0f, 1.0f, 1.0f };
    int mode[3] {};
    void prepare (double rate, int) { sampleRate = rate; }
    void resetState() {}
    void process (float*, float*, int) {}
    int latencyInSamples() const { return 0; }

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
