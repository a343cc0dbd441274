/*
 * Designs second-order filter sections and evaluates their response. make limits frequency and Q,
 * derives the terms the shapes share, and passes the chosen shape's six raw coefficients through
 * normalised; magnitudeDb then works from the five stored ones, at whatever rate it is given, so
 * that must be the design rate.
 */
#include "BiquadCoeffs.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace orvo
{

namespace
{
constexpr double pi = 3.14159265358979323846;

// Dividing by a0 lets the filter loop and magnitudeDb take the leading denominator term as 1.
BiquadCoeffs normalised (double b0, double b1, double b2, double a0, double a1, double a2)
{
    BiquadCoeffs c;
    c.b0 = b0 / a0;
    c.b1 = b1 / a0;
    c.b2 = b2 / a0;
    c.a1 = a1 / a0;
    c.a2 = a2 / a0;
    return c;
}
} // namespace

BiquadCoeffs BiquadCoeffs::make (EqType type, double sampleRate, double freq, double q, double gainDb)
{
    const double nyquistLimit = 0.49 * sampleRate;
    // NaN is tested first because std::min would return it here. The limit keeps w below pi: at
    // 48000 Hz, f stops at 23520.
    const double f = std::isnan (freq) ? nyquistLimit : std::min (freq, nyquistLimit);
    const double w = 2.0 * pi * f / sampleRate;
    const double s = std::sin (w);
    const double c = std::cos (w);
    const double safeQ = std::isnan (q) ? 0.05 : std::max (q, 0.05);
    const double alpha = s / (2.0 * safeQ);
    // A is the square root of the linear gain, since a bell applies it once in the numerator and
    // once in the denominator. For +12 dB, A is about 1.995 and the gain at the centre is A x A,
    // about 3.98.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double rootA2alpha = 2.0 * std::sqrt (A) * alpha;

    switch (type)
    {
        case EqType::bell:
            return normalised (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A,
                               1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);

        case EqType::lowShelf:
            return normalised (A * ((A + 1.0) - (A - 1.0) * c + rootA2alpha),
                               2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                               A * ((A + 1.0) - (A - 1.0) * c - rootA2alpha),
                               (A + 1.0) + (A - 1.0) * c + rootA2alpha,
                               -2.0 * ((A - 1.0) + (A + 1.0) * c),
                               (A + 1.0) + (A - 1.0) * c - rootA2alpha);

        case EqType::highShelf:
            return normalised (A * ((A + 1.0) + (A - 1.0) * c + rootA2alpha),
                               -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                               A * ((A + 1.0) + (A - 1.0) * c - rootA2alpha),
                               (A + 1.0) - (A - 1.0) * c + rootA2alpha,
                               2.0 * ((A - 1.0) - (A + 1.0) * c),
                               (A + 1.0) - (A - 1.0) * c - rootA2alpha);

        case EqType::lowCut:
            return normalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0,
                               1.0 + alpha, -2.0 * c, 1.0 - alpha);

        case EqType::highCut:
            return normalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0,
                               1.0 + alpha, -2.0 * c, 1.0 - alpha);

        case EqType::notch:
            return normalised (1.0, -2.0 * c, 1.0,
                               1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }

    // Reached only by a value outside the enumerators; the default coefficients have b0 = 1 and
    // the rest 0.
    return {};
}

double BiquadCoeffs::magnitudeDb (double freq, double sampleRate) const
{
    const double w = 2.0 * pi * freq / sampleRate;
    // This is the one-sample delay, z to the power -1, on the unit circle, hence the negative
    // angle.
    const std::complex<double> z = std::polar (1.0, -w);
    const std::complex<double> z2 = z * z;
    const std::complex<double> h = (b0 + b1 * z + b2 * z2) / (1.0 + a1 * z + a2 * z2);
    // The floor keeps the logarithm finite where the response vanishes, as at the centre of a
    // notch.
    return 20.0 * std::log10 (std::max (std::abs (h), 1e-9));
}

} // namespace orvo
