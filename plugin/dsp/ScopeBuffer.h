#pragma once
#include "RingWrite.h"

#include <atomic>
#include <cstdint>

namespace orvo
{
// Stereo capture ring written by the audio thread, read lock-free by the
// window and the assistant (newest samples end just before writePos). The
// samples are plain floats, copied in whole runs: a reader racing the writer
// may take a frame that is partly new, which a display or an analysis
// tolerates. As relaxed atomics, written one by one, the samples took about
// eight times as long to write (0.41 against 0.05 us per 512 frames), so
// ThreadSanitizer is told of exactly these accesses instead
// (scripts/sanitizer-suppressions/tsan.txt).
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

    // A sample as a reader takes it, any index wrapped into the ring; the
    // audio thread may be writing it (see above).
    float leftAt (int index) const noexcept { return left[index & mask]; }
    float rightAt (int index) const noexcept { return right[index & mask]; }
};
} // namespace orvo
