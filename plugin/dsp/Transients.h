#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class Transients
{
public:
    Crossover3 crossover;
    float attackAmount[3] {}, sustainAmount[3] {};
    std::atomic<float> activityDb[3] {};
    void prepare (double rate) { sampleRate = rate; }
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
