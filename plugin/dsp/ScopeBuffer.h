#pragma once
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
    int writePos = 0;
    std::atomic<uint64_t> totalWritten { 0 };
};
} // namespace orvo
