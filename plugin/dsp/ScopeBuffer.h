#pragma once
#include "RingWrite.h"

#include <atomic>
#include <cstdint>

namespace orvo
{
// Stereo capture ring written by the audio thread, read lock-free by the
// window and the assistant (newest samples end just before writePos).
struct ScopeBuffer
{
    static constexpr int size = 16384;
    static constexpr int mask = size - 1;

    float left[size] {};
    float right[size] {};
    // Atomic because the message thread reads it while the audio thread writes.
    std::atomic<int> writePos { 0 };
    std::atomic<uint64_t> totalWritten { 0 };

    void write (const float* first, const float* second, int n) noexcept
    {
        const int pos = writePos.load (std::memory_order_relaxed);
        writeToRing (left, size, pos, first, n);
        writeToRing (right, size, pos, second, n);
        writePos.store ((pos + n) & mask, std::memory_order_release);
        totalWritten.fetch_add ((uint64_t) n, std::memory_order_release);
    }
};
} // namespace orvo
