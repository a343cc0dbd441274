#include "Identifiers.h"
#include "PluginProcessor.h"
#include "dsp/CpuFeatures.h"
#include "dsp/Maximizer.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <iostream>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
using orvo::Maximizer;

constexpr double pi = 3.14159265358979323846;
constexpr int clean = 0, punch = 1, loud = 2, transparent = 3, smooth = 4, aggressive = 5;


void setParameter (orvo::OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Sets the host parameters of a processor and takes what its parameter
// mapping makes of them: ceiling in dB, release in ms, link in percent,
// quality 0/1/2 for 4x/8x/16x. A test that configures often passes one
// processor for all its calls.
void configure (orvo::OrvoMasterProcessor& p, Maximizer& m, int mode, float ceilingDb, float releaseMs, float linkPct,
                int quality, bool truePeak)
{
    p.maximizer.prepare (m.sampleRate);
    setParameter (p, orvo::id::maxMode, (float) mode);
    setParameter (p, orvo::id::maxCeiling, ceilingDb);
    setParameter (p, orvo::id::maxRelease, releaseMs);
    setParameter (p, orvo::id::maxLink, linkPct);
    setParameter (p, orvo::id::maxQuality, (float) quality);
    setParameter (p, orvo::id::maxTruePeak, truePeak ? 1.0f : 0.0f);
    p.updateDspParameters();

    const auto& mapped = p.maximizer;
    m.ceilingGain = mapped.ceilingGain;
    m.mode = mapped.mode;
    m.truePeakOn = mapped.truePeakOn;
    m.stereoLink = mapped.stereoLink;
    if (m.detector.phaseCount != mapped.detector.phaseCount)
        m.detector.setPhases (mapped.detector.phaseCount);
    if (m.mode != m.appliedMode)
        m.applyMode (m.mode);
    m.releaseCoeff = mapped.releaseCoeff;
    m.slowReleaseCoeff = mapped.slowReleaseCoeff;
}

void configure (Maximizer& m, int mode, float ceilingDb, float releaseMs, float linkPct, int quality, bool truePeak)
{
    orvo::OrvoMasterProcessor p;
    configure (p, m, mode, ceilingDb, releaseMs, linkPct, quality, truePeak);
}

// Processes whole buffers in pieces of the given size.
void run (Maximizer& m, std::vector<float>& left, std::vector<float>& right, int piece = 64)
{
    const int total = (int) left.size();
    for (int done = 0; done < total; done += piece)
        m.process (left.data() + done, right.data() + done, std::min (piece, total - done));
}

std::vector<float> noise (size_t n, float peak, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-peak, peak);
    std::vector<float> x (n);
    for (auto& v : x)
        v = u (rng);
    return x;
}

// Largest magnitude of the band-limited stereo signal through (left, right)
// over one stretch of 2^14 samples starting at `from`: both channels ride in
// one complex transform (left real, right imaginary), the spectrum is
// zero-padded 32-fold (ideal interpolation) and the edges, where the stretch
// wraps around, are left out.
double truePeakOf (const std::vector<float>& left, const std::vector<float>& right, size_t from)
{
    constexpr int order = 14, factor = 32, edge = 256;
    constexpr size_t n = 1 << order, wide = n * factor;
    juce::dsp::FFT forward (order), inverse (order + 5);
    std::vector<std::complex<float>> stretch (n), spectrum (n), padded (wide), upsampled (wide);

    const size_t start = from - edge;
    for (size_t t = 0; t < n; ++t)
        stretch[t] = { left.at (start + t), right.at (start + t) };
    forward.perform (stretch.data(), spectrum.data(), false);
    for (size_t k = 0; k < n / 2; ++k)
        padded[k] = spectrum[k];
    for (size_t k = n / 2 + 1; k < n; ++k)
        padded[wide - n + k] = spectrum[k];
    padded[n / 2] = padded[wide - n / 2] = 0.5f * spectrum[n / 2];
    inverse.perform (padded.data(), upsampled.data(), true);

    // Scale so that the interpolation passes through the samples.
    double dot = 0.0, energy = 0.0;
    for (size_t t = 0; t < n; ++t)
    {
        const auto a = stretch[t], b = upsampled[t * factor];
        dot += (double) a.real() * b.real() + (double) a.imag() * b.imag();
        energy += (double) b.real() * b.real() + (double) b.imag() * b.imag();
    }
    const double scale = dot / energy;

    double peak = 0.0;
    for (size_t i = edge * factor; i < (n - edge) * factor; ++i)
        peak = std::max ({ peak, std::abs (upsampled[i].real() * scale), std::abs (upsampled[i].imag() * scale) });
    return peak;
}

TEST (Maximizer, DelaysByItsLatencyAndLeavesQuietSignalsUnchanged)
{
    struct Case { double rate; int latency; };
    const Case cases[] = { { 44100.0, 270 }, { 48000.0, 293 }, { 96000.0, 581 }, { 192000.0, 1157 }, { 8000.0, 53 } };

    for (const auto& c : cases)
        for (int mode : { clean, transparent, smooth })
        {
            Maximizer m;
            m.prepare (c.rate);
            configure (m, mode, -1.0f, 100.0f, 100.0f, 2, true);
            ASSERT_EQ (m.latencySamples, c.latency);

            // Peaks of 0.3 stay below the ceiling.
            const auto inLeft = noise (4000, 0.3f, 1), inRight = noise (4000, 0.3f, 2);
            auto left = inLeft, right = inRight;
            run (m, left, right, 61);
            for (size_t t = 0; t < left.size(); ++t)
            {
                const bool delayed = t >= (size_t) c.latency;
                ASSERT_EQ (left[t], delayed ? inLeft[t - (size_t) c.latency] : 0.0f) << t << " mode " << mode;
                ASSERT_EQ (right[t], delayed ? inRight[t - (size_t) c.latency] : 0.0f) << t << " mode " << mode;
            }
            EXPECT_EQ (m.gainReductionDb.load(), 0.0f);
        }
}

// The clipping characters take the top of the band away from everything they
// feed the limiter: quiet tones (below every knee) come out delayed by the latency
// and otherwise unchanged up to 0.38 of the rate, and more than 50 dB down
// from 0.47 of it.
TEST (Maximizer, ClippingCharactersBandLimitQuietAudio)
{
    struct Tone { double fraction; bool passes; };
    const Tone tones[] = { { 0.01, true }, { 0.1, true }, { 0.25, true }, { 0.38, true }, { 0.47, false }, { 0.49, false } };
    const float amplitude = 0.3f;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int mode : { punch, loud, aggressive })
            for (const auto& tone : tones)
            {
                Maximizer m;
                m.prepare (rate);
                configure (m, mode, -1.0f, 100.0f, 100.0f, 1, true);
                const size_t length = 6000, latency = (size_t) m.latencySamples;
                std::vector<float> left (length), right (length);
                for (size_t t = 0; t < length; ++t)
                    left[t] = right[t] = amplitude * (float) std::sin (2.0 * pi * tone.fraction * (double) t + 0.3);
                const auto input = left;
                run (m, left, right, 61);

                // Well past the start, where the filter has a full history.
                double worstError = 0.0, energy = 0.0;
                for (size_t t = latency + 200; t < length; ++t)
                {
                    worstError = std::max (worstError, (double) std::abs (left[t] - input[t - latency]));
                    energy += (double) left[t] * left[t];
                }
                const double rmsDb = 10.0 * std::log10 (energy / (double) (length - latency - 200) / (0.5 * amplitude * amplitude));
                if (tone.passes)
                {
                    EXPECT_LT (worstError, 0.006 * amplitude) << tone.fraction << " of " << rate << ", mode " << mode;
                }
                else
                {
                    EXPECT_LT (rmsDb, -50.0) << tone.fraction << " of " << rate << ", mode " << mode;
                }
                EXPECT_EQ (m.gainReductionDb.load(), 0.0f);
            }
}

// The other characters take the top band out only while they limit: a
// faint tone at 0.48 of the rate rides on a loud low one; limited hard it is
// gone from the output, while below the ceiling it passes untouched (the
// quiet-signal test above).
TEST (Maximizer, TopBandGoesWhileLimiting)
{
    const double rate = 48000.0;
    for (int mode : { clean, transparent, smooth })
    {
        Maximizer m;
        m.prepare (rate);
        configure (m, mode, -1.0f, 100.0f, 100.0f, 1, true);
        const size_t length = 12000, from = 4000;
        std::vector<float> left (length), right (length);
        for (size_t t = 0; t < length; ++t)
            left[t] = right[t] = 2.0f * (float) std::sin (2.0 * pi * 0.01 * (double) t)
                                 + 0.05f * (float) std::sin (2.0 * pi * 0.48 * (double) t);
        run (m, left, right, 64);

        // Amplitudes of both tones in the output by correlation.
        auto amplitudeAt = [&] (double fraction)
        {
            double c = 0.0, s = 0.0;
            for (size_t t = from; t < length; ++t)
            {
                c += left[t] * std::cos (2.0 * pi * fraction * (double) t);
                s += left[t] * std::sin (2.0 * pi * fraction * (double) t);
            }
            return 2.0 * std::sqrt (c * c + s * s) / (double) (length - from);
        };
        const double low = amplitudeAt (0.01), top = amplitudeAt (0.48);
        EXPECT_GT (low, 0.5) << "mode " << mode;
        EXPECT_LT (20.0 * std::log10 (top / low), 20.0 * std::log10 (0.05 / 2.0) - 40.0) << "mode " << mode;
    }
}

// At low rates the look-ahead line is shorter than the top-band filter's
// delay: every character, with and without true peak, stays within its lines
// (shown under AddressSanitizer) and limits a loud low tone smoothly, without
// stale filtered samples.
TEST (Maximizer, LowAndHighRatesKeepWithinTheLines)
{
    for (double rate : { 1000.0, 2000.0, 2916.0, 3000.0, 3100.0, 8000.0, 768000.0 })
        for (int mode = 0; mode < 6; ++mode)
            for (bool truePeak : { false, true })
            {
                Maximizer m;
                m.prepare (rate);
                configure (m, mode, -1.0f, 100.0f, 100.0f, 1, truePeak);
                const auto settled = (size_t) m.latencySamples + 200;
                const size_t length = settled + 3000;
                std::vector<float> left (length), right (length);
                for (size_t t = 0; t < length; ++t)
                    left[t] = right[t] = 2.0f * (float) std::sin (2.0 * pi * 0.005 * (double) t);
                run (m, left, right, 61);

                for (size_t t = 0; t < length; ++t)
                {
                    ASSERT_LE (std::abs (left[t]), m.ceilingGain) << rate << " Hz, mode " << mode << " at " << t;
                    // Once the gain has come down, the limited tone (at most 0.063 a sample
                    // unlimited) moves by less than 0.1 a sample, soft clipping included.
                    if (t > settled)
                    {
                        ASSERT_LT (std::abs (left[t] - left[t - 1]), 0.1f) << rate << " Hz, mode " << mode << " at " << t;
                    }
                }
            }
}

// The window takes the reduction with an exchange to 0 while the limiter
// raises it. The input falls a little with every piece, so every value taken
// must be below the one taken before it: a take undone by a write-back of
// the old value would hand over the same reduction twice.
TEST (Maximizer, ReductionTakenWhileRaisedIsNeverHandedOverTwice)
{
    Maximizer m;
    m.prepare (48000.0);
    configure (m, clean, -1.0f, 1.0f, 100.0f, 0, false);

    constexpr int pieces = 300000, piece = 64, warmUp = 100;
    std::atomic<int> processed { 0 };
    std::atomic<bool> done { false };
    int repeated = 0, taken = 0;
    std::thread window ([&]
    {
        while (processed.load() < warmUp)
            std::this_thread::yield();
        m.gainReductionDb.exchange (0.0f);
        float last = std::numeric_limits<float>::infinity();
        while (! done.load())
        {
            const float value = m.gainReductionDb.exchange (0.0f);
            if (value == 0.0f)
                continue;
            ++taken;
            repeated += value >= last;
            last = value;
        }
    });

    // From 58 dB over the ceiling down to 8 dB, evenly in dB.
    std::vector<float> left (piece), right (piece);
    for (int k = 0; k < pieces; ++k)
    {
        for (int t = 0; t < piece; ++t)
        {
            const double overDb = 58.0 - 50.0 * (double) (k * piece + t) / (pieces * piece);
            left[(size_t) t] = right[(size_t) t] = (float) std::pow (10.0, overDb / 20.0);
        }
        m.process (left.data(), right.data(), piece);
        processed.store (k + 1);
    }
    done = true;
    window.join();

    EXPECT_GT (taken, 0);
    EXPECT_EQ (repeated, 0) << "of " << taken << " takes";
}

// True peak switched on and off while a loud low tone is limited: the
// filtered copy the top band is taken from is used only once it has been
// kept for the whole delay, so no stale sample ever leaves.
TEST (Maximizer, TruePeakSwitchesLeaveNoStaleSamples)
{
    for (int mode : { clean, transparent, smooth })
    {
        Maximizer m;
        m.prepare (48000.0);
        const size_t length = 20000, stretch = 500;
        std::vector<float> left (length), right (length);
        for (size_t t = 0; t < length; ++t)
            left[t] = right[t] = 2.0f * (float) std::sin (2.0 * pi * 0.005 * (double) t);

        float previous = 0.0f;
        for (size_t done = 0; done < length; done += stretch)
        {
            configure (m, mode, -1.0f, 100.0f, 100.0f, 1, (done / stretch) % 2 == 0);
            m.process (left.data() + done, right.data() + done, (int) stretch);
            for (size_t t = done; t < done + stretch; ++t)
            {
                // A limited tone of 0.005 of the rate moves by less than 0.03 a sample.
                ASSERT_LT (std::abs (left[t] - previous), 0.05f) << "mode " << mode << " at " << t;
                previous = left[t];
            }
        }
    }
}

// Switching between the clipping characters (whose samples reach the delay
// line through the filter, later) and the others while a quiet low tone runs:
// every output sample is the delayed tone, none is lost or stale.
TEST (Maximizer, CharacterSwitchesKeepQuietAudioWhole)
{
    const double rate = 44100.0;
    Maximizer m;
    m.prepare (rate);
    configure (m, clean, -1.0f, 100.0f, 100.0f, 1, true);

    const int order[] = { punch, clean, loud, transparent, aggressive, smooth, punch, aggressive, clean };
    const size_t stretch = 700, length = stretch * std::size (order) + 1000, latency = (size_t) m.latencySamples;
    std::vector<float> left (length), right (length);
    for (size_t t = 0; t < length; ++t)
        left[t] = right[t] = 0.3f * (float) std::sin (2.0 * pi * 0.01 * (double) t);
    const auto input = left;

    for (size_t done = 0, i = 0; done < length; done += stretch, ++i)
    {
        configure (m, order[std::min (i, std::size (order) - 1)], -1.0f, 100.0f, 100.0f, 1, true);
        const int n = (int) std::min (stretch, length - done);
        m.process (left.data() + done, right.data() + done, n);
    }
    for (size_t t = latency + 200; t < length; ++t)
    {
        ASSERT_NEAR (left[t], input[t - latency], 0.002f) << t;
        ASSERT_NEAR (right[t], input[t - latency], 0.002f) << t;
    }
}

// Where the processor runs AVX2, the top-band filter's eight-lane form
// gives the four-lane results bit for bit, over runs of any length.
TEST (Maximizer, TopBandFilterLanesAgree)
{
    if (! orvo::cpuHasAvx2())
        GTEST_SKIP() << "no AVX2 here";

    orvo::TopBandLowpass narrow, wide;
    narrow.wideLanes = false;
    wide.wideLanes = true;
    auto a = noise (1000, 1.0f, 21), b = noise (1000, 1.0f, 22);
    auto c = a, d = b;
    for (size_t done = 0, n = 1; done < a.size(); done += n, n = n * 3 % 97 + 1)
    {
        const int count = (int) std::min (n, a.size() - done);
        narrow.process (a.data() + done, b.data() + done, count);
        wide.process (c.data() + done, d.data() + done, count);
    }
    for (size_t t = 0; t < a.size(); ++t)
    {
        ASSERT_EQ (a[t], c[t]) << t;
        ASSERT_EQ (b[t], d[t]) << t;
    }
}

// A spike in the left channel over a quiet background: the gain falls
// linearly over the look-ahead that ends with the spike, which leaves at
// exactly the ceiling; the right channel follows as the link says.
TEST (Maximizer, SpikeReachesTheCeilingAfterALinearRampAndTheLinkSharesIt)
{
    struct Case { float linkPct; double rightGainAtSpike; };
    const double c = std::pow (10.0, -1.0 / 20.0);
    const Case cases[] = { { 100.0f, c }, { 0.0f, 1.0 }, { 50.0f, std::sqrt (c) }, { 25.0f, std::pow (c, 0.25) } };

    for (const auto& k : cases)
    {
        Maximizer m;
        m.prepare (44100.0);
        configure (m, clean, -1.0f, 100.0f, k.linkPct, 0, false);
        const int look = m.paths[0].look, latency = m.latencySamples;
        ASSERT_EQ (look, 88);

        const size_t length = 3000, spike = 1000, out = spike + (size_t) latency;
        std::vector<float> left (length, 0.1f), right (length, 0.1f);
        left[spike] = 1.0f;
        run (m, left, right);

        EXPECT_NEAR (left[out], c, 1e-6);
        for (int j = 1; j <= look + 20; ++j)
        {
            const double expected = j < look ? 1.0 - (1.0 - c) * (look - j) / look : 1.0;
            EXPECT_NEAR (left[out - (size_t) j] / 0.1, expected, 1e-5) << j << " samples before the spike";
        }
        EXPECT_NEAR (right[out] / 0.1, k.rightGainAtSpike, 1e-5) << "link " << k.linkPct;
        EXPECT_NEAR (m.gainReductionDb.load(), 1.0, 1e-3);
    }
}

// After a short burst the gain recovers with the one-pole release: the log of the
// remaining reduction is a straight line whose slope is the time constant.
TEST (Maximizer, ReleaseFollowsItsTimeConstant)
{
    struct Case { int mode; float releaseMs; double expectedSeconds; };
    const Case cases[] = {
        { clean, 100.0f, 0.100 }, { loud, 250.0f, 0.250 }, { aggressive, 100.0f, 0.040 }, { punch, 10.0f, 0.010 },
    };

    for (const auto& k : cases)
    {
        const double rate = 48000.0;
        Maximizer m;
        m.prepare (rate);
        configure (m, k.mode, 20.0f * std::log10 (0.9f), k.releaseMs, 100.0f, 1, true);

        const size_t spike = 1000, length = spike + (size_t) (8.0 * k.expectedSeconds * rate) + 2000;
        std::vector<float> left (length, 0.45f), right (length, 0.45f);
        // A burst of eight samples rather than one: the clipping characters
        // band-limit what they limit, which would take a lone sample's peak
        // under the ceiling.
        std::fill_n (left.begin() + (long) spike, 8, 1.8f);
        std::fill_n (right.begin() + (long) spike, 8, 1.8f);
        run (m, left, right);

        // Fit log(1 - gain) from 0.5 to 4 time constants after the spike left.
        const size_t out = spike + (size_t) m.latencySamples;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int count = 0;
        for (size_t t = out + (size_t) (0.5 * k.expectedSeconds * rate); t < out + (size_t) (4.0 * k.expectedSeconds * rate); ++t)
        {
            const double x = (double) (t - out), y = std::log (1.0 - left[t] / 0.45);
            sx += x; sy += y; sxx += x * x; sxy += x * y;
            ++count;
        }
        const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        EXPECT_NEAR (-1.0 / (slope * rate), k.expectedSeconds, 0.005 * k.expectedSeconds) << "mode " << k.mode;
    }
}

// A slow release stage close to unity still moves: at 192 kHz the second
// stage of a 1000 ms Transparent release (6 s) keeps recovering by its time
// constant instead of settling short of unity.
TEST (Maximizer, SlowReleaseRecoversAllTheWay)
{
    const double rate = 192000.0;
    Maximizer m;
    m.prepare (rate);
    configure (m, transparent, 20.0f * std::log10 (0.89f), 1000.0f, 100.0f, 0, false);

    const size_t burst = (size_t) (0.1 * rate), length = (size_t) (10.0 * rate);
    std::vector<float> left (length, 0.3f), right (length, 0.3f);
    std::fill (left.begin(), left.begin() + (long) burst, 1.0f);
    std::fill (right.begin(), right.begin() + (long) burst, 1.0f);
    run (m, left, right, 4096);

    const double early = 1.0 - left[(size_t) (4.0 * rate)] / 0.3, late = 1.0 - left[length - 1] / 0.3;
    ASSERT_GT (early, 0.03);
    EXPECT_NEAR (late, early * std::exp (-(10.0 - 4.0) / 6.0), 0.02 * early);
}

// Characters switched while a steady reduction runs: the gain in force goes
// on; nothing jumps until the first sample written under the new character
// has reached the gain computer.
TEST (Maximizer, CharacterChangeMakesNoGainJump)
{
    const double rate = 48000.0;
    Maximizer m;
    m.prepare (rate);
    configure (m, clean, 20.0f * std::log10 (0.9f), 10.0f, 100.0f, 2, false);

    std::vector<int> modes { clean };
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            if (a != b)
            {
                modes.push_back (a);
                modes.push_back (b);
            }

    const int hold = 12000, piece = 64;
    std::vector<float> left (piece), right (piece);
    float previous = 0.0f;
    orvo::OrvoMasterProcessor mapping;
    for (size_t i = 0; i < modes.size(); ++i)
    {
        configure (mapping, m, modes[i], 20.0f * std::log10 (0.9f), 10.0f, 100.0f, 2, false);
        const int unchanged = 6 + m.paths[0].extraDelay;
        for (int done = 0; done < hold; done += piece)
        {
            std::fill (left.begin(), left.end(), 2.0f);
            std::fill (right.begin(), right.end(), 2.0f);
            m.process (left.data(), right.data(), piece);
            for (int t = 0; t < piece && done + t < unchanged && i > 0; ++t)
            {
                ASSERT_NEAR (left[(size_t) t], previous, 1e-6f) << "from mode " << modes[i - 1] << " to " << modes[i];
            }
            previous = left[(size_t) piece - 1];
        }
        ASSERT_NEAR (right[(size_t) piece - 1], previous, 1e-6f);
    }
}

// Whatever the settings and the signal, no output sample exceeds the ceiling
// and the published reduction stays within 0..60 dB.
TEST (Maximizer, NoOutputSampleExceedsTheCeiling)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    const float links[] = { 0.0f, 50.0f, 100.0f };
    const int pieces[] = { 1, 7, 32, 513 };
    const float drive = std::pow (10.0f, 24.0f / 20.0f);
    std::mt19937 rng (7);
    orvo::OrvoMasterProcessor mapping;

    for (double rate : rates)
        for (int mode = 0; mode < 6; ++mode)
            for (float link : links)
                for (int quality = 0; quality < 3; ++quality)
                    for (bool truePeak : { false, true })
                    {
                        Maximizer m;
                        m.prepare (rate);
                        const float ceilingDb = -0.1f - 2.9f * std::uniform_real_distribution<float> (0.0f, 1.0f) (rng);
                        configure (mapping, m, mode, ceilingDb, 1.0f + 500.0f * std::uniform_real_distribution<float> (0.0f, 1.0f) (rng),
                                   link, quality, truePeak);

                        const size_t length = 1536;
                        std::vector<float> left (length), right (length);
                        const auto hiss = noise (2 * length, 1.0f, (unsigned) rng());
                        const int period = 2 + (int) (rng() % 60);
                        for (size_t t = 0; t < length; ++t)
                        {
                            const size_t part = t * 3 / length;   // noise, then square waves, then impulses
                            const float square = ((int) t / period) % 2 ? 1.0f : -1.0f;
                            const float impulse = t % 97 == 0 ? 1.0f : (t % 89 == 0 ? -1.0f : 0.0f);
                            left[t] = drive * (part == 0 ? hiss[t] : part == 1 ? square : impulse);
                            right[t] = drive * (part == 0 ? hiss[length + t] : part == 1 ? -square : 0.3f * impulse);
                        }
                        run (m, left, right, pieces[rng() % 4]);

                        for (size_t t = 0; t < length; ++t)
                        {
                            ASSERT_LE (std::abs (left[t]), m.ceilingGain) << "mode " << mode << " at " << rate;
                            ASSERT_LE (std::abs (right[t]), m.ceilingGain) << "mode " << mode << " at " << rate;
                        }
                        const float reduction = m.gainReductionDb.load();
                        ASSERT_GE (reduction, 0.0f);
                        ASSERT_LE (reduction, 60.0f);
                    }
}

// Techno-like test programme (kick, bass, bright hats) at +24 dB of drive;
// `side` sets the hats' polarity, so the two channels differ.
std::vector<float> programme (size_t length, double rate, unsigned seed, float side)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> gauss (0.0f, 0.25f);
    const float drive = std::pow (10.0f, 24.0f / 20.0f);
    const size_t beat = (size_t) (rate * 60.0 / 128.0);
    std::vector<float> x (length);
    float previousWhite = 0.0f;
    double kickPhase = 0.0;
    for (size_t t = 0; t < length; ++t)
    {
        const double sinceKick = (double) (t % beat) / rate;
        kickPhase += 2.0 * pi * (45.0 + 120.0 * std::exp (-sinceKick * 30.0)) / rate;
        const float kick = 0.8f * (float) (std::exp (-sinceKick * 6.0) * std::sin (kickPhase));
        const double bassPhase = std::fmod (55.0 * (double) t / rate, 1.0);
        const float bass = 0.3f * (float) (2.0 * bassPhase - 1.0) * (sinceKick > 0.1 ? 1.0f : 0.3f);
        const float white = gauss (rng);
        const float hat = white - previousWhite;   // first difference: bright
        previousWhite = white;
        const double sinceHat = (double) (t % (beat / 2)) / rate;
        x[t] = drive * (kick + bass + side * 0.4f * hat * (float) std::exp (-sinceHat * 40.0));
    }
    return x;
}

// White noise, 0.3 standard deviation before the drive.
std::vector<float> drivenNoise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> gauss (0.0f, 0.3f);
    const float drive = std::pow (10.0f, 24.0f / 20.0f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = drive * gauss (rng);
    return x;
}

// Square waves of 14 samples' period with a little noise, driven hard.
std::vector<float> drivenSquare (size_t length, unsigned seed)
{
    auto x = drivenNoise (length, seed);
    const float drive = std::pow (10.0f, 24.0f / 20.0f);
    for (size_t t = 0; t < length; ++t)
        x[t] = drive * ((t / 7) % 2 ? 0.5f : -0.5f) + x[t] / 6.0f;
    return x;
}

struct Programme
{
    const char* name;
    std::vector<float> left, right;
};

std::vector<Programme> hardDrivenSignals (double rate, bool withSquares)
{
    const size_t length = 18000;
    std::vector<Programme> signals;
    signals.push_back ({ "techno", programme (length, rate, 5, 1.0f), programme (length, rate, 6, -1.0f) });
    signals.push_back ({ "noise", drivenNoise (length, 5), drivenNoise (length, 6) });
    if (withSquares)
        signals.push_back ({ "squares", drivenSquare (length, 5), drivenSquare (length, 6) });
    return signals;
}

// True peak of the output as a BS.1770 meter reads it (libebur128).
double meterTruePeak (const std::vector<float>& left, const std::vector<float>& right, size_t from, double rate)
{
    ebur128_state* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames;
    for (size_t t = from; t < left.size(); ++t)
    {
        frames.push_back (left[t]);
        frames.push_back (right[t]);
    }
    ebur128_add_frames_float (state, frames.data(), frames.size() / 2);
    double peakLeft = 0.0, peakRight = 0.0;
    ebur128_true_peak (state, 0, &peakLeft);
    ebur128_true_peak (state, 1, &peakRight);
    ebur128_destroy (&state);
    return std::max (peakLeft, peakRight);
}

// dB above the ceiling allowed at 4x, 8x and 16x.
constexpr double truePeakBounds[3] = { 0.3, 0.2, 0.1 };

enum class Reading { meter, ideal };

// Limits every signal with every character, true peak on, at 44.1, 48 and
// 96 kHz and each quality; prints the true peak above the ceiling as read
// and checks its bound.
void checkTruePeakOvershoot (Reading reading, bool withSquares)
{
    const size_t from = 1000;
    orvo::OrvoMasterProcessor mapping;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& signal : hardDrivenSignals (rate, withSquares))
            for (int quality : { 2, 1, 0 })
            {
                std::cout << (reading == Reading::meter ? "[ meter ] " : "[ ideal ] ") << signal.name << " at " << rate
                          << ", " << (4 << quality) << "x, dB over:";
                for (int mode = 0; mode < 6; ++mode)
                {
                    Maximizer m;
                    m.prepare (rate);
                    configure (mapping, m, mode, -1.0f, 60.0f, 100.0f, quality, true);
                    auto left = signal.left, right = signal.right;
                    run (m, left, right, 512);
                    const double peak = reading == Reading::meter ? meterTruePeak (left, right, from, rate) : truePeakOf (left, right, from);
                    const double overDb = 20.0 * std::log10 (peak / m.ceilingGain);
                    std::cout << " " << overDb;
                    EXPECT_LE (overDb, truePeakBounds[quality]) << signal.name << ", mode " << mode << " at " << rate;
                }
                std::cout << "\n";
            }
}

// Hard-driven techno and white noise, true peak on, read by a BS.1770
// true-peak meter: every character at every rate stays within 0.1 dB above
// the ceiling at 16x, 0.2 dB at 8x and 0.3 dB at 4x.
TEST (Maximizer, TruePeakMeterReadsNoMoreThanTheCeiling)
{
    checkTruePeakOvershoot (Reading::meter, false);
}

// Under ideal reconstruction (the whole stretch interpolated 32-fold) every
// character holds the same bounds, square waves included: the top of the
// band, whose peaks between samples the estimator cannot see, is filtered
// out of what the clipping characters limit and out of every sample the
// others are limiting.
TEST (Maximizer, TruePeakHoldsUnderIdealReconstruction)
{
    checkTruePeakOvershoot (Reading::ideal, true);
}

TEST (Maximizer, ResetStateStartsFromSilenceAsAfterPreparation)
{
    Maximizer used, fresh;
    for (auto* m : { &used, &fresh })
    {
        m->prepare (48000.0);
        configure (*m, transparent, -1.0f, 200.0f, 100.0f, 1, true);
    }

    auto loudLeft = noise (5000, 4.0f, 3), loudRight = noise (5000, 4.0f, 4);
    run (used, loudLeft, loudRight);
    used.resetState();
    EXPECT_EQ (used.gainReductionDb.load(), 0.0f);

    auto a = noise (3000, 0.5f, 5), b = a;
    auto c = noise (3000, 0.5f, 6), d = c;
    run (used, a, c);
    run (fresh, b, d);
    for (size_t t = 0; t < a.size(); ++t)
    {
        ASSERT_EQ (a[t], b[t]) << t;
        ASSERT_EQ (c[t], d[t]) << t;
    }
}

// Time stamps are moved back long before the counter could overflow; the
// output does not notice.
TEST (Maximizer, TimeStampRenormalisationKeepsTheOutput)
{
    Maximizer shifted, plain;
    for (auto* m : { &shifted, &plain })
    {
        m->prepare (44100.0);
        configure (*m, smooth, -1.0f, 80.0f, 50.0f, 0, true);
    }
    auto a = noise (2000, 3.0f, 8), b = a, c = noise (2000, 3.0f, 9), d = c;
    run (shifted, a, c);
    run (plain, b, d);

    for (auto& path : shifted.paths)
    {
        const int offset = (1 << 30) - path.time + 10;
        for (auto& s : path.stamps)
            s += offset;
        path.time += offset;
    }

    a = noise (4000, 3.0f, 10), b = a, c = noise (4000, 3.0f, 11), d = c;
    run (shifted, a, c);
    run (plain, b, d);
    for (size_t t = 0; t < a.size(); ++t)
    {
        ASSERT_EQ (a[t], b[t]) << t;
        ASSERT_EQ (c[t], d[t]) << t;
    }
    for (const auto& path : shifted.paths)
    {
        EXPECT_LT (path.time, 1 << 20);
    }
}

void processBlocks (orvo::OrvoMasterProcessor& p, std::vector<float>& left, std::vector<float>& right, int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t done = 0; done < left.size(); done += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - done);
        buffer.setSize (2, n, false, false, true);
        buffer.copyFrom (0, 0, left.data() + done, n);
        buffer.copyFrom (1, 0, right.data() + done, n);
        p.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, left.data() + done);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + n, right.data() + done);
    }
}

// Through the host parameters and processBlock: the reported latency is the
// delay, quiet audio passes unchanged (Clean), and "max_release" in milliseconds is
// the time constant of the recovery (0.4 of it in Aggressive).
TEST (Maximizer, HostParametersSetLatencyAndReleaseThroughTheProcessor)
{
    struct Case { double rate; int latency; int mode; double expectedSeconds; };
    const Case cases[] = { { 44100.0, 270, clean, 0.1 }, { 48000.0, 293, aggressive, 0.04 } };

    for (const auto& c : cases)
    {
        orvo::OrvoMasterProcessor p;
        p.singleModule = 6;
        setParameter (p, orvo::id::maxThreshold, 0.0f);
        setParameter (p, orvo::id::maxCeiling, -1.0f);
        setParameter (p, orvo::id::maxRelease, 100.0f);
        setParameter (p, orvo::id::maxMode, (float) c.mode);
        p.prepareToPlay (c.rate, 512);
        EXPECT_EQ (p.getLatencySamples(), c.latency);

        const auto inLeft = noise (6000, 0.3f, 14), inRight = noise (6000, 0.3f, 15);
        auto left = inLeft, right = inRight;
        processBlocks (p, left, right, 512);
        for (size_t t = (size_t) c.latency; t < left.size() && c.mode != aggressive; ++t)
        {
            ASSERT_EQ (left[t], inLeft[t - (size_t) c.latency]) << t;
            ASSERT_EQ (right[t], inRight[t - (size_t) c.latency]) << t;
        }

        // A short burst over a steady level, then the recovery's log-linear fit.
        const size_t spike = 1000, length = spike + (size_t) (6.0 * c.expectedSeconds * c.rate);
        std::vector<float> steadyLeft (length, 0.45f), steadyRight (length, 0.45f);
        std::fill_n (steadyLeft.begin() + (long) spike, 8, 0.85f * 1.8f);
        std::fill_n (steadyRight.begin() + (long) spike, 8, 0.85f * 1.8f);
        processBlocks (p, steadyLeft, steadyRight, 512);
        const size_t out = spike + (size_t) c.latency;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int count = 0;
        for (size_t t = out + (size_t) (0.5 * c.expectedSeconds * c.rate); t < out + (size_t) (4.0 * c.expectedSeconds * c.rate); ++t)
        {
            const double x = (double) (t - out), y = std::log (1.0 - steadyLeft[t] / 0.45);
            sx += x; sy += y; sxx += x * x; sxy += x * y;
            ++count;
        }
        const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
        EXPECT_NEAR (-1.0 / (slope * c.rate), c.expectedSeconds, 0.005 * c.expectedSeconds) << "mode " << c.mode;
    }
}

// Samples that are not numbers or are infinite come out as silence or at the
// ceiling; afterwards the limiter recovers.
TEST (Maximizer, NonFiniteInputStaysWithinTheCeiling)
{
    Maximizer m;
    m.prepare (48000.0);
    configure (m, clean, -1.0f, 20.0f, 100.0f, 2, true);

    auto left = noise (20000, 0.3f, 12), right = noise (20000, 0.3f, 13);
    const auto inLeft = left;
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[200] = std::numeric_limits<float>::infinity();
    left[300] = -std::numeric_limits<float>::infinity();
    run (m, left, right);

    for (size_t t = 0; t < left.size(); ++t)
    {
        ASSERT_LE (std::abs (left[t]), m.ceilingGain) << t;
        ASSERT_LE (std::abs (right[t]), m.ceilingGain) << t;
    }
    EXPECT_EQ (m.gainReductionDb.load(), 60.0f);
    // Well after the release, quiet audio passes unchanged again.
    for (size_t t = 19000; t < left.size(); ++t)
    {
        ASSERT_EQ (left[t], inLeft[t - (size_t) m.latencySamples]);
    }
}
} // namespace

namespace
{
// A processor running the Maximizer alone, set through its host parameters.
struct MaximizerHost
{
    orvo::OrvoMasterProcessor p;

    MaximizerHost (double rate, int mode, float ceilingDb, float releaseMs, bool truePeak, float thresholdDb = 0.0f)
    {
        p.singleModule = 6;
        setParameter (p, orvo::id::maxMode, (float) mode);
        setParameter (p, orvo::id::maxCeiling, ceilingDb);
        setParameter (p, orvo::id::maxRelease, releaseMs);
        setParameter (p, orvo::id::maxTruePeak, truePeak ? 1.0f : 0.0f);
        setParameter (p, orvo::id::maxThreshold, thresholdDb);
        p.prepareToPlay (rate, 512);
    }

    float value (const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }
};
} // namespace

// One peak of 1.0 over a steady 0.1 (Clean, 44.1 kHz, true peak off, 10 ms
// release). The peak needs the gain g = ceiling / 1.0; the look-ahead of
// Clean is 2 ms, L = 88 samples. The gain computer holds g for the L samples
// the peak spends in its window, then releases with c = exp(-1 / (0.010 x
// 44100)), and the moving average of length L smooths that. j samples after
// the peak has left, the reduction 1 - gain is therefore
//   (1 - g) (L - j + c (1 - c^j) / (1 - c)) / L        for 0 <= j <= L,
//   (1 - g) c^(j - L + 1) (1 - c^L) / ((1 - c) L)      for j >= L.
TEST (Maximizer, GainAfterOnePeakHoldsForTheLookAheadThenReleases)
{
    const double rate = 44100.0;
    MaximizerHost host (rate, clean, -1.0f, 10.0f, false);
    ASSERT_EQ (host.p.getLatencySamples(), 270);

    const int look = 88;
    const double g = std::pow (10.0, host.value (orvo::id::maxCeiling) / 20.0);
    const double c = std::exp (-1.0 / (0.001 * host.value (orvo::id::maxRelease) * rate));

    const size_t length = 4000, peak = 1000, out = peak + 270;
    std::vector<float> left (length, 0.1f), right (length, 0.1f);
    left[peak] = 1.0f;
    processBlocks (host.p, left, right, 512);

    EXPECT_NEAR (left[out], g, 1e-6);
    for (int j = 1; j <= look + 600; ++j)
    {
        const double reduction = j <= look ? (1.0 - g) * (look - j + c * (1.0 - std::pow (c, j)) / (1.0 - c)) / look
                                           : (1.0 - g) * std::pow (c, j - look + 1) * (1.0 - std::pow (c, look)) / ((1.0 - c) * look);
        ASSERT_NEAR (left[out + (size_t) j] / 0.1, 1.0 - reduction, 2e-6) << j << " samples after the peak";
        ASSERT_NEAR (right[out + (size_t) j] / 0.1, 1.0 - reduction, 2e-6) << j << " samples after the peak (linked)";
    }
}

// Transparent adds a slow stage that follows the fast one down with a 30 ms
// attack, releases six times slower and holds the gain once the fast stage
// has let go. A burst keeping the gain at g for D samples leaves the slow
// stage S = (1 - g)(1 - exp(-D / 30 ms)) below unity. The fast stage (time
// constant T) climbs back to that level in T ln((1 - g) / S), and from then
// on the slow stage releases with 6 T, so a fixed time later the reduction
// left is proportional to S^(5/6). Two bursts of 90 ms and 30 ms therefore
// leave reductions in the ratio ((1 - e^-3) / (1 - e^-1))^(5/6).
TEST (Maximizer, SlowStageFollowsTheReductionWithItsAttackTime)
{
    const double rate = 48000.0;
    const int look = 288;   // Transparent looks 6 ms ahead
    auto reductionAfterBurst = [rate, look] (double heldSeconds)
    {
        MaximizerHost host (rate, transparent, -0.92f, 1.0f, false);
        // The gain stays at g while a burst sample is in the look-ahead window.
        const size_t held = (size_t) std::lround (heldSeconds * rate), burst = held - (size_t) look + 1;
        const size_t start = 2000, length = start + burst + 3000;
        std::vector<float> left (length, 0.3f), right (length, 0.3f);
        std::fill_n (left.begin() + (long) start, burst, 1.8f);
        std::fill_n (right.begin() + (long) start, burst, 1.8f);
        processBlocks (host.p, left, right, 512);
        // 15 ms after the last burst sample has left: the fast stage is back at unity.
        const size_t at = start + burst - 1 + (size_t) host.p.getLatencySamples() + (size_t) (0.015 * rate);
        return 1.0 - left[at] / 0.3;
    };

    const double shortBurst = reductionAfterBurst (0.030), longBurst = reductionAfterBurst (0.090);
    ASSERT_GT (shortBurst, 1e-3);
    EXPECT_NEAR (longBurst / shortBurst, std::pow ((1.0 - std::exp (-3.0)) / (1.0 - std::exp (-1.0)), 5.0 / 6.0), 0.02);
}

// The threshold is a pre-gain in front of the limiter. A 997 Hz sine of
// amplitude A in both channels measures 20 log10 A LUFS; here one of 0.1
// carries a lone sample of 0.6 every half second. While that peak stays
// under the -1 dB ceiling the limiter is idle and the master gets louder by
// exactly the threshold's fall; once the limiter catches the peaks, lower
// thresholds still make it louder, by a little less.
TEST (Maximizer, LoweringTheThresholdRaisesTheLoudnessThroughTheProcessor)
{
    const double rate = 48000.0;
    const float amplitude = 0.1f, spike = 0.6f, ceiling = std::pow (10.0f, -1.0f / 20.0f);
    auto loudnessAt = [&] (float thresholdDb, float& peak)
    {
        MaximizerHost host (rate, clean, -1.0f, 10.0f, true, thresholdDb);
        const size_t length = (size_t) (3.0 * rate);
        std::vector<float> left (length), right (length);
        for (size_t t = 0; t < length; ++t)
            left[t] = right[t] = t % 24000 == 12000 ? spike : amplitude * (float) std::sin (2.0 * pi * 997.0 * (double) t / rate);
        processBlocks (host.p, left, right, 512);
        peak = *std::max_element (left.begin(), left.end());
        return host.p.outputMeter.integrated.load();
    };

    const float toneLufs = 20.0f * std::log10 (amplitude);
    float peak = 0.0f, previous = -100.0f;
    for (float thresholdDb : { 0.0f, -1.5f, -3.0f })
    {
        previous = loudnessAt (thresholdDb, peak);
        EXPECT_NEAR (previous, toneLufs - thresholdDb, 0.1) << "threshold " << thresholdDb;
        EXPECT_NEAR (peak, spike * std::pow (10.0f, -thresholdDb / 20.0f), 1e-5f) << "threshold " << thresholdDb;
    }

    for (float thresholdDb : { -6.0f, -12.0f, -18.0f })
    {
        const float lufs = loudnessAt (thresholdDb, peak);
        EXPECT_GT (lufs, previous) << "threshold " << thresholdDb;
        EXPECT_NEAR (lufs, toneLufs - thresholdDb, 0.5) << "threshold " << thresholdDb;
        EXPECT_LE (peak, ceiling) << "threshold " << thresholdDb;
        previous = lufs;
    }
}
