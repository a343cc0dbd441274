#pragma once
#include "Crossover3.h"

#include <algorithm>

namespace orvo
{
// The imager's filters and settings, held by the processor as `imager`. The
// side part of each crossover band is scaled by its width; mono bass
// high-passes the side signal.
struct ImagerState
{
    // A band's side gain for its width parameter in percent: -100 mono,
    // 0 unchanged, +100 double side.
    static float widthGain (float percent) noexcept { return std::clamp (1.0f + percent * 0.01f, 0.0f, 2.0f); }

    double sampleRate = 44100.0;
    Crossover3 crossover;
    Biquad monoHighPass[2];   // in series on the side signal
    float width[3] { 1.0f, 1.0f, 1.0f };   // 0..2 per band: 0 mono, 1 unchanged, 2 double side
    bool monoBass = false;
    float monoFreq = -1.0f;   // frequency the high-pass was designed for; -1 forces a redesign
};
} // namespace orvo
