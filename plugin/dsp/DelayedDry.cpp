/*
 * Keeps the raw input of two channels in power-of-two rings and blends it, delaySamples late, into
 * the processed samples. Each piece needs write before mix: write stores from writePos without
 * moving it, and mix reads relative to that same position, then advances it. The channels share
 * writePos and mask, but each has its own fade.
 */
#include "DelayedDry.h"

#include <algorithm>

namespace orvo
{

void DelayedDry::prepare (double hostRate, int latency, int maxBlock)
{
    delaySamples = std::max (0, latency);

    const int needed = delaySamples + std::max (maxBlock, 16);
    int size = 1;
    // The size ends strictly above needed: latency 60 with blocks of 64 gives 124, so 128 slots.
    while (size <= needed)
        size <<= 1;
    mask = size - 1;

    dryFirst.assign (static_cast<size_t> (size), 0.0f);
    drySecond.assign (static_cast<size_t> (size), 0.0f);
    // A full fade lasts 8 ms: 384 steps at 48 kHz.
    fadeStep = hostRate > 0.0 ? static_cast<float> (1.0 / (0.008 * hostRate)) : 0.01f;
    reset();
}

void DelayedDry::reset()
{
    clearRings();
    writePos = 0;
    fadeFirst = -1.0f;
    fadeSecond = -1.0f;
    lastLayout = -1;
}

void DelayedDry::clearRings()
{
    std::fill (dryFirst.begin(), dryFirst.end(), 0.0f);
    std::fill (drySecond.begin(), drySecond.end(), 0.0f);
}

void DelayedDry::write (const float* first, const float* second, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const int pos = (writePos + i) & mask;
        dryFirst[static_cast<size_t> (pos)] = first[i];
        drySecond[static_cast<size_t> (pos)] = second[i];
    }
}

void DelayedDry::mix (float* first, float* second, int numSamples, bool wantFirst, bool wantSecond) noexcept
{
    mixChannel (first, dryFirst.data(), numSamples, wantFirst, fadeFirst);
    mixChannel (second, drySecond.data(), numSamples, wantSecond, fadeSecond);
    // Advances only after both channels have read from the old position.
    if (numSamples > 0)
        writePos = (writePos + numSamples) & mask;
}

void DelayedDry::mixChannel (float* samples, const float* ring, int numSamples, bool wanted, float& fade) const noexcept
{
    const float target = wanted ? 1.0f : 0.0f;
    if (fade < 0.0f)
        fade = target; // straight after preparation the flags apply at once

    if (wanted && fade >= 1.0f)
        return; // fully processed: nothing of the dry signal to add

    float f = fade;
    for (int i = 0; i < numSamples; ++i)
    {
        if (f < target)
            f = std::min (target, f + fadeStep);
        else if (f > target)
            f = std::max (target, f - fadeStep);

        if (f >= 1.0f)
            continue;

        // The mask also wraps negative indices: -3 & 127 is 125.
        const float dry = ring[(writePos + i - delaySamples) & mask];
        // At zero the dry sample is copied, since a NaN in the processed one would survive
        // multiplication by 0.
        samples[i] = f <= 0.0f ? dry : dry + (samples[i] - dry) * f;
    }
    fade = f;
}

bool DelayedDry::layoutSwitched (bool wantFirst, bool wantSecond) noexcept
{
    const int layout = (wantFirst && wantSecond) ? 1 : 0;
    // The first call after a reset reports no switch.
    const bool switched = lastLayout >= 0 && layout != lastLayout;
    lastLayout = layout;
    return switched;
}

} // namespace orvo
