#pragma once
#include "Biquad.h"
#include "Crossover3.h"
#include "TruePeakDetector.h"
#include <algorithm>
#include <atomic>
#include <cmath>

namespace orvo
{
// Placeholder: passes audio through until its processing lands.
class Maximizer
{
public:
    float ceilingGain = 1.0f, stereoLink = 1.0f, releaseCoeff = 0.0f, slowReleaseCoeff = 0.0f;
    int mode = 0, appliedMode = -1;
    bool truePeakOn = true;
    int window = 265, latencySamples = 270;
    std::atomic<float> gainReductionDb { 0.0f };
    TruePeakDetector detector;
    void applyMode (int m) { appliedMode = m; }
    void prepare (double rate)
    {
        sampleRate = rate;
        window = std::max ((int) std::lround (0.006 * rate), 8);
        latencySamples = window + 5;
    }
    void resetState() {}
    void process (float*, float*, int) {}

    double sampleRate = 44100.0;
    bool processFirst = true, processSecond = true;
};
} // namespace orvo
