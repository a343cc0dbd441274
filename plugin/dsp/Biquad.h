#pragma once

#include "BiquadCoeffs.h"

namespace orvo
{

// One second-order stage in transposed direct form II. The arithmetic is
// double; the output is rounded to float, so cascades round between stages.
// Default-constructed it passes the signal through.
class Biquad
{
public:
    BiquadCoeffs coeffs;
    double s1 = 0.0;
    double s2 = 0.0;

    float process (float input) noexcept
    {
        const double x = input;
        const double y = coeffs.b0 * x + s1;
        s1 = coeffs.b1 * x - coeffs.a1 * y + s2;
        s2 = coeffs.b2 * x - coeffs.a2 * y;
        return static_cast<float> (y);
    }

    void reset() noexcept
    {
        s1 = 0.0;
        s2 = 0.0;
    }
};

} // namespace orvo
