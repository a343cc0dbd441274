#include "dsp/CpuFeatures.h"
#include "dsp/LimiterPeakEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using orvo::LimiterPeakEstimator;
constexpr double pi = 3.14159265358979323846;

// Unit sines between the samples: the largest estimate over a stretch is the
// amplitude, within what the phase grid and the short reach ahead allow.
TEST (LimiterPeakEstimator, FindsTheAmplitudeOfSinesUpToHighFrequencies)
{
    struct Case { int phases; double belowDb; };
    const Case cases[] = { { 16, 0.05 }, { 8, 0.2 }, { 4, 0.75 } };
    const double frequencies[] = { 0.05, 0.17, 0.25, 0.31, 0.37, 0.41 };   // of the rate

    for (const auto& c : cases)
        for (double f : frequencies)
        {
            LimiterPeakEstimator estimator;
            estimator.setPhases (c.phases);
            const int n = 2000;
            std::vector<float> x ((size_t) n), peaks ((size_t) n), unused ((size_t) n);
            for (int t = 0; t < n; ++t)
                x[(size_t) t] = (float) std::sin (2.0 * pi * f * t + 0.3);
            estimator.processBlock (x.data(), x.data(), peaks.data(), unused.data(), n);

            const float largest = *std::max_element (peaks.begin() + 100, peaks.end());
            const double errorDb = 20.0 * std::log10 (largest);
            // Never below by more than the phase grid allows; above by at most
            // the truncated sinc's ripple near the top of the band.
            EXPECT_GT (errorDb, -c.belowDb) << c.phases << " phases at " << f;
            EXPECT_LT (errorDb, 0.35) << c.phases << " phases at " << f;
        }
}

// Samples pushed without estimating keep the history: estimates resumed
// afterwards match those of an estimator that never stopped.
TEST (LimiterPeakEstimator, SkippedSamplesKeepTheHistory)
{
    for (int skipped : { 3, 15, 40 })
    {
        LimiterPeakEstimator running, resumed;
        const int n = 200;
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int t = 0; t < n; ++t)
        {
            left[(size_t) t] = (float) std::sin (0.7 * t) * (t % 7 == 0 ? 1.5f : 1.0f);
            right[(size_t) t] = (float) std::cos (1.9 * t);
        }
        std::vector<float> a ((size_t) n), b ((size_t) n), c ((size_t) n), d ((size_t) n);
        running.processBlock (left.data(), right.data(), a.data(), b.data(), n);
        resumed.processBlock (left.data(), right.data(), c.data(), d.data(), 50);
        resumed.skip (left.data() + 50, right.data() + 50, skipped);
        resumed.processBlock (left.data() + 50 + skipped, right.data() + 50 + skipped, c.data(), d.data(), n - 50 - skipped);
        for (int t = 0; t < n - 50 - skipped; ++t)
        {
            ASSERT_EQ (c[(size_t) t], a[(size_t) (t + 50 + skipped)]) << skipped << " skipped, at " << t;
            ASSERT_EQ (d[(size_t) t], b[(size_t) (t + 50 + skipped)]) << skipped << " skipped, at " << t;
        }
    }
}
// Where the processor runs AVX2, the eight-lane estimates equal the
// four-lane ones bit for bit, for every phase count and run length.
TEST (LimiterPeakEstimator, EightLanesEstimateAsFourDo)
{
    if (! orvo::cpuHasAvx2())
        GTEST_SKIP() << "no AVX2 here";

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int phases = 1; phases <= 16; ++phases)
    {
        LimiterPeakEstimator narrow, wide;
        narrow.setPhases (phases);
        wide.setPhases (phases);
        narrow.wideLanes = false;
        wide.wideLanes = true;
        for (int n : { 1, 7, 64, 65, 129 })
        {
            std::vector<float> left ((size_t) n), right ((size_t) n);
            for (int t = 0; t < n; ++t)
            {
                left[(size_t) t] = u (rng);
                right[(size_t) t] = u (rng);
            }
            std::vector<float> a ((size_t) n), b ((size_t) n), c ((size_t) n), d ((size_t) n);
            narrow.processBlock (left.data(), right.data(), a.data(), b.data(), n);
            wide.processBlock (left.data(), right.data(), c.data(), d.data(), n);
            for (size_t t = 0; t < (size_t) n; ++t)
            {
                ASSERT_EQ (a[t], c[t]) << phases << " phases";
                ASSERT_EQ (b[t], d[t]) << phases << " phases";
            }
        }
    }
}
} // namespace
