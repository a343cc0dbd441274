#pragma once

#include "CpuFeatures.h"

namespace orvo
{
// The limiter's inter-sample peak estimator: for each stereo sample, every
// channel's largest absolute value interpolated between the samples 6 and 5
// steps back. It reaches no further ahead than the newest sample (the
// limiter's latency leaves no more), but further back than a symmetric
// interpolator could, and its taps keep the response flat up to high
// frequencies, where the square-like waves of a clipped signal put their
// inter-sample peaks: the taps ahead are a plain truncated sinc (a taper
// there would weigh down the few samples it has), the taps behind taper off.
class LimiterPeakEstimator
{
public:
    static constexpr int aheadTaps = 6;    // the samples 5..0 steps back
    static constexpr int behindTaps = 10;  // the samples 6..15 steps back
    static constexpr int taps = aheadTaps + behindTaps;
    static constexpr int maxPhases = 16;

    int phaseCount = 0;
    bool wideLanes = cpuHasAvx2();   // eight samples at a time (same results as four)

    LimiterPeakEstimator() { setPhases (4); }

    // Designs the taps for points (p + 0.5) / phases of the way, p < phases (1..16).
    void setPhases (int phases) noexcept;

    // Clears the history; the design stays.
    void clear() noexcept;

    // Pushes n stereo samples; peaks*[t] is each channel's largest
    // interpolated magnitude around the sample 6 steps before left[t].
    void processBlock (const float* left, const float* right, float* peaksLeft, float* peaksRight, int n) noexcept;

    // Pushes n stereo samples without estimating, so that estimates resumed
    // later start from the right history.
    void skip (const float* left, const float* right, int n) noexcept;

private:
    using Lanes = float __attribute__ ((vector_size (16)));
    static constexpr int lanes = 4;
    static constexpr int history = taps - 1;
    static constexpr int chunk = 64;

    // Every tap repeated in all four lanes; the lanes are four consecutive samples.
    Lanes tapBroadcast[maxPhases][taps] {};
    // The newest taps - 1 samples of each channel, oldest first.
    float past[2][history] {};

    void interpolateRun (const float* samples, float* peaks, int count) const noexcept;
    void interpolateRunWide (const float* samples, float* peaks, int count) const noexcept;
};
} // namespace orvo
