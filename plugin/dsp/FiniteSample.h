#pragma once

#include <cmath>

namespace orvo
{
// A NaN or infinity would stay in every filter state and smoothed value it
// reaches; such a value is replaced by the fallback instead.
inline float finiteOr (float x, float fallback) noexcept
{
    return std::isfinite (x) ? x : fallback;
}

// A sample that is not finite counts as silence.
inline float finiteOrSilence (float x) noexcept
{
    return finiteOr (x, 0.0f);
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
