#pragma once

namespace orvo
{
enum class EqType : int { bell = 0, lowShelf, highShelf, lowCut, highCut, notch };

// Placeholder until the filter kit lands: a pass-through section.
struct BiquadCoeffs
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    static BiquadCoeffs make (EqType, double, double, double, double) { return {}; }
    double magnitudeDb (double, double) const { return 0.0; }
};
} // namespace orvo
