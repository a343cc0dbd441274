#pragma once

#include "Biquad.h"

namespace orvo
{

// Two doubles handled as one value, so that the two channels of a stereo
// filter stage run side by side in one vector register.
#if defined(__GNUC__) || defined(__clang__)
using DoublePair = double __attribute__ ((vector_size (16)));
using FloatPair = float __attribute__ ((vector_size (8)));

inline DoublePair makePair (float first, float second) noexcept { return DoublePair { first, second }; }

// Each lane rounded to float, as a Biquad rounds its output.
inline DoublePair roundedToFloat (DoublePair v) noexcept
{
    return __builtin_convertvector (__builtin_convertvector (v, FloatPair), DoublePair);
}
#else
struct DoublePair
{
    double v[2];
    double operator[] (int i) const noexcept { return v[i]; }
    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }
};

inline DoublePair makePair (float first, float second) noexcept { return { { first, second } }; }

inline DoublePair roundedToFloat (DoublePair p) noexcept
{
    return { { static_cast<float> (p.v[0]), static_cast<float> (p.v[1]) } };
}
#endif

// The same stage of two channels, computed exactly like Biquad::process on
// each: double arithmetic, output rounded to float. Load copies coefficients
// and states in; store writes the states back.
struct BiquadPair
{
    DoublePair b0, b1, b2, a1, a2, s1, s2;

    void load (const Biquad& first, const Biquad& second) noexcept
    {
        b0 = DoublePair { first.coeffs.b0, second.coeffs.b0 };
        b1 = DoublePair { first.coeffs.b1, second.coeffs.b1 };
        b2 = DoublePair { first.coeffs.b2, second.coeffs.b2 };
        a1 = DoublePair { first.coeffs.a1, second.coeffs.a1 };
        a2 = DoublePair { first.coeffs.a2, second.coeffs.a2 };
        s1 = DoublePair { first.s1, second.s1 };
        s2 = DoublePair { first.s2, second.s2 };
    }

    void store (Biquad& first, Biquad& second) const noexcept
    {
        first.s1 = s1[0];
        first.s2 = s2[0];
        second.s1 = s1[1];
        second.s2 = s2[1];
    }

    // x holds float values; so does the result.
    DoublePair process (DoublePair x) noexcept
    {
        const DoublePair y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return roundedToFloat (y);
    }
};

} // namespace orvo
