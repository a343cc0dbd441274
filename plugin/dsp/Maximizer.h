#pragma once
#include "LimiterPeakEstimator.h"
#include "TopBandLowpass.h"
#include "TruePeakDetector.h"

#include <atomic>
#include <vector>

namespace orvo
{
// Stereo look-ahead peak limiter. The audio is delayed by w + 5 samples while
// a gain computer per channel takes the gain each peak needs, holds the
// smallest over the look-ahead, releases it and smooths it so that the full
// reduction lands exactly when the peak leaves the delay. A final clamp keeps
// every sample within the ceiling.
class Maximizer
{
public:
    // One channel's gain computer: sliding minimum, release stages, moving
    // average and the delay that aligns a shorter look-ahead with the audio.
    struct GainPath
    {
        std::vector<float> values;     // sliding-minimum candidates
        std::vector<float> boxcar;     // last `look` stage outputs
        std::vector<float> delayRing;  // delays the smoothed gain by extraDelay
        std::vector<int> stamps;       // sample time of each candidate
        int capacity = 4;
        int look = 2;
        int extraDelay = 0;
        int head = 0;
        int tail = 0;
        int time = 0;
        int boxcarIndex = 0;
        int delayIndex = 0;
        double sum = 2.0;
        // The release stages are kept in double: in float a slow stage stops
        // short of unity once its step falls below half a float step, and
        // would hold a lasting reduction.
        double stage1 = 1.0;
        double stage2 = 1.0;

        // Sizes the rings for a full look-ahead of w samples and resets them.
        void prepare (int w);
        // Back to unity gain with the look-ahead of w; sizes stay (no allocation).
        void reset (int w) noexcept;
    };

    std::atomic<float> gainReductionDb { 0.0f };   // largest since the window last took it, dB, <= 60
    double sampleRate = 44100.0;
    int window = 265;           // w = max(round(0.006 x rate), 8)
    int latencySamples = 270;   // w + 5
    std::vector<float> delayFirst;    // w + 6 samples
    std::vector<float> delaySecond;
    std::vector<float> filteredFirst;   // the input without its top band, same length, where kept
    std::vector<float> filteredSecond;
    int filteredRun = 0;              // samples for which the filtered copy has been kept, up to w + 5
    int writeIndex = 0;
    GainPath paths[2];
    TruePeakDetector detector;        // carries the quality: its phase count
    LimiterPeakEstimator estimator;   // measures the peaks between samples, with the detector's phase count
    float lastEstimate[2] {};         // each channel's estimate after the sample now entering the gain computer
    // The top of the band, whose peaks between samples no short look-ahead
    // sees: the soft-clipping characters take it away from what they feed
    // the limiter, the others from what they are limiting. Where the filter
    // comes before the peak estimate its delay comes out of the gain's extra
    // delay, so the latency stays w + 5.
    TopBandLowpass topBandFilter;
    int bandLimitDelay = 0;           // the clipping characters' filter delay while in force, else 0
    int peakLead = 0;                 // how much earlier than six samples back the peaks are taken
    float ceilingGain = 0.89f;
    float releaseCoeff = 0.999f;
    float slowReleaseCoeff = 0.9999f;
    float slowAttackCoeff = 0.999f;
    float stereoLink = 1.0f;
    int mode = 0;          // 0 Clean, 1 Punch, 2 Loud, 3 Transparent, 4 Smooth, 5 Aggressive
    int appliedMode = -1;  // character whose look-ahead is in force
    bool truePeakOn = true;

    void prepare (double rate);

    // Puts a character's look-ahead into force, continuing from the gain in force.
    void applyMode (int newMode) noexcept;

    // Silence in the delay lines and unity gain, as after prepare; keeps the
    // rate, the character and the detector's design.
    void resetState() noexcept;

    // Limits one piece in place (first = left, second = right), publishes its
    // gain reduction and keeps the time stamps from overflowing.
    void process (float* first, float* second, int n) noexcept;

private:
    int lineLength() const noexcept { return window + 6; }
    void fillSkippedSlots() noexcept;
};
} // namespace orvo
