#include "TopBandLowpass.h"
#include "SampleHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0, by its series.
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}
} // namespace

TopBandLowpass::TopBandLowpass()
{
    // Kaiser-windowed sinc; beta 7 keeps the stop band about 70 dB down.
    constexpr double beta = 7.0;
    double h[length], sum = 0.0;
    for (int k = 0; k < length; ++k)
    {
        const int offset = k - delay;
        const double sinc = offset == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * offset) / (pi * offset);
        const double r = (double) offset / (delay + 1);
        h[k] = sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
        sum += h[k];
    }
    for (int k = 0; k < length; ++k)
        taps[k] = (float) (h[k] / sum);   // unit gain at DC; symmetric, as the filter relies on
}

void TopBandLowpass::clear() noexcept
{
    for (auto& channel : past)
        std::fill (channel, channel + history, 0.0f);
}

namespace
{
// One run through the symmetric taps: newest points at the run, with the
// filter's history before it. Tap by tap over the whole run, so the inner
// loop runs across samples; each symmetric pair of taps shares a multiply.
__attribute__ ((always_inline)) inline void filterRun (const float* taps, const float* newest, float* out, int run) noexcept
{
    constexpr int delay = TopBandLowpass::delay, length = TopBandLowpass::length;
    const float centre = taps[delay];
    for (int t = 0; t < run; ++t)
        out[t] = centre * newest[t - delay];
    for (int k = 0; k < delay; ++k)
    {
        const float c = taps[k];
        const float* nearer = newest - k;
        const float* farther = newest - (length - 1 - k);
        for (int t = 0; t < run; ++t)
            out[t] += c * (nearer[t] + farther[t]);
    }
}

void filterRunNarrow (const float* taps, const float* newest, float* out, int run) noexcept
{
    filterRun (taps, newest, out, run);
}

#if defined(__x86_64__) || defined(__i386__)
// Eight samples at a time where the processor has AVX2; without FMA, so that
// every sample is rounded exactly as in the narrow form.
__attribute__ ((target ("avx2"))) void filterRunWide (const float* taps, const float* newest, float* out, int run) noexcept
{
    filterRun (taps, newest, out, run);
}
#else
void filterRunWide (const float* taps, const float* newest, float* out, int run) noexcept
{
    filterRun (taps, newest, out, run);
}
#endif
} // namespace

void TopBandLowpass::process (float* left, float* right, int n) noexcept
{
    float samples[history + chunk];
    float out[chunk];
    float* channels[2] = { left, right };

    for (int done = 0; done < n; done += chunk)
    {
        const int run = std::min (chunk, n - done);
        for (int ch = 0; ch < 2; ++ch)
        {
            float* io = channels[ch] + done;
            std::memcpy (samples, past[ch], sizeof (float) * history);
            std::memcpy (samples + history, io, sizeof (float) * (size_t) run);
            if (wideLanes)
                filterRunWide (taps, samples + history, out, run);
            else
                filterRunNarrow (taps, samples + history, out, run);
            std::memcpy (io, out, sizeof (float) * (size_t) run);
            std::memcpy (past[ch], samples + run, sizeof (float) * history);
        }
    }
}

void TopBandLowpass::push (const float* left, const float* right, int n) noexcept
{
    pushIntoHistory (past[0], history, left, n);
    pushIntoHistory (past[1], history, right, n);
}
} // namespace orvo
