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

    for (int i = 0; i < numSamples; ++i)
    {
        const DoublePair x = makePair (first[i], second[i]);
        const DoublePair lowRaw = st[lp1b].process (st[lp1a].process (x));
        const DoublePair rest = st[hp1b].process (st[hp1a].process (x));
        const DoublePair mid = st[lp2b].process (st[lp2a].process (rest));
        const DoublePair high = st[hp2b].process (st[hp2a].process (rest));
        const DoublePair compLow = st[clpb].process (st[clpa].process (lowRaw));
        const DoublePair compHigh = st[chpb].process (st[chpa].process (lowRaw));

        // The stage outputs hold float values; the band sum is a float sum.
        left[0][i] = static_cast<float> (compHigh[0]) + static_cast<float> (compLow[0]);
        right[0][i] = static_cast<float> (compHigh[1]) + static_cast<float> (compLow[1]);
        left[1][i] = static_cast<float> (mid[0]);
        right[1][i] = static_cast<float> (mid[1]);
        left[2][i] = static_cast<float> (high[0]);
        right[2][i] = static_cast<float> (high[1]);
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
