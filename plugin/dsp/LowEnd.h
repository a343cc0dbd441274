#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class LowEnd
{
public:
    float lastFreq = -1.0f, lastSubDb = -1000.0f;
    Biquad lowPass[4], highPass[4], harmonicHighPass, harmonicLowPass, subShelf[2];
    float punch = 0.0f, sustain = 0.0f, harmonics = 0.0f;
    std::atomic<float> activityDb { 0.0f };
    void prepare (double rate) { sampleRate = rate; }
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
