#pragma once

#include "Biquad.h"

namespace orvo
{

// The stereo K-weighting (a shelf, then a high-pass, on each channel) over
// the runs of one meter call, summing each sample's energy yL² + yR² into
// blocks of a given size, in sample order. Every filter does exactly what
// Biquad::process does, the rounding of each stage's output to float
// included, so the sums equal those of the Biquads run sample by sample,
// bit for bit.
//
// With wide lanes (AVX2) the four filters share one register: at each step
// the high-pass takes the shelf's output of three samples before, which
// keeps the slow float rounding between the stages out of the chain from
// one step to the next. Those samples' energies are added in the next
// push(), the last ones in finish().
class KWeightingPass
{
public:
    static constexpr int lag = 3;

    // Takes over the filters' states and the block being summed until
    // finish(); blockSize is at least 1.
    KWeightingPass (Biquad (&shelfFilters)[2], Biquad (&highPassFilters)[2], bool wideLanes,
                    double blockSum, int blockFill, int blockSize) noexcept;

    // Filters n stereo samples. Writes the sum of every block their energies
    // complete, oldest first, and returns how many (at most n).
    int push (const float* left, const float* right, int n, double* completedSums) noexcept;

    // Adds the samples still between the stages (completing at most lag
    // blocks, as push() does) and stores the states back into the Biquads.
    int finish (double* completedSums) noexcept;

    // The block under way: its sum so far and how many samples it holds.
    double blockSum() const noexcept { return lanes.sum; }
    int blockFill() const noexcept { return lanes.fill; }

    // Lanes 0 and 1: the shelf of left and right; lanes 2 and 3: the high-pass.
    struct Lanes
    {
        alignas (32) double b0[4], b1[4], b2[4], a1[4], a2[4], s1[4], s2[4];
        // Shelf outputs waiting for the high-pass, oldest first (left, right).
        alignas (16) double waiting[lag][2];
        double sum;
        int fill, size;
    };

private:
    Biquad (&shelf)[2];
    Biquad (&highPass)[2];
    bool wide;
    Lanes lanes;
    int waitingCount = 0;
};

} // namespace orvo
