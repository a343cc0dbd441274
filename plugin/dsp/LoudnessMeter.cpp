/*
 * Measures momentary, short-term and integrated loudness and the held true peak of a stereo
 * stream. process() cleans the input in chunks of 64, feeds the peak detector, and sends the same
 * samples through the K-weighting, which returns energy sums of blocks about 100 ms long. Each
 * full block enters a ring whose newest entries give the momentary and short-term values; windows
 * of four blocks also enter a histogram, from which the gated integrated value is recomputed.
 * prepare() must run first, since it sets the filters and block length. Results are published
 * through atomics.
 */
#include "LoudnessMeter.h"
#include "FiniteSample.h"
#include "KWeightingPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace orvo
{

namespace
{
// Mean squares at or below this, about -120.7 on the loudness scale, are reported as noLoudness,
// which also keeps zero out of the logarithm.
constexpr double silenceFloor = 1e-12;

double loudnessOf (double meanSquare)
{
    return 10.0 * std::log10 (meanSquare) - 0.691;
}

// The two K-weighting stages from their closed forms, valid at any rate.
BiquadCoeffs kWeightingShelf (double fs)
{
    // Every coefficient is divided by a0, because the biquad recursion assumes a leading
    // denominator term of 1.
    const double K = std::tan (5284.078578647628 / fs);
    const double Q = 0.7071752369554196;
    const double Vh = 1.5848647011308556;
    const double Vb = 1.2587209302325617;
    const double a0 = 1.0 + K / Q + K * K;
    return { (Vh + Vb * K / Q + K * K) / a0,
             2.0 * (K * K - Vh) / a0,
             (Vh - Vb * K / Q + K * K) / a0,
             2.0 * (K * K - 1.0) / a0,
             (1.0 - K / Q + K * K) / a0 };
}

BiquadCoeffs kWeightingHighPass (double fs)
{
    const double K = std::tan (119.8061151453059 / fs);
    const double Q = 0.5003270373238773;
    const double d = 1.0 + K / Q + K * K;
    // The numerator 1, -2, 1 sums to zero, so DC is removed. It is not divided by d, which leaves
    // a gain of d, slightly above 1, at half the sample rate.
    return { 1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / d, (1.0 - K / Q + K * K) / d };
}

using Lanes = float __attribute__ ((vector_size (16)));

// finiteOrSilence() over n samples, four lanes at a time; returns the
// largest magnitude copied.
float copyFinite (const float* from, float* to, int n) noexcept
{
    using LaneBits = std::int32_t __attribute__ ((vector_size (16)));
    constexpr float largestFinite = std::numeric_limits<float>::max();
    Lanes largest = {};
    int j = 0;
    for (; j + 4 <= n; j += 4)
    {
        Lanes x;
        std::memcpy (&x, from + j, sizeof (x));
        // The comparison yields all ones or all zeros per lane, so the AND below keeps finite
        // samples bit for bit and turns the others into 0.
        const LaneBits finite = (Lanes) ((LaneBits) x & 0x7fffffff) <= largestFinite; // false for infinities and NaN
        x = (Lanes) ((LaneBits) x & finite);
        std::memcpy (to + j, &x, sizeof (x));
        const Lanes a = (Lanes) ((LaneBits) x & 0x7fffffff);
        largest = a > largest ? a : largest;
    }
    float result = std::max (std::max (largest[0], largest[1]), std::max (largest[2], largest[3]));
    for (; j < n; ++j)
    {
        to[j] = finiteOrSilence (from[j]);
        result = std::max (result, std::fabs (to[j]));
    }
    return result;
}

// The held peak after n stereo detector outputs: as a running
// "loudest > peak || peak != peak" over the larger of each pair, where a NaN
// output never wins (and a NaN held peak gives way to the first number), but
// four lanes at a time.
float raiseHeldPeak (float peak, const float* peaksLeft, const float* peaksRight, int n) noexcept
{
    constexpr int lanes = 4;
    const Lanes none = { -1.0f, -1.0f, -1.0f, -1.0f }; // below every magnitude
    Lanes largest = none;
    int j = 0;
    for (; j + lanes <= n; j += lanes)
    {
        Lanes l, r;
        std::memcpy (&l, peaksLeft + j, sizeof (l));
        std::memcpy (&r, peaksRight + j, sizeof (r));
        // Operand order matters: a NaN on the left is kept and then loses the next comparison,
        // dropping the pair, while a NaN on the right yields the left value. The scalar tail
        // behaves the same.
        const Lanes loudest = l < r ? r : l; // std::max (l, r)
        largest = loudest > largest ? loudest : largest;
    }
    float result = std::max (std::max (largest[0], largest[1]), std::max (largest[2], largest[3]));
    for (; j < n; ++j)
    {
        const float loudest = std::max (peaksLeft[j], peaksRight[j]);
        result = loudest > result ? loudest : result;
    }

    // If every pair was dropped, result is still -1 and the old peak stands.
    if (result >= 0.0f && (result > peak || peak != peak))
        return result;
    return peak;
}

} // namespace

void LoudnessMeter::prepare (double newSampleRate)
{
    // A rate that cannot be right falls back to the default.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;

    const auto shelf = kWeightingShelf (sampleRate);
    const auto highPass = kWeightingHighPass (sampleRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        preFilter[ch].coeffs = shelf;
        rlbFilter[ch].coeffs = highPass;
        preFilter[ch].reset();
        rlbFilter[ch].reset();
    }

    // At 44100 Hz a block is 4410 samples. The lower clamp keeps the block size usable as a
    // divisor, the upper one keeps the cast within int.
    const double samplesPerBlock = std::round (0.1 * sampleRate);
    blockSize = static_cast<int> (std::clamp (samplesPerBlock, 1.0, 1.0e9));

    detector.clear();
    clearMeasurement();
}

// Filter states and the detector's history are left alone, so a reset in mid-stream causes no
// filter start-up transient.
void LoudnessMeter::clearMeasurement() noexcept
{
    std::fill (std::begin (blockPower), std::end (blockPower), 0.0);
    blockIndex = 0;
    blockCount = 0;
    blockFill = 0;
    blockSum = 0.0;
    std::fill (std::begin (histCount), std::end (histCount), std::int64_t { 0 });
    std::fill (std::begin (histEnergy), std::end (histEnergy), 0.0);
    momentary.store (noLoudness);
    shortTerm.store (noLoudness);
    integrated.store (noLoudness);
    truePeak.store (0.0f);
}

void LoudnessMeter::process (const float* first, const float* second, int n)
{
    // The exchange consumes the request once, and clearing here keeps the non-atomic ring and
    // histogram on the thread that runs process(). It precedes the early return, so an empty call
    // still honours a reset.
    if (resetRequested.exchange (false))
        clearMeasurement();

    if (n <= 0 || first == nullptr || second == nullptr)
        return;

    float peak = truePeak.load();

    KWeightingPass weighting (preFilter, rlbFilter, wideLanes, blockSum, blockFill, blockSize);

    constexpr int chunk = 64;
    float left[chunk], right[chunk], peakLeft[chunk], peakRight[chunk];
    double completedSums[chunk];

    // blockSum serves here only to hand a finished sum to completeBlock(), which zeroes it. The
    // running sum lives in the weighting object until the end of the call.
    auto completeBlocks = [this, &completedSums] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            blockSum = completedSums[i];
            completeBlock();
        }
    };

    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        const float largest = std::max (copyFinite (first + start, left, count), copyFinite (second + start, right, count));

        // Most of a programme lies too far below its held peak to raise it;
        // such a run only passes through the detector's delay line.
        if (detector.staysWithin (largest, peak))
        {
            detector.skip (left, right, count);
        }
        else
        {
            detector.processBlock (left, right, peakLeft, peakRight, count);
            peak = raiseHeldPeak (peak, peakLeft, peakRight, count);
        }

        completeBlocks (weighting.push (left, right, count, completedSums));
    }
    // With wide lanes up to three samples still wait for the high-pass. They must be added before
    // the partial block is read back below, and this call also returns the filter states to the
    // members.
    completeBlocks (weighting.finish (completedSums));

    blockSum = weighting.blockSum();
    blockFill = weighting.blockFill();
    truePeak.store (peak);
}

void LoudnessMeter::completeBlock() noexcept
{
    blockPower[blockIndex] = blockSum / blockSize;
    blockIndex = (blockIndex + 1) % ringBlocks;
    const int count = ++blockCount;
    blockSum = 0.0;
    blockFill = 0;

    // Mean of the newest blocks, walking back from the one just written.
    auto meanOfNewest = [this] (int blocks)
    {
        double sum = 0.0;
        for (int j = 1; j <= blocks; ++j)
            sum += blockPower[(blockIndex - j + ringBlocks) % ringBlocks];
        // Adding ringBlocks before the remainder keeps the index from going negative: with
        // blockIndex 0 and j 1 it gives ringBlocks - 1, the last slot.
        return sum / blocks;
    };

    // Early on, only the blocks that exist are averaged; count is at least 1 here, so the divisor
    // is not zero.
    const double z = meanOfNewest (std::min (count, 4));
    const double s = meanOfNewest (std::min (count, ringBlocks));
    momentary.store (z > silenceFloor ? static_cast<float> (loudnessOf (z)) : noLoudness);
    shortTerm.store (s > silenceFloor ? static_cast<float> (loudnessOf (s)) : noLoudness);

    // Gating needs full windows of four blocks. From then on each block ends a new window that
    // shares three blocks with the one before.
    if (count < 4)
        return;

    if (z > silenceFloor)
    {
        const float windowLoudness = static_cast<float> (loudnessOf (z));
        if (windowLoudness > -70.0f)
        {
            // Bins are 0.1 LU wide and start at -70, so -23.0 lands in bin 470. Louder windows
            // than the table covers go into the last bin.
            const int bin = std::clamp (static_cast<int> (std::floor ((windowLoudness + 70.0f) * 10.0f)), 0, histogramBins - 1);
            ++histCount[bin];
            // The exact energy is added rather than the bin's nominal level, so bin width limits
            // only where the gate falls, not the precision of the mean.
            histEnergy[bin] += z;
        }
    }

    updateIntegrated();
}

// Two passes over the histogram, since the relative gate depends on the mean of all stored
// windows. The cost stays the same however long the programme runs.
void LoudnessMeter::updateIntegrated() noexcept
{
    std::int64_t total = 0;
    double totalEnergy = 0.0;
    for (int b = 0; b < histogramBins; ++b)
    {
        total += histCount[b];
        totalEnergy += histEnergy[b];
    }

    if (total == 0)
    {
        integrated.store (noLoudness);
        return;
    }

    // Relative gate 10 LU below the mean of the windows above the absolute
    // gate, rounded up to the next bin edge.
    const double meanEnergy = totalEnergy / static_cast<double> (total);
    // This start value clamps to bin 0, so no window is gated out when the mean is too small for a
    // logarithm.
    float gate = -400.0f;
    if (meanEnergy > silenceFloor)
        gate = (static_cast<float> (loudnessOf (meanEnergy)) - 10.0f + 70.0f) * 10.0f;
    // A mean of -20 puts the gate at -30, bin 400. A position of 400.5 becomes 401, leaving out
    // the whole bin that straddles the gate. The upper limit is one past the last bin, meaning
    // that nothing passes.
    const int firstBin = std::clamp (static_cast<int> (std::ceil (gate)), 0, histogramBins);

    if (firstBin == histogramBins)
    {
        integrated.store (noLoudness);
        return;
    }

    std::int64_t gatedCount = 0;
    double gatedEnergy = 0.0;
    for (int b = firstBin; b < histogramBins; ++b)
    {
        gatedCount += histCount[b];
        gatedEnergy += histEnergy[b];
    }

    const double gatedMean = gatedCount > 0 ? gatedEnergy / static_cast<double> (gatedCount) : 0.0;
    integrated.store (gatedMean > silenceFloor ? static_cast<float> (loudnessOf (gatedMean)) : noLoudness);
}

} // namespace orvo
