#pragma once

#include <cstdint>

namespace orvo
{

// Polyphase true-peak interpolator: 12 taps per phase, up to 16 phases. For
// each stereo sample it returns every channel's largest absolute value over
// the interpolated points between the samples 6 and 5 steps back.
class TruePeakDetector
{
public:
    static constexpr int tapsPerPhase = 12;
    static constexpr int maxPhases = 16;

    float coeffs[maxPhases][tapsPerPhase] {};
    // Each sample is stored twice (at i and i + 12) so the newest 12 always
    // lie contiguous.
    float delayLine[2][2 * tapsPerPhase] {};
    int delayIndex = 0;
    int phaseCount = 0;
    // The largest sum of tap magnitudes among the phases in use.
    double largestTapSum = 0.0;
    // processBlock() uses eight lanes (AVX2) where the processor has them;
    // both widths give the same results.
    bool wideLanes = cpuHasWideLanes();

    TruePeakDetector() { setPhases (4); }

    // Designs phases 0..phases-1 (1..16); later phases keep their old taps.
    void setPhases (int phases);

    // Clears the delay line; the design stays.
    void clear() noexcept;

    // Pushes one stereo sample; gives each channel's largest interpolated magnitude.
    void process (float left, float right, float& peakLeft, float& peakRight) noexcept
    {
        const int i = delayIndex;
        pushToDelayLine (left, right);

        const float* newestLeft = &delayLine[0][i + tapsPerPhase];
        const float* newestRight = &delayLine[1][i + tapsPerPhase];

        switch (phaseCount)
        {
            case 4:  peakLeft = channelPeak<1> (newestLeft); peakRight = channelPeak<1> (newestRight); break;
            case 8:  peakLeft = channelPeak<2> (newestLeft); peakRight = channelPeak<2> (newestRight); break;
            case 16: peakLeft = channelPeak<4> (newestLeft); peakRight = channelPeak<4> (newestRight); break;
            default: peakLeft = channelPeakAnyCount (newestLeft); peakRight = channelPeakAnyCount (newestRight); break;
        }
    }

    // The same as n calls of process(), with the results stored per sample,
    // but four consecutive samples are interpolated at once.
    void processBlock (const float* left, const float* right, float* peaksLeft, float* peaksRight, int n) noexcept;

    // True when no magnitude that process() would give for these n samples
    // can exceed level: the largest input magnitude they reach (the delay
    // line's included) times the largest sum of tap magnitudes of a phase,
    // with room for the rounding of the sums. A NaN input never stays within.
    bool staysWithin (const float* left, const float* right, int n, float level) const noexcept;

    // The same, given the largest magnitude among the n samples instead of
    // the samples themselves.
    bool staysWithin (float largestInput, float level) const noexcept;

    // Pushes n stereo samples without interpolating, so that later calls
    // start from the right history.
    void skip (const float* left, const float* right, int n) noexcept;

private:
    // Four phases side by side in one SIMD register (SSE on x86, NEON on ARM).
    // Every lane adds its taps in order 0..11 exactly as a scalar sum would;
    // only the phases run in parallel.
    using Lanes = float __attribute__ ((vector_size (16)));
    using LaneBits = std::int32_t __attribute__ ((vector_size (16)));
    static constexpr int lanes = 4;
    static constexpr int maxGroups = maxPhases / lanes;

    // The taps laid out tap-major for process(): group g of tap k holds
    // phases 4g..4g+3.
    Lanes tapGroups[tapsPerPhase][maxGroups] {};
    // Every tap repeated eight times for processBlock(), where the lanes are
    // consecutive samples; four-lane code reads the first four.
    static constexpr int maxLanes = 8;
    alignas (32) float tapBroadcast[maxPhases][tapsPerPhase][maxLanes] {};

    // Larger of two magnitudes, where a NaN in either one wins, so that a
    // broken input shows in the result instead of vanishing. Branch-free.
    static float maxKeepingNaN (float a, float b) noexcept { return (a > b || a != a) ? a : b; }

    static Lanes maxKeepingNaN (Lanes a, Lanes b) noexcept
    {
        const LaneBits takeA = (a > b) | (a != a);
        return (Lanes) (((LaneBits) a & takeA) | ((LaneBits) b & ~takeA));
    }

    static Lanes magnitude (Lanes y) noexcept
    {
        const LaneBits noSign = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        return (Lanes) ((LaneBits) y & noSign);
    }

    template <int groups>
    float channelPeak (const float* newest) const noexcept
    {
        Lanes y[static_cast<unsigned> (groups)] = {};
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const float x = newest[-k];
            const Lanes sample = { x, x, x, x };
            for (int g = 0; g < groups; ++g)
                y[g] += tapGroups[k][g] * sample;
        }

        Lanes largest = magnitude (y[0]);
        for (int g = 1; g < groups; ++g)
            largest = maxKeepingNaN (largest, magnitude (y[g]));

        return maxKeepingNaN (maxKeepingNaN (largest[0], largest[1]), maxKeepingNaN (largest[2], largest[3]));
    }

    // Phase counts other than 4, 8 and 16, one phase at a time.
    float channelPeakAnyCount (const float* newest) const noexcept;

    static bool cpuHasWideLanes() noexcept;

    // Interpolates one channel's run, four or eight samples per register.
    void interpolateRun (const float* samples, float* peaks, int count) const noexcept;
    void interpolateRunWide (const float* samples, float* peaks, int count) const noexcept;

    void pushToDelayLine (float left, float right) noexcept
    {
        const int i = delayIndex;
        delayLine[0][i] = left;
        delayLine[0][i + tapsPerPhase] = left;
        delayLine[1][i] = right;
        delayLine[1][i + tapsPerPhase] = right;
        delayIndex = i + 1 == tapsPerPhase ? 0 : i + 1;
    }
};

} // namespace orvo
