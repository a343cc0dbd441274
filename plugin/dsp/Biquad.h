#pragma once
#include "BiquadCoeffs.h"

namespace orvo
{
struct Biquad
{
    BiquadCoeffs coeffs;
    double s1 = 0.0, s2 = 0.0;

    float process (float x)
    {
        const double in = x;
        const double y = coeffs.b0 * in + s1;
        s1 = coeffs.b1 * in - coeffs.a1 * y + s2;
        s2 = coeffs.b2 * in - coeffs.a2 * y;
        return (float) y;
    }

    void reset() { s1 = s2 = 0.0; }
};
} // namespace orvo
