#pragma once
#include "Biquad.h"

namespace orvo
{
// Placeholder until the filter kit lands.
struct Crossover3
{
    double sampleRate = 44100.0;
    float lowEdgeHz = -1.0f, highEdgeHz = -1.0f;

    void prepare (double rate) { sampleRate = rate; lowEdgeHz = highEdgeHz = -1.0f; }
    void setFrequencies (float f1, float f2) { lowEdgeHz = f1; highEdgeHz = f2; }
    void split (int, float x, float& low, float& mid, float& high) { low = x; mid = 0.0f; high = 0.0f; }
};
} // namespace orvo
