#pragma once

#include "Crossover3.h"

#include <cmath>

namespace orvo
{

// Recovery from non-finite audio. A NaN or infinity that reaches a filter
// state stays there for good; the dynamics modules check their states after
// every block and start again from a clear state when one went non-finite.
namespace finitestate
{

// Sum of the states: non-finite as soon as one of them is.
inline double sum (const Biquad& stage) noexcept
{
    return stage.s1 + stage.s2;
}

template <typename Visit>
void forEachStage (Crossover3& crossover, Visit visit) noexcept
{
    for (auto& ch : crossover.channels)
        for (auto* pair : { ch.lowPass1, ch.highPass1, ch.lowPass2, ch.highPass2, ch.compLowPass, ch.compHighPass })
        {
            visit (pair[0]);
            visit (pair[1]);
        }
}

inline double sum (Crossover3& crossover) noexcept
{
    double total = 0.0;
    forEachStage (crossover, [&] (const Biquad& stage) { total += sum (stage); });
    return total;
}

// Clears the crossover's states, keeping its design.
inline void clear (Crossover3& crossover) noexcept
{
    forEachStage (crossover, [] (Biquad& stage) { stage.reset(); });
}

inline bool isFinite (double stateSum) noexcept
{
    return std::isfinite (stateSum);
}

} // namespace finitestate
} // namespace orvo
