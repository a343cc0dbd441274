#pragma once

#include "CpuFeatures.h"

namespace orvo
{
// Linear-phase low-pass that takes away the top of the band, from 0.42 of
// the rate up to the Nyquist frequency. A soft clip run at the host rate
// fills that band with aliases, and bright audio driven hard puts much of
// its energy there; the peaks that band makes between samples cannot be
// estimated from a short look-ahead, while without it a limiter's
// inter-sample estimates hold. The output is delayed by `delay` samples.
class TopBandLowpass
{
public:
    static constexpr int delay = 24;              // half the length
    static constexpr int length = 2 * delay + 1;
    static constexpr double cutoff = 0.42;        // half-amplitude point, as a fraction of the rate

    TopBandLowpass();

    bool wideLanes = cpuHasAvx2();   // eight samples at a time (same results as four)

    // Clears the history; the design stays.
    void clear() noexcept;

    // Filters n stereo samples in place.
    void process (float* left, float* right, int n) noexcept;

    // Pushes n stereo samples into the history without filtering, so that
    // filtering resumed later starts from the right samples.
    void push (const float* left, const float* right, int n) noexcept;

    // The unfiltered sample `age` steps before the newest one pushed (0 = newest).
    float recent (int channel, int age) const noexcept { return past[channel][history - 1 - age]; }

private:
    static constexpr int history = length - 1;
    static constexpr int chunk = 64;

    float taps[length] {};
    // The newest `history` input samples of each channel, oldest first.
    float past[2][history] {};
};
} // namespace orvo
