/*
 * Compares SteppedFft with a direct double-precision DFT, as one transform and as four interleaved
 * parts. Forward, the parts are filled, transformed one by one and then joined into the spectrum;
 * backward, the spectrum is split first and the parts are inverted afterwards. Joining and
 * splitting are run in uneven ranges, so the result must not depend on how a caller divides the
 * work.
 */
#include "../plugin/dsp/SteppedFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using orvo::SteppedFft;
constexpr double pi = 3.14159265358979323846;

// Plain DFT in double: sign -1 forward, +1 inverse (unscaled).
std::vector<std::complex<double>> dft (const std::vector<std::complex<double>>& x, int sign)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> out (n);
    // Reducing j * k modulo n keeps the angle within one turn, where it is most accurate; for n =
    // 2048 the product reaches about 4.2 million. The cost grows with n squared, which limits the
    // orders worth testing.
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            out[k] += x[j] * std::polar (1.0, sign * 2.0 * pi * (double) ((j * k) % n) / (double) n);
    return out;
}

std::vector<std::complex<double>> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    std::vector<std::complex<double>> v (n);
    for (auto& x : v)
        x = { u (rng), u (rng) };
    return v;
}

// Runs each pass in uneven pieces, as a caller spreading the work would.
template <typename Pass>
void inPieces (int total, Pass&& pass)
{
    for (int from = 0; from < total;)
    {
        const int to = std::min (total, from + 1 + from / 3);
        pass (from, to);
        from = to;
    }
}

TEST (SteppedFft, ForwardAndInverseMatchAPlainDft)
{
    for (int parts : { 1, 4 })
    for (int order : { 4, 8, 11 })
    {
        SCOPED_TRACE (::testing::Message() << parts << " parts");
        SteppedFft fft;
        fft.prepare (order, parts);
        const int n = fft.getSize(), m = fft.partSize();
        ASSERT_EQ (n, 1 << order);
        ASSERT_EQ (fft.numParts(), parts);
        const auto x = noise ((size_t) n, (unsigned) order);

        // Part r takes every P-th sample starting at r: with 4 parts, part 1 holds x[1], x[5],
        // x[9] and so on.
        for (int r = 0; r < parts; ++r)
            for (int j = 0; j < m; ++j)
            {
                const auto v = x[(size_t) (parts * j + r)];
                fft.partInput (r)[j] = { (float) v.real(), (float) v.imag() };
            }
        for (int r = 0; r < parts; ++r)
            fft.forwardPart (r);
        // The range runs over the part size m, not over n, though all n bins are valid afterwards.
        inPieces (m, [&] (int from, int to) { fft.joinParts (from, to); });

        const auto expected = dft (x, -1);
        double worst = 0.0;
        for (int k = 0; k < n; ++k)
            worst = std::max (worst, std::abs (std::complex<double> (fft.spectrum()[k].real(), fft.spectrum()[k].imag()) - expected[(size_t) k]));
        // The bins of a noise signal grow with the square root of n, so the allowed error does
        // too: 0.00008 for 16 points, about 0.0009 for 2048.
        EXPECT_LT (worst, 2.0e-5 * std::sqrt ((double) n)) << "forward, order " << order;

        // Inverse of another spectrum: part r holds P y[P m + r], y with its 1/N.
        const auto z = noise ((size_t) n, (unsigned) order + 100);
        // The spectrum buffer is the output of the join and the input of the split, so the forward
        // comparison has to be finished by now.
        for (int k = 0; k < n; ++k)
            fft.spectrum()[k] = { (float) z[(size_t) k].real(), (float) z[(size_t) k].imag() };
        inPieces (m, [&] (int from, int to) { fft.splitParts (from, to); });
        for (int r = 0; r < parts; ++r)
            fft.inversePart (r);

        const auto y = dft (z, +1);
        worst = 0.0;
        for (int r = 0; r < parts; ++r)
            for (int j = 0; j < m; ++j)
            {
                const auto got = fft.partOutput (r)[j];
                // The plain DFT is unscaled, so P / n remains: with 16 points in 4 parts, a
                // quarter of y.
                const auto want = (double) parts * y[(size_t) (parts * j + r)] / (double) n;
                worst = std::max (worst, std::abs (std::complex<double> (got.real(), got.imag()) - want));
            }
        EXPECT_LT (worst, 1.0e-6 * std::sqrt ((double) n)) << "inverse, order " << order;
    }
}
} // namespace
