#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include <atomic>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class Tape
{
public:
    float driveGain = 1.0f, bias = 0.0f, mix = 1.0f;
    struct Channel
    {
        Biquad emphasis, deEmphasis, headBump, rollOff;
        float dcIn = 0.0f, dcOut = 0.0f;
    };
    Channel channels[2];
    int speed = -1;
    float bumpPct = -1.0f, highPct = -1.0f;
    std::atomic<float> drivePeak { 0.0f };
    void prepare (double rate, int) { sampleRate = 2.0 * rate; }
    void resetState() {}
    void process (float*, float*, int) {}
    int latencyInSamples() const { return 0; }

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
