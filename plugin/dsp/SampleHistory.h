#pragma once

#include <algorithm>
#include <cstring>

namespace orvo
{
// Moves n new samples into a history of the newest `length` samples, oldest
// first, as filters that keep the last samples of each run do between runs.
inline void pushIntoHistory (float* history, int length, const float* input, int n) noexcept
{
    const int kept = std::max (length - n, 0);
    std::memmove (history, history + (length - kept), sizeof (float) * (size_t) kept);
    const int fresh = length - kept;
    std::memcpy (history + kept, input + (n - fresh), sizeof (float) * (size_t) fresh);
}
} // namespace orvo
