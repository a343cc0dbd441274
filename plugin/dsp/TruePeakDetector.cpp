#include "TruePeakDetector.h"
#include "CpuFeatures.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orvo
{

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

void TruePeakDetector::setPhases (int phases)
{
    phases = phases < 1 ? 1 : (phases > maxPhases ? maxPhases : phases);
    const int length = tapsPerPhase * phases;

    for (int p = 0; p < phases; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const int n = p + k * phases;
            const double x = (n - (length - 1) / 2.0) / phases;
            const double sinc = std::abs (x) < 1e-9 ? 1.0 : std::sin (pi * x) / (pi * x);
            const double window = 0.5 - 0.5 * std::cos (2.0 * pi * (n + 0.5) / length);
            coeffs[p][k] = static_cast<float> (sinc * window);
            sum += coeffs[p][k];
        }

        // Unit gain at DC for every phase.
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            coeffs[p][k] = static_cast<float> (coeffs[p][k] / sum);
            tapGroups[k][p / lanes][p % lanes] = coeffs[p][k];
            std::fill (std::begin (tapBroadcast[p][k]), std::end (tapBroadcast[p][k]), coeffs[p][k]);
        }
    }

    phaseCount = phases;
    largestTapSum = 0.0;
    for (int p = 0; p < phases; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < tapsPerPhase; ++k)
            sum += std::fabs (coeffs[p][k]);
        largestTapSum = std::max (largestTapSum, sum);
    }
}

void TruePeakDetector::clear() noexcept
{
    for (auto& channel : delayLine)
        for (auto& sample : channel)
            sample = 0.0f;
    delayIndex = 0;
}

float TruePeakDetector::channelPeakAnyCount (const float* newest) const noexcept
{
    float peak = 0.0f;
    for (int p = 0; p < phaseCount; ++p)
    {
        float y = 0.0f;
        for (int k = 0; k < tapsPerPhase; ++k)
            y += coeffs[p][k] * newest[-k];
        peak = maxKeepingNaN (std::fabs (y), peak);
    }
    return peak;
}

// The helpers below are always inlined, so no eight-lane value ever crosses
// a call between code built with and without AVX. (GCC gives this warning
// at the end of the file, hence no pop.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
using Narrow = float __attribute__ ((vector_size (16)));
using Wide = float __attribute__ ((vector_size (32)));
using NarrowBits = std::int32_t __attribute__ ((vector_size (16)));
using WideBits = std::int32_t __attribute__ ((vector_size (32)));

template <typename V> struct BitsOf;
template <> struct BitsOf<Narrow> { using Type = NarrowBits; };
template <> struct BitsOf<Wide> { using Type = WideBits; };

template <typename V>
constexpr int lanesOf = static_cast<int> (sizeof (V) / sizeof (float));

// The same NaN-keeping maximum and magnitude as for four lanes, at any width.
template <typename V>
__attribute__ ((always_inline)) inline V largerKeepingNaN (V a, V b) noexcept
{
    using Bits = typename BitsOf<V>::Type;
    const Bits takeA = (a > b) | (a != a);
    return (V) (((Bits) a & takeA) | ((Bits) b & ~takeA));
}

template <typename V>
__attribute__ ((always_inline)) inline V absolute (V y) noexcept
{
    using Bits = typename BitsOf<V>::Type;
    return (V) ((Bits) y & 0x7fffffff);
}

constexpr int maxPhases = TruePeakDetector::maxPhases;
constexpr int tapsPerPhase = TruePeakDetector::tapsPerPhase;

// Every tap of the detector repeated in eight lanes.
using Taps = float[maxPhases][tapsPerPhase][8];

// Magnitudes of the phases firstPhase.. for the lanes x tiles samples at
// samples[0..]; samples[-11..-1] hold the older input. Each phase and tile
// is its own chain of sums, so several chains run at once; every chain adds
// its taps in order 0..11, as a scalar sum would.
template <typename V, int firstPhase, int phases, int tiles>
__attribute__ ((always_inline)) inline void samplePeaks (const Taps& taps, const float* samples, V* largest) noexcept
{
    constexpr int lanes = lanesOf<V>;
    V y[static_cast<unsigned> (tiles)][static_cast<unsigned> (phases)] = {};
    for (int k = 0; k < tapsPerPhase; ++k)
        for (int t = 0; t < tiles; ++t)
        {
            V x;
            std::memcpy (&x, samples + lanes * t - k, sizeof (x));
            for (int p = 0; p < phases; ++p)
            {
                V tap;
                std::memcpy (&tap, taps[firstPhase + p][k], sizeof (tap));
                y[t][p] += tap * x;
            }
        }

    for (int t = 0; t < tiles; ++t)
        for (int p = 0; p < phases; ++p)
            largest[t] = largerKeepingNaN (largest[t], absolute (y[t][p]));
}

template <typename V, int phases, int tiles>
__attribute__ ((always_inline)) inline void interpolateTiles (const Taps& taps, const float* samples, float* peaks) noexcept
{
    V largest[static_cast<unsigned> (tiles)] = {};
    samplePeaks<V, 0, 4, tiles> (taps, samples, largest);
    if constexpr (phases >= 8)
        samplePeaks<V, 4, 4, tiles> (taps, samples, largest);
    if constexpr (phases >= 16)
    {
        samplePeaks<V, 8, 4, tiles> (taps, samples, largest);
        samplePeaks<V, 12, 4, tiles> (taps, samples, largest);
    }
    std::memcpy (peaks, largest, sizeof (largest));
}

// Eight chains of sums at a time (two tiles, four phases per pass) keep the
// SIMD units busy without running out of registers. count is a multiple of
// eight; with eight lanes a last lone tile of eight samples runs on its own.
template <typename V, int phases>
__attribute__ ((always_inline)) inline void interpolate (const Taps& taps, const float* samples, float* peaks, int count) noexcept
{
    constexpr int step = 2 * lanesOf<V>;
    int t = 0;
    for (; t + step <= count; t += step)
        interpolateTiles<V, phases, 2> (taps, samples + t, peaks + t);
    if (t < count)
        interpolateTiles<V, phases, 1> (taps, samples + t, peaks + t);
}

template <typename V>
__attribute__ ((always_inline)) inline void interpolateAnyGroupCount (const Taps& taps, int phaseCount, const float* samples,
                                                                      float* peaks, int count) noexcept
{
    switch (phaseCount)
    {
        case 4:  interpolate<V, 4> (taps, samples, peaks, count); break;
        case 8:  interpolate<V, 8> (taps, samples, peaks, count); break;
        default: interpolate<V, 16> (taps, samples, peaks, count); break;
    }
}
} // namespace

void TruePeakDetector::interpolateRun (const float* samples, float* peaks, int count) const noexcept
{
    interpolateAnyGroupCount<Narrow> (tapBroadcast, phaseCount, samples, peaks, count);
}

#if defined(__x86_64__) || defined(__i386__)
// Compiled for AVX2 without FMA: a fused multiply-add would round
// differently from process().
__attribute__ ((target ("avx2")))
void TruePeakDetector::interpolateRunWide (const float* samples, float* peaks, int count) const noexcept
{
    interpolateAnyGroupCount<Wide> (tapBroadcast, phaseCount, samples, peaks, count);
}
#else
void TruePeakDetector::interpolateRunWide (const float* samples, float* peaks, int count) const noexcept
{
    interpolateRun (samples, peaks, count);
}
#endif

bool TruePeakDetector::cpuHasWideLanes() noexcept
{
    return cpuHasAvx2();
}

void TruePeakDetector::processBlock (const float* left, const float* right, float* peaksLeft, float* peaksRight, int n) noexcept
{
    constexpr int history = tapsPerPhase - 1;
    constexpr int chunk = 64;
    const bool vectorised = phaseCount == 4 || phaseCount == 8 || phaseCount == 16;

    int done = 0;
    constexpr int step = 2 * lanes; // a multiple of every tile size used below
    while (vectorised && n - done >= step)
    {
        const int run = std::min (chunk, (n - done) / step * step);

        // The 11 newest samples of the delay line, oldest first, then the run.
        float samples[2][history + chunk];
        const float* inputs[2] = { left + done, right + done };
        float* outputs[2] = { peaksLeft + done, peaksRight + done };
        for (int ch = 0; ch < 2; ++ch)
        {
            std::memcpy (samples[ch], &delayLine[ch][delayIndex + 1], sizeof (float) * history);
            std::memcpy (samples[ch] + history, inputs[ch], sizeof (float) * (size_t) run);

            if (wideLanes)
                interpolateRunWide (samples[ch] + history, outputs[ch], run);
            else
                interpolateRun (samples[ch] + history, outputs[ch], run);

            // The newest 12 samples become the delay line, oldest first.
            const float* newest = samples[ch] + history + run - tapsPerPhase;
            std::memcpy (delayLine[ch], newest, sizeof (float) * tapsPerPhase);
            std::memcpy (delayLine[ch] + tapsPerPhase, newest, sizeof (float) * tapsPerPhase);
        }

        delayIndex = 0;
        done += run;
    }

    for (; done < n; ++done)
        process (left[done], right[done], peaksLeft[done], peaksRight[done]);
}

namespace
{
// Largest magnitude of the samples and of largest, eight at a time in two
// chains of four lanes; a NaN among them gives NaN.
float largestMagnitude (const float* x, int count, float largest) noexcept
{
    if (largest != largest)
        return largest;

    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneBits = std::int32_t __attribute__ ((vector_size (16)));
    Lanes chains[2] = { { largest, largest, largest, largest }, { largest, largest, largest, largest } };
    LaneBits broken = {};
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int c = 0; c < 2; ++c)
        {
            Lanes v;
            std::memcpy (&v, x + i + 4 * c, sizeof (v));
            const Lanes a = (Lanes) ((LaneBits) v & 0x7fffffff);
            chains[c] = a > chains[c] ? a : chains[c];
            broken |= a != a;
        }
    const Lanes both = chains[0] > chains[1] ? chains[0] : chains[1];
    largest = std::max (std::max (both[0], both[1]), std::max (both[2], both[3]));
    bool anyBroken = (broken[0] | broken[1] | broken[2] | broken[3]) != 0;
    for (; i < count; ++i)
    {
        const float a = std::fabs (x[i]);
        largest = a > largest ? a : largest;
        anyBroken = anyBroken || a != a;
    }
    return anyBroken ? std::numeric_limits<float>::quiet_NaN() : largest;
}
} // namespace

bool TruePeakDetector::staysWithin (const float* left, const float* right, int n, float level) const noexcept
{
    const float largest = largestMagnitude (left, n, largestMagnitude (right, n, 0.0f));
    return staysWithin (largest, level);
}

bool TruePeakDetector::staysWithin (float largestInput, float level) const noexcept
{
    // Every interpolated point also reaches back into the delay line.
    const float largest = largestMagnitude (delayLine[0], tapsPerPhase, largestMagnitude (delayLine[1], tapsPerPhase, largestInput));

    // A float sum of 12 products differs from the exact sum by at most about
    // 12 * 2^-24 times the sum of their magnitudes; the margins below are far
    // wider, the absolute one covering subnormal products. A NaN never
    // compares as within.
    const double reach = static_cast<double> (largest) * largestTapSum * (1.0 + 1.0e-5) + 1.0e-40;
    return reach <= static_cast<double> (level);
}

void TruePeakDetector::skip (const float* left, const float* right, int n) noexcept
{
    if (n < tapsPerPhase)
    {
        for (int i = 0; i < n; ++i)
            pushToDelayLine (left[i], right[i]);
        return;
    }

    // The newest 12 samples become the delay line, oldest first.
    const float* newest[2] = { left + n - tapsPerPhase, right + n - tapsPerPhase };
    for (int ch = 0; ch < 2; ++ch)
    {
        std::memcpy (delayLine[ch], newest[ch], sizeof (float) * tapsPerPhase);
        std::memcpy (delayLine[ch] + tapsPerPhase, newest[ch], sizeof (float) * tapsPerPhase);
    }
    delayIndex = 0;
}

} // namespace orvo
