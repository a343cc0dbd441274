#pragma once

#include <atomic>
#include <cmath>

namespace orvo
{

// Raises a published value to at least candidate. The window takes such values
// with an exchange to 0; the compare-exchange keeps a take that lands between
// the read and the write from being undone.
inline void storeMax (std::atomic<float>& published, float candidate) noexcept
{
    float previous = published.load (std::memory_order_relaxed);
    while (candidate > previous && ! published.compare_exchange_weak (previous, candidate))
    {
    }
}

// Raises a published signed value to candidate when candidate is larger in
// magnitude, the same way.
inline void storeLargerMagnitude (std::atomic<float>& published, float candidate) noexcept
{
    float previous = published.load (std::memory_order_relaxed);
    while (std::abs (candidate) > std::abs (previous) && ! published.compare_exchange_weak (previous, candidate))
    {
    }
}

} // namespace orvo
