#pragma once

#include "BiquadPair.h"
#include "Crossover3.h"

#include <cstddef>

namespace orvo
{

// Runs a Crossover3 over a run of stereo samples into band buffers, both
// channels at once: the same stages, coefficients and rounding as
// Crossover3::split, with the two channels side by side in one vector
// register, which nearly halves the cost of the split. The states are read
// from and written back to the crossover, so it stays interchangeable with
// split. Compilers without vector extensions use split itself.
template <std::size_t chunkSize>
void splitStereo (Crossover3& crossover, const float* first, const float* second, int numSamples,
                  float (&left)[3][chunkSize], float (&right)[3][chunkSize]) noexcept;

#if defined(__GNUC__) || defined(__clang__)

namespace stereosplit
{
// The crossover's stage pairs in a fixed order.
enum Stage { lp1a, lp1b, hp1a, hp1b, lp2a, lp2b, hp2a, hp2b, clpa, clpb, chpa, chpb, stageCount };

template <typename Visit>
void forEachStage (Crossover3::Channel& a, Crossover3::Channel& b, Visit visit) noexcept
{
    visit (lp1a, a.lowPass1[0], b.lowPass1[0]);
    visit (lp1b, a.lowPass1[1], b.lowPass1[1]);
    visit (hp1a, a.highPass1[0], b.highPass1[0]);
    visit (hp1b, a.highPass1[1], b.highPass1[1]);
    visit (lp2a, a.lowPass2[0], b.lowPass2[0]);
    visit (lp2b, a.lowPass2[1], b.lowPass2[1]);
    visit (hp2a, a.highPass2[0], b.highPass2[0]);
    visit (hp2b, a.highPass2[1], b.highPass2[1]);
    visit (clpa, a.compLowPass[0], b.compLowPass[0]);
    visit (clpb, a.compLowPass[1], b.compLowPass[1]);
    visit (chpa, a.compHighPass[0], b.compHighPass[0]);
    visit (chpb, a.compHighPass[1], b.compHighPass[1]);
}
} // namespace stereosplit

template <std::size_t chunkSize>
void splitStereo (Crossover3& crossover, const float* first, const float* second, int numSamples,
                  float (&left)[3][chunkSize], float (&right)[3][chunkSize]) noexcept
{
    using namespace stereosplit;
    // Local copies stay in registers or aligned stack slots for the whole run.
    BiquadPair st[stageCount];
    auto& a = crossover.channels[0];
    auto& b = crossover.channels[1];
    forEachStage (a, b, [&] (int k, const Biquad& x, const Biquad& y) { st[k].load (x, y); });

    // The stages form four levels (first and second stage of the first split,
    // then of the second split and the low band's compensation). At step t
    // level L works on sample t - L with what level L - 1 gave one step
    // earlier, so the levels of one step do not wait on each other and their
    // recursions overlap. Each stage still sees its own input in order: the
    // result is bit for bit that of taking each sample through all levels.
    DoublePair lowA {}, restA {}, lowRaw {}, rest {}, compLowA {}, compHighA {}, midA {}, highA {};
    for (int t = 0; t < numSamples + 3; ++t)
    {
        if (t >= 3)
        {
            const int i = t - 3;
            const DoublePair compLow = st[clpb].process (compLowA);
            const DoublePair compHigh = st[chpb].process (compHighA);
            const DoublePair mid = st[lp2b].process (midA);
            const DoublePair high = st[hp2b].process (highA);

            // The stage outputs hold float values; the band sum is a float sum.
            left[0][i] = static_cast<float> (compHigh[0]) + static_cast<float> (compLow[0]);
            right[0][i] = static_cast<float> (compHigh[1]) + static_cast<float> (compLow[1]);
            left[1][i] = static_cast<float> (mid[0]);
            right[1][i] = static_cast<float> (mid[1]);
            left[2][i] = static_cast<float> (high[0]);
            right[2][i] = static_cast<float> (high[1]);
        }
        if (t >= 2 && t - 2 < numSamples)
        {
            compLowA = st[clpa].process (lowRaw);
            compHighA = st[chpa].process (lowRaw);
            midA = st[lp2a].process (rest);
            highA = st[hp2a].process (rest);
        }
        if (t >= 1 && t - 1 < numSamples)
        {
            lowRaw = st[lp1b].process (lowA);
            rest = st[hp1b].process (restA);
        }
        if (t < numSamples)
        {
            const DoublePair x = makePair (first[t], second[t]);
            lowA = st[lp1a].process (x);
            restA = st[hp1a].process (x);
        }
    }

    forEachStage (a, b, [&] (int k, Biquad& x, Biquad& y) { st[k].store (x, y); });
}

#else

template <std::size_t chunkSize>
void splitStereo (Crossover3& crossover, const float* first, const float* second, int numSamples,
                  float (&left)[3][chunkSize], float (&right)[3][chunkSize]) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        crossover.split (0, first[i], left[0][i], left[1][i], left[2][i]);
        crossover.split (1, second[i], right[0][i], right[1][i], right[2][i]);
    }
}

#endif

} // namespace orvo
