#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class MatchEq
{
public:
    float amount = 0.0f;
    float stagedGains[15] {};
    void prepare (double rate) { sampleRate = rate; }
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
