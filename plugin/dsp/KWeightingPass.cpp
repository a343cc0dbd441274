#include "KWeightingPass.h"
#include "BiquadPair.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orvo
{

namespace
{
using Pair = DoublePair;
using Lanes = KWeightingPass::Lanes;

Pair loadPair (const double* p) noexcept
{
    Pair v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

void storePair (double* p, Pair v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

double energyOf (Pair y) noexcept
{
    const Pair squares = y * y;
    return squares[0] + squares[1];
}

// Adds one sample's energy to the block under way; a full block's sum goes
// to the list of completed ones.
struct BlockSums
{
    double sum;
    int fill;
    const int size;
    double* completed;
    int count = 0;

    explicit BlockSums (const Lanes& l, double* completedSums) noexcept
        : sum (l.sum), fill (l.fill), size (l.size), completed (completedSums)
    {
    }

    void add (double energy) noexcept
    {
        sum += energy;
        if (++fill == size)
        {
            completed[count++] = sum;
            sum = 0.0;
            fill = 0;
        }
    }

    int storeInto (Lanes& l) const noexcept
    {
        l.sum = sum;
        l.fill = fill;
        return count;
    }
};

// One stage of both channels, lanes first and first + 1, kept in registers
// over a run: what Biquad::process does, two channels at once.
struct StereoStage : BiquadPair
{
    StereoStage (const Lanes& l, int first) noexcept
        : BiquadPair { loadPair (l.b0 + first), loadPair (l.b1 + first), loadPair (l.b2 + first), loadPair (l.a1 + first),
                       loadPair (l.a2 + first), loadPair (l.s1 + first), loadPair (l.s2 + first) }
    {
    }

    void storeInto (Lanes& l, int first) const noexcept
    {
        storePair (l.s1 + first, s1);
        storePair (l.s2 + first, s2);
    }
};
} // namespace

#if defined(__x86_64__) || defined(__i386__)
namespace
{
// The four filters in one register, the high-pass lagging three samples
// behind the shelf; every lane adds and multiplies as Biquad::process does
// (AVX2 without FMA, whose fused rounding would differ). Needs lag shelf
// outputs waiting; leaves the newest lag waiting. Written with intrinsics,
// which move the halves of a register in one instruction each. The sums run
// in the same loop, where their chain of additions hides behind the
// filters' longer one.
__attribute__ ((target ("avx2")))
int pushWide (Lanes& l, const float* left, const float* right, int n, double* completedSums) noexcept
{
    BlockSums blocks (l, completedSums);
    static_assert (KWeightingPass::lag == 3, "three shelf outputs are kept in registers");
    const __m256d b0 = _mm256_load_pd (l.b0), b1 = _mm256_load_pd (l.b1), b2 = _mm256_load_pd (l.b2);
    const __m256d a1 = _mm256_load_pd (l.a1), a2 = _mm256_load_pd (l.a2);
    __m256d s1 = _mm256_load_pd (l.s1), s2 = _mm256_load_pd (l.s2);
    __m128d oldest = _mm_load_pd (l.waiting[0]), middle = _mm_load_pd (l.waiting[1]), newest = _mm_load_pd (l.waiting[2]);

    for (int j = 0; j < n; ++j)
    {
        const __m128 input = _mm_unpacklo_ps (_mm_load_ss (left + j), _mm_load_ss (right + j));
        const __m256d x = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_cvtps_pd (input)), oldest, 1);
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), s1);
        s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), s2);
        s2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));

        const __m128 rounded = _mm256_cvtpd_ps (y);
        const __m128d highPassOut = _mm_cvtps_pd (_mm_movehl_ps (rounded, rounded));
        const __m128d squares = _mm_mul_pd (highPassOut, highPassOut);
        blocks.add (_mm_cvtsd_f64 (_mm_add_sd (squares, _mm_unpackhi_pd (squares, squares))));

        oldest = middle;
        middle = newest;
        newest = _mm_cvtps_pd (rounded);
    }

    _mm256_store_pd (l.s1, s1);
    _mm256_store_pd (l.s2, s2);
    _mm_store_pd (l.waiting[0], oldest);
    _mm_store_pd (l.waiting[1], middle);
    _mm_store_pd (l.waiting[2], newest);
    return blocks.storeInto (l);
}
} // namespace
#endif

KWeightingPass::KWeightingPass (Biquad (&shelfFilters)[2], Biquad (&highPassFilters)[2], bool wideLanes,
                                double blockSum, int blockFill, int blockSize) noexcept
    : shelf (shelfFilters), highPass (highPassFilters), wide (wideLanes)
{
#if ! (defined(__x86_64__) || defined(__i386__))
    wide = false;
#endif
    const Biquad* filters[4] = { &shelf[0], &shelf[1], &highPass[0], &highPass[1] };
    for (int i = 0; i < 4; ++i)
    {
        const auto& f = *filters[i];
        lanes.b0[i] = f.coeffs.b0;
        lanes.b1[i] = f.coeffs.b1;
        lanes.b2[i] = f.coeffs.b2;
        lanes.a1[i] = f.coeffs.a1;
        lanes.a2[i] = f.coeffs.a2;
        lanes.s1[i] = f.s1;
        lanes.s2[i] = f.s2;
    }
    lanes.sum = blockSum;
    lanes.fill = blockFill;
    lanes.size = blockSize;
}

int KWeightingPass::push (const float* left, const float* right, int n, double* completedSums) noexcept
{
    if (n <= 0)
        return 0;

    if (! wide)
    {
        StereoStage first (lanes, 0), second (lanes, 2);
        BlockSums blocks (lanes, completedSums);
        for (int j = 0; j < n; ++j)
            blocks.add (energyOf (second.process (first.process (Pair { left[j], right[j] }))));
        first.storeInto (lanes, 0);
        second.storeInto (lanes, 2);
        return blocks.storeInto (lanes);
    }

    // The first samples of a call fill the wait for the high-pass.
    int j = 0;
    if (waitingCount < lag)
    {
        StereoStage first (lanes, 0);
        for (; j < n && waitingCount < lag; ++j)
            storePair (lanes.waiting[waitingCount++], first.process (Pair { left[j], right[j] }));
        first.storeInto (lanes, 0);
    }

#if defined(__x86_64__) || defined(__i386__)
    return pushWide (lanes, left + j, right + j, n - j, completedSums);
#else
    return 0;
#endif
}

int KWeightingPass::finish (double* completedSums) noexcept
{
    StereoStage second (lanes, 2);
    BlockSums blocks (lanes, completedSums);
    for (int i = 0; i < waitingCount; ++i)
        blocks.add (energyOf (second.process (loadPair (lanes.waiting[i]))));
    second.storeInto (lanes, 2);
    waitingCount = 0;

    Biquad* filters[4] = { &shelf[0], &shelf[1], &highPass[0], &highPass[1] };
    for (int i = 0; i < 4; ++i)
    {
        filters[i]->s1 = lanes.s1[i];
        filters[i]->s2 = lanes.s2[i];
    }
    return blocks.storeInto (lanes);
}

} // namespace orvo
