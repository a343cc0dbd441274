#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class Clipper
{
public:
    float driveGain = 1.0f, ceilingGain = 1.0f, softness = 0.0f;
    std::atomic<float> clipDb { 0.0f };
    void prepare (double rate, int) { sampleRate = rate; }
    void resetState() {}
    void process (float*, float*, int) {}
    int latencyInSamples() const { return 0; }

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
