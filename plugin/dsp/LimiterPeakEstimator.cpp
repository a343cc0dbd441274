#include "LimiterPeakEstimator.h"
#include "CpuFeatures.h"
#include "SampleHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Raised-cosine taper that reaches zero `reach` samples from the point.
double taper (double offset, double reach) noexcept
{
    if (std::abs (offset) >= reach)
        return 0.0;
    const double c = std::cos (0.5 * pi * offset / reach);
    return c * c;
}
} // namespace

void LimiterPeakEstimator::setPhases (int phases) noexcept
{
    phases = std::clamp (phases, 1, maxPhases);
    // The taper ahead reaches well past the last tap (nearly flat there);
    // behind it ends just past the oldest tap.
    constexpr double aheadReach = 10.0, behindReach = behindTaps + 0.5;

    for (int p = 0; p < maxPhases; ++p)
    {
        // Phases past the count repeat the last one, so that whole groups of
        // four can run without changing the largest value.
        const double point = (std::min (p, phases - 1) + 0.5) / phases;
        double h[taps], sum = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            const double offset = (aheadTaps - k) - point;   // sample time minus the point
            const double sinc = std::sin (pi * offset) / (pi * offset);
            h[k] = sinc * taper (offset, offset > 0.0 ? aheadReach : behindReach);
            sum += h[k];
        }
        // Unit gain at DC.
        for (int k = 0; k < taps; ++k)
        {
            const float c = (float) (h[k] / sum);
            tapBroadcast[p][k] = Lanes { c, c, c, c };
        }
    }
    phaseCount = phases;
}

void LimiterPeakEstimator::clear() noexcept
{
    for (auto& channel : past)
        std::fill (channel, channel + history, 0.0f);
}

namespace
{
using Narrow = float __attribute__ ((vector_size (16)));
using Wide = float __attribute__ ((vector_size (32)));

// The integer vector of the same lanes, for clearing sign bits.
template <typename V> struct BitsOf;
template <> struct BitsOf<Narrow> { using Type = int __attribute__ ((vector_size (16))); };
template <> struct BitsOf<Wide> { using Type = int __attribute__ ((vector_size (32))); };

// The estimates of one run: two tiles of `width` consecutive samples at a
// time, four phases per pass. Taps are read as scalars from the four-lane
// table and broadcast; every lane is rounded as in the four-lane form.
template <typename V, int groups, typename Table>
__attribute__ ((always_inline)) inline void interpolateTiles (const Table& tapBroadcast, const float* samples, float* peaks,
                                                            int count) noexcept
{
    using Bits = typename BitsOf<V>::Type;
    constexpr int width = (int) (sizeof (V) / sizeof (float));
    constexpr int tiles = 2, phasesPerPass = 4;
    const Bits noSign = Bits {} + 0x7fffffff;

    for (int t = 0; t < count; t += width * tiles)
    {
        V largest[tiles] = {};
        for (int g = 0; g < groups; ++g)
        {
            V y[tiles][phasesPerPass] = {};
            for (int k = 0; k < LimiterPeakEstimator::taps; ++k)
                for (int tile = 0; tile < tiles; ++tile)
                {
                    V x;
                    std::memcpy (&x, samples + t + width * tile - k, sizeof (x));
                    for (int q = 0; q < phasesPerPass; ++q)
                        y[tile][q] += tapBroadcast[phasesPerPass * g + q][k][0] * x;
                }
            // A NaN compares false and is dropped here; the limiter ignores
            // a NaN estimate anyway.
            for (int tile = 0; tile < tiles; ++tile)
                for (int q = 0; q < phasesPerPass; ++q)
                {
                    const V m = (V) ((Bits) y[tile][q] & noSign);
                    largest[tile] = m > largest[tile] ? m : largest[tile];
                }
        }
        std::memcpy (peaks + t, largest, sizeof (largest));
    }
}

template <typename V, typename Table>
__attribute__ ((always_inline)) inline void interpolateAnyGroups (const Table& taps, int groups, const float* samples, float* peaks,
                                                                int count) noexcept
{
    switch (groups)
    {
        case 1:  interpolateTiles<V, 1> (taps, samples, peaks, count); break;
        case 2:  interpolateTiles<V, 2> (taps, samples, peaks, count); break;
        case 3:  interpolateTiles<V, 3> (taps, samples, peaks, count); break;
        default: interpolateTiles<V, 4> (taps, samples, peaks, count); break;
    }
}
} // namespace

void LimiterPeakEstimator::interpolateRun (const float* samples, float* peaks, int count) const noexcept
{
    interpolateAnyGroups<Narrow> (tapBroadcast, (phaseCount + lanes - 1) / lanes, samples, peaks, count);
}

#if defined(__x86_64__) || defined(__i386__)
// Compiled for AVX2 without FMA, so that the eight-lane estimates equal the
// four-lane ones.
__attribute__ ((target ("avx2"))) void LimiterPeakEstimator::interpolateRunWide (const float* samples, float* peaks,
                                                                                int count) const noexcept
{
    interpolateAnyGroups<Wide> (tapBroadcast, (phaseCount + lanes - 1) / lanes, samples, peaks, count);
}
#else
void LimiterPeakEstimator::interpolateRunWide (const float* samples, float* peaks, int count) const noexcept
{
    interpolateRun (samples, peaks, count);
}
#endif

void LimiterPeakEstimator::processBlock (const float* left, const float* right, float* peaksLeft, float* peaksRight,
                                         int n) noexcept
{
    // The history, then the run, then room for the last tile to read past the run.
    constexpr int padding = 16;   // two tiles of eight
    float samples[history + chunk + padding] {};
    float peaks[chunk + padding];
    const float* inputs[2] = { left, right };
    float* outputs[2] = { peaksLeft, peaksRight };

    for (int done = 0; done < n; done += chunk)
    {
        const int run = std::min (chunk, n - done);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::memcpy (samples, past[ch], sizeof (float) * history);
            std::memcpy (samples + history, inputs[ch] + done, sizeof (float) * (size_t) run);

            if (wideLanes)
                interpolateRunWide (samples + history, peaks, run);
            else
                interpolateRun (samples + history, peaks, run);
            std::memcpy (outputs[ch] + done, peaks, sizeof (float) * (size_t) run);
            std::memcpy (past[ch], samples + run, sizeof (float) * history);
        }
    }
}

void LimiterPeakEstimator::skip (const float* left, const float* right, int n) noexcept
{
    pushIntoHistory (past[0], history, left, n);
    pushIntoHistory (past[1], history, right, n);
}
} // namespace orvo
