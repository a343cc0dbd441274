#pragma once

#include <vector>

namespace orvo
{

// The unprocessed input of an oversampled module, delayed by the module's
// latency, so that a channel the module leaves alone comes out in time with
// the processed one. Switching a channel in or out crossfades linearly.
class DelayedDry
{
public:
    std::vector<float> dryFirst, drySecond;
    int delaySamples = 0;
    int mask = 0;
    int writePos = 0;
    float fadeStep = 0.01f;
    float fadeFirst = -1.0f, fadeSecond = -1.0f; // 0 = dry, 1 = processed, -1 = not started

    // Sizes the rings for pieces of up to maxBlock samples and clears them.
    void prepare (double hostRate, int latency, int maxBlock);

    // Back to the state right after prepare: silent rings, no crossfade running.
    void reset();

    // Silences the rings but keeps the crossfade positions.
    void clearRings();

    bool isPrepared() const noexcept { return ! dryFirst.empty(); }

    // Largest piece the rings hold without overwriting delayed samples.
    int maxPiece() const noexcept { return mask + 1 - delaySamples; }

    // True when neither channel is processed nor still fading out.
    bool isFullyDry() const noexcept { return fadeFirst <= 0.0f && fadeSecond <= 0.0f; }

    // Remembers the raw input of the piece that starts at writePos.
    void write (const float* first, const float* second, int numSamples) noexcept;

    // Crossfades the processed samples with the delayed dry input and
    // advances the ring by numSamples.
    void mix (float* first, float* second, int numSamples, bool wantFirst, bool wantSecond) noexcept;

    // True when the channels moved between both processed (left/right) and one
    // of them processed (mid/side) since the last call: the history the module
    // holds then belongs to the other signal domain.
    bool layoutSwitched (bool wantFirst, bool wantSecond) noexcept;

private:
    void mixChannel (float* samples, const float* ring, int numSamples, bool wanted, float& fade) const noexcept;

    int lastLayout = -1; // -1 = none yet, 0 = one channel, 1 = both
};

} // namespace orvo
