#pragma once

#include "DelayedDry.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace orvo
{

// JUCE's oversampler. The frame below takes it or one with the same calls
// (FourTimesOversampler).
using Oversampler = juce::dsp::Oversampling<float>;

// The oversampler's latency in whole host samples, halves away from zero, at least 0.
template <typename AnyOversampler>
int roundedLatency (const AnyOversampler& oversampler)
{
    return std::max (0, static_cast<int> (std::lround (static_cast<double> (oversampler.getLatencyInSamples()))));
}

// Prepares an oversampler and the dry path that matches its latency.
template <typename AnyOversampler>
void prepareOversampled (AnyOversampler& oversampler, DelayedDry& dryPath, double hostRate, int maxBlock)
{
    oversampler.initProcessing (static_cast<size_t> (std::max (maxBlock, 1)));
    oversampler.reset();
    dryPath.prepare (hostRate, roundedLatency (oversampler), maxBlock);
}

// One piece through the frame the saturation modules share: remember the raw
// input, upsample, let work(up0, up1, upCount) shape the oversampled samples of
// both channels, downsample, and crossfade with the delayed dry input. When
// both channels are dry and no fade is running, only the dry copy runs.
// clearHistory() clears the module's filter history: when the channel layout
// switched, as it then holds the other signal domain (left/right against
// mid/side), and when the downsampled output was not finite, as a NaN or
// infinity has poisoned it.
template <typename AnyOversampler, typename Work, typename ClearHistory>
void runOversampled (AnyOversampler& oversampler, DelayedDry& dryPath, int maxBlock,
                     float* first, float* second, int numSamples,
                     bool wantFirst, bool wantSecond, Work&& work, ClearHistory&& clearHistory) noexcept
{
    if (dryPath.layoutSwitched (wantFirst, wantSecond))
    {
        clearHistory();
        dryPath.clearRings();
    }

    if (numSamples <= 0 || ! dryPath.isPrepared())
    {
        dryPath.mix (first, second, 0, wantFirst, wantSecond);
        return;
    }

    bool finite = true;
    const int chunk = std::max (1, std::min (maxBlock, dryPath.maxPiece()));

    // Longer pieces than prepared for are taken in prepared-size chunks.
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        float* a = first + start;
        float* b = second + start;

        dryPath.write (a, b, n);

        if (! wantFirst && ! wantSecond && dryPath.isFullyDry())
        {
            dryPath.mix (a, b, n, false, false);
            continue;
        }

        float* channels[] = { a, b };
        juce::dsp::AudioBlock<float> block (channels, 2, static_cast<size_t> (n));
        auto up = oversampler.processSamplesUp (block);
        work (up.getChannelPointer (0), up.getChannelPointer (1), static_cast<int> (up.getNumSamples()));
        oversampler.processSamplesDown (block);

        finite = finite && std::isfinite (a[n - 1]) && std::isfinite (b[n - 1]);
        dryPath.mix (a, b, n, wantFirst, wantSecond);
    }
    if (! finite)
        clearHistory();
}

} // namespace orvo
