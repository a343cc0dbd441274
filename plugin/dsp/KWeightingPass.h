#pragma once

#include "Biquad.h"

namespace orvo
{

// The stereo K-weighting (a shelf, then a high-pass, on each channel) over
// the runs of one meter call, giving each sample's energy yL² + yR². Every
// filter does exactly what Biquad::process does, the rounding of each
// stage's output to float included, so the energies equal those of the
// Biquads run sample by sample, bit for bit.
//
// With wide lanes (AVX2) the four filters share one register: at each step
// the high-pass takes the shelf's output of three samples before, which
// keeps the slow float rounding between the stages out of the chain from
// one step to the next. Those samples' energies come out of the next
// push(), the last ones out of finish().
class KWeightingPass
{
public:
    static constexpr int lag = 3;

    // Takes over the filters' states until finish().
    KWeightingPass (Biquad (&shelfFilters)[2], Biquad (&highPassFilters)[2], bool wideLanes) noexcept;

    // Filters n stereo samples. Writes the energies that are complete, in
    // sample order, and returns their count (at most n).
    int push (const float* left, const float* right, int n, double* energies) noexcept;

    // Completes the samples still between the stages (at most lag energies)
    // and stores the states back into the Biquads.
    int finish (double* energies) noexcept;

    // Lanes 0 and 1: the shelf of left and right; lanes 2 and 3: the high-pass.
    struct Lanes
    {
        alignas (32) double b0[4], b1[4], b2[4], a1[4], a2[4], s1[4], s2[4];
        // Shelf outputs waiting for the high-pass, oldest first (left, right).
        alignas (16) double waiting[lag][2];
    };

private:
    Biquad (&shelf)[2];
    Biquad (&highPass)[2];
    bool wide;
    Lanes lanes;
    int waitingCount = 0;
};

} // namespace orvo
