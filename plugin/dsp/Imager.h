#pragma once
#include "Crossover3.h"

namespace orvo
{
struct ImagerState
{
    double sampleRate = 44100.0;
    Crossover3 crossover;
    Biquad monoHighPass[2];
    float width[3] { 1.0f, 1.0f, 1.0f };
    bool monoBass = false;
    float monoFreq = -1.0f;
};
} // namespace orvo
