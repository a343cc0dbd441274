#pragma once

#include <algorithm>
#include <cstring>

namespace orvo
{
// Writes n samples into a ring of power-of-two size from pos on, leaving it
// as ring[(pos + i) & (size - 1)] = from[i] for every i in turn would: in
// two runs that copy whole stretches instead of sample by sample.
inline void writeToRing (float* ring, int size, int pos, const float* from, int n) noexcept
{
    if (n > size)
    {
        // Only the last size samples stay.
        pos = (pos + (n - size)) & (size - 1);
        from += n - size;
        n = size;
    }
    const int untilEnd = std::min (n, size - pos);
    std::memcpy (ring + pos, from, sizeof (float) * (size_t) untilEnd);
    std::memcpy (ring, from + untilEnd, sizeof (float) * (size_t) (n - untilEnd));
}
} // namespace orvo
