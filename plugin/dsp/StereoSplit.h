#pragma once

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
typedef double Double2 __attribute__ ((vector_size (16)));
typedef float Float2 __attribute__ ((vector_size (8)));

// One biquad stage of both channels.
struct StagePair
{
    Double2 b0, b1, b2, a1, a2, s1, s2;

    void load (const Biquad& a, const Biquad& b) noexcept
    {
        b0 = Double2 { a.coeffs.b0, b.coeffs.b0 };
        b1 = Double2 { a.coeffs.b1, b.coeffs.b1 };
        b2 = Double2 { a.coeffs.b2, b.coeffs.b2 };
        a1 = Double2 { a.coeffs.a1, b.coeffs.a1 };
        a2 = Double2 { a.coeffs.a2, b.coeffs.a2 };
        s1 = Double2 { a.s1, b.s1 };
        s2 = Double2 { a.s2, b.s2 };
    }

    void store (Biquad& a, Biquad& b) const noexcept
    {
        a.s1 = s1[0];
        b.s1 = s1[1];
        a.s2 = s2[0];
        b.s2 = s2[1];
    }

    // Same arithmetic as Biquad::process, output rounded to float per lane.
    Float2 process (Float2 input) noexcept
    {
        const Double2 x = __builtin_convertvector (input, Double2);
        const Double2 y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return __builtin_convertvector (y, Float2);
    }
};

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
    StagePair st[stageCount];
    auto& a = crossover.channels[0];
    auto& b = crossover.channels[1];
    forEachStage (a, b, [&] (int k, const Biquad& x, const Biquad& y) { st[k].load (x, y); });

    for (int i = 0; i < numSamples; ++i)
    {
        const Float2 x = { first[i], second[i] };
        const Float2 lowRaw = st[lp1b].process (st[lp1a].process (x));
        const Float2 rest = st[hp1b].process (st[hp1a].process (x));
        const Float2 mid = st[lp2b].process (st[lp2a].process (rest));
        const Float2 high = st[hp2b].process (st[hp2a].process (rest));
        const Float2 compLow = st[clpb].process (st[clpa].process (lowRaw));
        const Float2 compHigh = st[chpb].process (st[chpa].process (lowRaw));
        const Float2 low = compHigh + compLow;

        left[0][i] = low[0];
        right[0][i] = low[1];
        left[1][i] = mid[0];
        right[1][i] = mid[1];
        left[2][i] = high[0];
        right[2][i] = high[1];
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
