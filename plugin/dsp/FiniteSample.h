#pragma once

#include <cmath>

namespace orvo
{
// A NaN or infinity would stay in every filter state it reaches; such a
// sample counts as silence instead.
inline float finiteOrSilence (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

inline void silenceNonFinite (float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = finiteOrSilence (samples[i]);
}

inline void silenceNonFinite (float* left, float* right, int n) noexcept
{
    silenceNonFinite (left, n);
    silenceNonFinite (right, n);
}
} // namespace orvo
