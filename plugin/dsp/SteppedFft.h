#pragma once
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

namespace orvo
{
// A complex transform of N points made of four transforms of N/4 points and
// one radix-4 pass, so that its work can be spread over several calls, each a
// bounded share of the whole.
//
// Forward (decimation in time): write x[4m + r] into quarterInput (r), run
// forwardQuarter (r) for r = 0..3, then joinQuarters over k in [0, N/4); the
// spectrum X[0..N-1] is in spectrum().
// Inverse (decimation in frequency): with Z in spectrum(), run splitQuarters
// over k in [0, N/4), then inverseQuarter (r); quarterOutput (r)[m] holds
// 4 y[4m + r], y being the inverse with its 1/N scaling (the caller folds the
// factor 4 into what it multiplies the output with anyway).
class SteppedFft
{
public:
    using Complex = juce::dsp::Complex<float>;

    void prepare (int order);
    int getSize() const noexcept { return size; }
    int quarterSize() const noexcept { return size / 4; }

    Complex* quarterInput (int r) noexcept { return input[r].data(); }
    const Complex* quarterOutput (int r) const noexcept { return output[r].data(); }
    Complex* spectrum() noexcept { return full.data(); }

    void forwardQuarter (int r) noexcept;
    void joinQuarters (int from, int to) noexcept;
    void splitQuarters (int from, int to) noexcept;
    void inverseQuarter (int r) noexcept;

private:
    int size = 0;
    std::unique_ptr<juce::dsp::FFT> quarterFft;
    std::vector<Complex> input[4], output[4], full;
    std::vector<Complex> twiddle; // exp (-2 pi i k / N) for k = 0 .. 3 N/4
};
} // namespace orvo
