#pragma once

#include <cmath>

// Magnitude of an RBJ peaking section with Q 1.6, straight from the cookbook's
// closed form of |H(e^jw)|^2, independent of the bank's own design code.
inline double peakingMagnitudeDb (double rate, double centre, double gainDb, double f)
{
    const double pi = 3.14159265358979323846;
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * pi * centre / rate;
    const double alpha = std::sin (w0) / (2.0 * 1.6);
    const double b0 = 1 + alpha * a, b1 = -2 * std::cos (w0), b2 = 1 - alpha * a;
    const double a0 = 1 + alpha / a, a1 = -2 * std::cos (w0), a2 = 1 - alpha / a;
    const double w = 2.0 * pi * f / rate;
    auto mag2 = [w] (double c0, double c1, double c2)
    {
        const double re = c0 + c1 * std::cos (w) + c2 * std::cos (2 * w);
        const double im = -c1 * std::sin (w) - c2 * std::sin (2 * w);
        return re * re + im * im;
    };
    return 10.0 * std::log10 (mag2 (b0, b1, b2) / mag2 (a0, a1, a2));
}
