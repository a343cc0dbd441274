#include "TruePeakDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
            tapBroadcast[p][k] = Lanes { coeffs[p][k], coeffs[p][k], coeffs[p][k], coeffs[p][k] };
        }
    }

    phaseCount = phases;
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

// Magnitudes of the phases firstPhase.. for the 4 x tiles samples at
// samples[0..]; samples[-11..-1] hold the older input. Each phase and tile
// is its own chain of sums, so several chains run at once.
template <int firstPhase, int phases, int tiles>
inline void TruePeakDetector::samplePeaks (const float* samples, Lanes* largest) const noexcept
{
    Lanes y[static_cast<unsigned> (tiles)][static_cast<unsigned> (phases)] = {};
    for (int k = 0; k < tapsPerPhase; ++k)
        for (int t = 0; t < tiles; ++t)
        {
            Lanes x;
            std::memcpy (&x, samples + lanes * t - k, sizeof (x));
            for (int p = 0; p < phases; ++p)
                y[t][p] += tapBroadcast[firstPhase + p][k] * x;
        }

    for (int t = 0; t < tiles; ++t)
        for (int p = 0; p < phases; ++p)
            largest[t] = maxKeepingNaN (largest[t], magnitude (y[t][p]));
}

template <int phases>
void TruePeakDetector::interpolateRun (const float* samples, float* peaks, int count) const noexcept
{
    // Eight chains of sums at a time (two tiles of four samples, four phases
    // per pass) keep the SIMD units busy without running out of registers.
    constexpr int tiles = 2;
    constexpr int step = lanes * tiles;

    for (int t = 0; t + step <= count; t += step)
    {
        Lanes largest[tiles] = {};
        samplePeaks<0, 4, tiles> (samples + t, largest);
        if constexpr (phases >= 8)
            samplePeaks<4, 4, tiles> (samples + t, largest);
        if constexpr (phases >= 16)
        {
            samplePeaks<8, 4, tiles> (samples + t, largest);
            samplePeaks<12, 4, tiles> (samples + t, largest);
        }
        std::memcpy (peaks + t, largest, sizeof (largest));
    }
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

            switch (phaseCount)
            {
                case 4:  interpolateRun<4> (samples[ch] + history, outputs[ch], run); break;
                case 8:  interpolateRun<8> (samples[ch] + history, outputs[ch], run); break;
                default: interpolateRun<16> (samples[ch] + history, outputs[ch], run); break;
            }
        }

        for (int j = std::max (0, run - tapsPerPhase); j < run; ++j)
            pushToDelayLine (inputs[0][j], inputs[1][j]);
        done += run;
    }

    for (; done < n; ++done)
        process (left[done], right[done], peaksLeft[done], peaksRight[done]);
}

} // namespace orvo
