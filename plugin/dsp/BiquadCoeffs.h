#pragma once

namespace orvo
{

// Filter shapes, numbered like the names in eqTypeNames. Any other value
// designs a pass-through.
enum class EqType : int
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    lowCut = 3,   // high-pass
    highCut = 4,  // low-pass
    notch = 5
};

// One second-order section, normalised so that a0 = 1.
struct BiquadCoeffs
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    // Audio-EQ cookbook design; gainDb matters for bell and shelves only.
    // Frequencies above 0.49 x rate (or NaN) design at 0.49 x rate; Q below
    // 0.05 (or NaN) counts as 0.05.
    static BiquadCoeffs make (EqType type, double sampleRate, double freq, double q, double gainDb);

    // Magnitude at freq in dB, floored at -180 dB.
    double magnitudeDb (double freq, double sampleRate) const;
};

} // namespace orvo
