/*
 * Computes an N-point complex transform and its inverse, either as one FFT or as four
 * quarter-length FFTs tied together by a radix-4 pass, so a caller can spread the work. Forward,
 * the quarter transforms run first and the join then merges them into the spectrum; inverse, the
 * split comes first and the quarter transforms follow. Both directions share the same input and
 * output buffers, so one direction must be finished, and its results read, before the other
 * starts.
 */
#include "SteppedFft.h"
#include <cmath>

namespace orvo
{
void SteppedFft::prepare (int order, int partCount)
{
    size = 1 << order;
    // Any count other than 1 becomes 4. Order 11, for example, gives 2048 points as four
    // transforms of 512, hence the part order of 9.
    parts = partCount == 1 ? 1 : 4;
    const int m = size / parts;
    partFft = std::make_unique<juce::dsp::FFT> (parts == 1 ? order : order - 2);
    for (int r = 0; r < 4; ++r)
    {
        input[r].assign (r < parts ? (size_t) m : 0, Complex {});
        output[r].assign (r < parts ? (size_t) m : 0, Complex {});
    }
    full.assign ((size_t) size, Complex {});
    // The passes read entries k, 2k and 3k with k below m, so the highest index is 3(m - 1): 1533
    // of 1536 entries for N = 2048.
    twiddle.resize (parts == 1 ? 0 : (size_t) (3 * m));
    for (int k = 0; k < (int) twiddle.size(); ++k)
    {
        const double phase = -2.0 * juce::MathConstants<double>::pi * k / size;
        twiddle[(size_t) k] = { (float) std::cos (phase), (float) std::sin (phase) };
    }
}

// With one part the transforms go straight to and from the spectrum.
void SteppedFft::forwardPart (int r) noexcept
{
    partFft->perform (input[r].data(), parts == 1 ? full.data() : output[r].data(), false);
}

// Each quarter transform scales by 1/M, which is 4/N, and the split adds no factor of its own;
// this leaves the output four times the true inverse.
void SteppedFft::inversePart (int r) noexcept
{
    partFft->perform (parts == 1 ? full.data() : input[r].data(), output[r].data(), true);
}

// The products are written out by hand: std::complex multiplication without
// -ffast-math goes through a library call that checks for infinities.
void SteppedFft::joinParts (int from, int to) noexcept
{
    // A single transform has already filled the spectrum, so callers can run the same sequence for
    // either part count.
    if (parts == 1)
        return;
    const int m = size / 4;
    const Complex* f0 = output[0].data();
    const Complex* f1 = output[1].data();
    const Complex* f2 = output[2].data();
    const Complex* f3 = output[3].data();
    const float* w = reinterpret_cast<const float*> (twiddle.data());
    float* x = reinterpret_cast<float*> (full.data());
    // Every k needs all four part outputs but writes only its own four bins (k = 5 at N = 2048
    // gives 5, 517, 1029 and 1541), so ranges may run in separate calls.
    for (int k = from; k < to; ++k)
    {
        const float w1r = w[2 * k], w1i = w[2 * k + 1];
        const float w2r = w[4 * k], w2i = w[4 * k + 1];
        const float w3r = w[6 * k], w3i = w[6 * k + 1];
        const float a0r = f0[k].real(), a0i = f0[k].imag();
        const float a1r = w1r * f1[k].real() - w1i * f1[k].imag(), a1i = w1r * f1[k].imag() + w1i * f1[k].real();
        const float a2r = w2r * f2[k].real() - w2i * f2[k].imag(), a2i = w2r * f2[k].imag() + w2i * f2[k].real();
        const float a3r = w3r * f3[k].real() - w3i * f3[k].imag(), a3i = w3r * f3[k].imag() + w3i * f3[k].real();
        const float sr = a0r + a2r, si = a0i + a2i, dr = a0r - a2r, di = a0i - a2i;
        const float tr = a1r + a3r, ti = a1i + a3i, ur = a1r - a3r, ui = a1i - a3i;
        // X[k + jM] = sum_r (-i)^(jr) a_r
        x[2 * k] = sr + tr, x[2 * k + 1] = si + ti;
        // Multiplying u by -i turns (ur, ui) into (ui, -ur), so no real multiplication is needed.
        x[2 * (k + m)] = dr + ui, x[2 * (k + m) + 1] = di - ur;
        x[2 * (k + 2 * m)] = sr - tr, x[2 * (k + 2 * m) + 1] = si - ti;
        x[2 * (k + 3 * m)] = dr - ui, x[2 * (k + 3 * m) + 1] = di + ur;
    }
}

void SteppedFft::splitParts (int from, int to) noexcept
{
    if (parts == 1)
        return;
    const int m = size / 4;
    const float* w = reinterpret_cast<const float*> (twiddle.data());
    const float* z = reinterpret_cast<const float*> (full.data());
    float* b0 = reinterpret_cast<float*> (input[0].data());
    float* b1 = reinterpret_cast<float*> (input[1].data());
    float* b2 = reinterpret_cast<float*> (input[2].data());
    float* b3 = reinterpret_cast<float*> (input[3].data());
    // Overwrites the part inputs while leaving the spectrum intact; all k must be done before any
    // inverse part runs.
    for (int k = from; k < to; ++k)
    {
        const float c0r = z[2 * k], c0i = z[2 * k + 1];
        const float c1r = z[2 * (k + m)], c1i = z[2 * (k + m) + 1];
        const float c2r = z[2 * (k + 2 * m)], c2i = z[2 * (k + 2 * m) + 1];
        const float c3r = z[2 * (k + 3 * m)], c3i = z[2 * (k + 3 * m) + 1];
        const float sr = c0r + c2r, si = c0i + c2i, dr = c0r - c2r, di = c0i - c2i;
        const float tr = c1r + c3r, ti = c1i + c3i, ur = c1r - c3r, ui = c1i - c3i;
        // e_r = sum_j i^(jr) c_j, then b_r = conj (w^(rk)) e_r
        const float e1r = dr - ui, e1i = di + ur;
        const float e2r = sr - tr, e2i = si - ti;
        const float e3r = dr + ui, e3i = di - ur;
        const float w1r = w[2 * k], w1i = w[2 * k + 1];
        const float w2r = w[4 * k], w2i = w[4 * k + 1];
        const float w3r = w[6 * k], w3i = w[6 * k + 1];
        b0[2 * k] = sr + tr, b0[2 * k + 1] = si + ti;
        b1[2 * k] = w1r * e1r + w1i * e1i, b1[2 * k + 1] = w1r * e1i - w1i * e1r;
        b2[2 * k] = w2r * e2r + w2i * e2i, b2[2 * k + 1] = w2r * e2i - w2i * e2r;
        b3[2 * k] = w3r * e3r + w3i * e3i, b3[2 * k + 1] = w3r * e3i - w3i * e3r;
    }
}
} // namespace orvo
