#include "LimiterPeakEstimator.h"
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

template <int groups>
void LimiterPeakEstimator::interpolateRun (const float* samples, float* peaks, int count) const noexcept
{
    const int magnitudeMask = 0x7fffffff;
    using Bits = int __attribute__ ((vector_size (16)));
    const Bits noSign = { magnitudeMask, magnitudeMask, magnitudeMask, magnitudeMask };

    constexpr int tiles = 2;
    for (int t = 0; t < count; t += lanes * tiles)
    {
        Lanes largest[tiles] = {};
        for (int g = 0; g < groups; ++g)
        {
            Lanes y[tiles][lanes] = {};
            for (int k = 0; k < taps; ++k)
                for (int tile = 0; tile < tiles; ++tile)
                {
                    Lanes x;
                    std::memcpy (&x, samples + t + lanes * tile - k, sizeof (x));
                    for (int q = 0; q < lanes; ++q)
                        y[tile][q] += tapBroadcast[lanes * g + q][k] * x;
                }
            // A NaN compares false and is dropped here; the limiter ignores
            // a NaN estimate anyway.
            for (int tile = 0; tile < tiles; ++tile)
                for (int q = 0; q < lanes; ++q)
                {
                    const Lanes m = (Lanes) ((Bits) y[tile][q] & noSign);
                    largest[tile] = m > largest[tile] ? m : largest[tile];
                }
        }
        std::memcpy (peaks + t, largest, sizeof (largest));
    }
}

void LimiterPeakEstimator::processBlock (const float* left, const float* right, float* peaksLeft, float* peaksRight,
                                         int n) noexcept
{
    // The history, then the run, then room for the last tile to read past the run.
    constexpr int padding = 2 * lanes;
    float samples[history + chunk + padding] {};
    float peaks[chunk + padding];
    const float* inputs[2] = { left, right };
    float* outputs[2] = { peaksLeft, peaksRight };
    const int groups = (phaseCount + lanes - 1) / lanes;

    for (int done = 0; done < n; done += chunk)
    {
        const int run = std::min (chunk, n - done);
        for (int ch = 0; ch < 2; ++ch)
        {
            std::memcpy (samples, past[ch], sizeof (float) * history);
            std::memcpy (samples + history, inputs[ch] + done, sizeof (float) * (size_t) run);

            switch (groups)
            {
                case 1:  interpolateRun<1> (samples + history, peaks, run); break;
                case 2:  interpolateRun<2> (samples + history, peaks, run); break;
                case 3:  interpolateRun<3> (samples + history, peaks, run); break;
                default: interpolateRun<4> (samples + history, peaks, run); break;
            }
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
