#include "dsp/CpuFeatures.h"
#include "dsp/KWeightingPass.h"
#include "dsp/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using orvo::Biquad;
using orvo::KWeightingPass;
} // namespace

TEST (KWeightingPass, MatchesTheBiquadsRunSampleBySample)
{
    // Meter calls of uneven length, each cut into uneven runs (some shorter
    // than the lag between the stages), against the meter's Biquads run
    // sample by sample and their energies summed in order: every block sum,
    // the block under way and, after each call, every filter state must
    // agree bit for bit, with four lanes where the processor has them and
    // with two, for blocks of one sample up to longer than a call.
    struct Case { double rate; int blockSize; };
    const Case cases[] = { { 44100.0, 1 }, { 48000.0, 7 }, { 192000.0, 64 }, { 44100.0, 250 } };

    for (bool wide : { false, true })
    {
        if (wide && ! orvo::cpuHasAvx2())
            continue;

        for (const auto& c : cases)
        {
            orvo::LoudnessMeter meter;
            meter.prepare (c.rate);
            Biquad shelf[2] = { meter.preFilter[0], meter.preFilter[1] };
            Biquad highPass[2] = { meter.rlbFilter[0], meter.rlbFilter[1] };
            Biquad referenceShelf[2] = { shelf[0], shelf[1] };
            Biquad referenceHighPass[2] = { highPass[0], highPass[1] };
            double sum = 0.0, referenceSum = 0.0;
            int fill = 0, referenceFill = 0;

            std::mt19937 rng (5);
            std::normal_distribution<float> noise (0.0f, 0.3f);
            std::uniform_int_distribution<int> callLength (0, 200), runLength (0, 40);
            std::vector<float> left, right;
            std::vector<double> sums, expected;

            for (int call = 0; call < 60; ++call)
            {
                const int n = callLength (rng);
                // A DC offset on some calls keeps the high-pass's states busy.
                const float offset = call % 3 == 0 ? 0.4f : 0.0f;
                left.resize ((size_t) n);
                right.resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    left[(size_t) i] = offset + noise (rng);
                    right[(size_t) i] = noise (rng);
                }

                expected.clear();
                for (int i = 0; i < n; ++i)
                {
                    const double yl = referenceHighPass[0].process (referenceShelf[0].process (left[(size_t) i]));
                    const double yr = referenceHighPass[1].process (referenceShelf[1].process (right[(size_t) i]));
                    referenceSum += yl * yl + yr * yr;
                    if (++referenceFill == c.blockSize)
                    {
                        expected.push_back (referenceSum);
                        referenceSum = 0.0;
                        referenceFill = 0;
                    }
                }

                sums.assign ((size_t) n + KWeightingPass::lag, -1.0);
                KWeightingPass pass (shelf, highPass, wide, sum, fill, c.blockSize);
                int done = 0, completed = 0;
                while (done < n)
                {
                    const int run = std::min (runLength (rng), n - done);
                    completed += pass.push (left.data() + done, right.data() + done, run, sums.data() + completed);
                    done += run;
                }
                completed += pass.finish (sums.data() + completed);
                sum = pass.blockSum();
                fill = pass.blockFill();

                SCOPED_TRACE (::testing::Message() << "wide " << wide << ", rate " << c.rate << ", blocks of "
                                                   << c.blockSize << ", call " << call);
                sums.resize ((size_t) completed);
                ASSERT_EQ (sums, expected);
                ASSERT_EQ (sum, referenceSum);
                ASSERT_EQ (fill, referenceFill);
                for (int ch = 0; ch < 2; ++ch)
                {
                    ASSERT_EQ (shelf[ch].s1, referenceShelf[ch].s1);
                    ASSERT_EQ (shelf[ch].s2, referenceShelf[ch].s2);
                    ASSERT_EQ (highPass[ch].s1, referenceHighPass[ch].s1);
                    ASSERT_EQ (highPass[ch].s2, referenceHighPass[ch].s2);
                }
            }
        }
    }
}
