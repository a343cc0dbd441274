#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvo
{

// Natural log and exp over a run of samples, four at a time. The band
// modules convert three levels and three gains per sample; the maths
// library's logf and expf are calls that keep such loops scalar, and at that
// rate they are the largest cost after the crossover. Both functions are
// accurate to about one float ulp over the range they serve (log: positive
// normal floats; exp: |x| up to 87, clamped beyond). Compilers without
// vector extensions run the maths library's functions.
namespace vectormath
{

#if defined(__GNUC__) || defined(__clang__)

typedef float Float4 __attribute__ ((vector_size (16)));
typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

inline Float4 splat (float x) noexcept
{
    return Float4 { x, x, x, x };
}

// Lanes of a where the mask is set, of b elsewhere.
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b));
}

// x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln m = 2 atanh(t) with
// t = (m - 1) / (m + 1), |t| < 0.172, by its odd series to t^9.
inline Float4 log4 (Float4 x) noexcept
{
    const Int4 bits = (Int4) x;
    Int4 exponent = ((bits >> 23) & 0xff) - 127;
    Float4 m = (Float4) ((bits & 0x007fffff) | 0x3f800000); // in [1, 2)
    const Int4 high = m > splat (1.41421356f);
    m = select (high, m * 0.5f, m);
    exponent -= high; // a set mask is -1

    const Float4 t = (m - 1.0f) / (m + 1.0f);
    const Float4 t2 = t * t;
    const Float4 series = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));

    // ln 2 in two parts, so that e ln 2 adds no rounding error of its own.
    const Float4 e = __builtin_convertvector (exponent, Float4);
    return e * 0.693145752f + (series + e * 1.42860677e-06f);
}

// x = n ln 2 + r with |r| <= ln 2 / 2; e^r by its Taylor series to r^7,
// 2^n put straight into the exponent bits.
inline Float4 exp4 (Float4 x) noexcept
{
    x = select (x < -87.0f, splat (-87.0f), x);
    x = select (x > 87.0f, splat (87.0f), x);
    const Float4 scaled = x * 1.44269504f;
    const Int4 n = __builtin_convertvector (scaled + select (scaled < 0.0f, splat (-0.5f), splat (0.5f)), Int4);
    const Float4 nf = __builtin_convertvector (n, Float4);
    const Float4 r = (x - nf * 0.693145752f) - nf * 1.42860677e-06f;

    const Float4 p = 1.0f + r * (1.0f + r * (1.0f / 2.0f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f)))))));
    return p * (Float4) ((n + 127) << 23);
}

template <typename Function>
void inPlace (float* values, int n, Function function) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        Float4 v;
        std::memcpy (&v, values + i, sizeof v);
        v = function (v);
        std::memcpy (values + i, &v, sizeof v);
    }

    if (i < n)
    {
        Float4 v = splat (1.0f);
        std::memcpy (&v, values + i, sizeof (float) * static_cast<size_t> (n - i));
        v = function (v);
        std::memcpy (values + i, &v, sizeof (float) * static_cast<size_t> (n - i));
    }
}

// values[i] = ln(values[i]) for positive normal values.
inline void log (float* values, int n) noexcept
{
    inPlace (values, n, [] (Float4 v) { return log4 (v); });
}

// values[i] = e^values[i].
inline void exp (float* values, int n) noexcept
{
    inPlace (values, n, [] (Float4 v) { return exp4 (v); });
}

#else

inline void log (float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        values[i] = std::log (values[i]);
}

inline void exp (float* values, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        values[i] = std::exp (values[i] < -87.0f ? -87.0f : (values[i] > 87.0f ? 87.0f : values[i]));
}

#endif

} // namespace vectormath
} // namespace orvo
