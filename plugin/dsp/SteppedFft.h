#pragma once
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

namespace orvo
{
// A complex transform of N points that can be done in steps: with four parts,
// as four transforms of N/4 points and one radix-4 pass, so that its work can
// be spread over several calls, each a bounded share of the whole; with one
// part, as a single transform.
//
// Forward (decimation in time): write x[P m + r] into partInput (r) for the P
// parts, run forwardPart (r) for r = 0..P-1, then joinParts over k in
// [0, N/P); the spectrum X[0..N-1] is in spectrum().
// Inverse (decimation in frequency): with Z in spectrum(), run splitParts over
// k in [0, N/P), then inversePart (r); partOutput (r)[m] holds P y[P m + r],
// y being the inverse with its 1/N scaling (the caller folds the factor P
// into what it multiplies the output with anyway).
class SteppedFft
{
public:
    using Complex = juce::dsp::Complex<float>;

    // parts is 1 or 4.
    void prepare (int order, int parts);
    int getSize() const noexcept { return size; }
    int numParts() const noexcept { return parts; }
    int partSize() const noexcept { return size / parts; }

    Complex* partInput (int r) noexcept { return input[r].data(); }
    const Complex* partOutput (int r) const noexcept { return output[r].data(); }
    Complex* spectrum() noexcept { return full.data(); }

    void forwardPart (int r) noexcept;
    void joinParts (int from, int to) noexcept;
    void splitParts (int from, int to) noexcept;
    void inversePart (int r) noexcept;

private:
    int size = 0, parts = 4;
    std::unique_ptr<juce::dsp::FFT> partFft;
    std::vector<Complex> input[4], output[4], full;
    std::vector<Complex> twiddle; // exp (-2 pi i k / N) for k = 0 .. 3 N/4, with four parts
};
} // namespace orvo
