#pragma once

#include <cstdint>
#include <cstring>

namespace orvo::branchfree
{

// Float comparisons written on the bit patterns. The compiler keeps IEEE
// trapping semantics (no -ffast-math), which stops it from turning float
// comparisons into selects, so loops that branch on them stay scalar; integer
// comparisons of the bits vectorise. For magnitudes (a cleared sign bit) the
// bit patterns order like the values, with every NaN above infinity.

inline uint32_t bitsOf (float f) noexcept
{
    uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

inline float fromBits (uint32_t u) noexcept
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

constexpr uint32_t signBit = 0x80000000u;
constexpr uint32_t infinityBits = 0x7f800000u;

// All ones when the condition holds, else zero.
inline uint32_t maskIf (bool condition) noexcept { return 0u - static_cast<uint32_t> (condition); }

inline float select (uint32_t mask, float whenSet, float otherwise) noexcept
{
    return fromBits ((bitsOf (whenSet) & mask) | (bitsOf (otherwise) & ~mask));
}

// magnitude <= limit, for a magnitude and a limit that are both >= 0; a NaN is not.
inline bool atMost (float magnitude, float limit) noexcept { return bitsOf (magnitude) <= bitsOf (limit); }

// limit < magnitude <= infinity, for both >= 0: a NaN is not, so it can be
// left on a path that carries it on.
inline bool aboveButNotNaN (float magnitude, float limit) noexcept
{
    const uint32_t m = bitsOf (magnitude);
    return (m > bitsOf (limit)) & (m <= infinityBits);
}

// The magnitude of value with the sign of signSource.
inline float withSignOf (float magnitude, float signSource) noexcept
{
    return fromBits ((bitsOf (magnitude) & ~signBit) | (bitsOf (signSource) & signBit));
}

inline bool isNegative (float value) noexcept { return (bitsOf (value) & signBit) != 0; }

} // namespace orvo::branchfree
