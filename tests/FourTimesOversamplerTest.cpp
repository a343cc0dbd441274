#include "dsp/FourTimesOversampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using orvo::FourTimesOversampler;
using JuceOversampler = juce::dsp::Oversampling<float>;

constexpr double pi = 3.14159265358979323846;

std::vector<float> noise (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> dist (0.0f, 0.3f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

// Amplitude of the component at freq in x[from, from + length), length whole periods.
double amplitudeAt (const std::vector<float>& x, size_t from, size_t length, double freq, double rate)
{
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < from + length; ++i)
        sum += static_cast<double> (x[i]) * std::polar (1.0, -2.0 * pi * freq * static_cast<double> (i) / rate);
    return 2.0 * std::abs (sum) / static_cast<double> (length);
}

// |(A_direct(z^2) + z^-1 A_delayed(z^2)) / 2| at freq, with the allpass
// sections (a + z^-2) / (1 + a z^-2) of a JUCE half-band design, at the rate
// the half-band runs at.
double halfBandGain (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& design, double freq, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * freq / rate), z2 = z1 * z1;
    auto allpasses = [&] (const auto& path, int from)
    {
        std::complex<double> product = 1.0;
        for (int i = from; i < path.size(); ++i)
        {
            const double a = path.getObjectPointer (i)->coefficients[0];
            product *= (a + z2) / (1.0 + a * z2);
        }
        return product;
    };
    return std::abs (0.5 * (allpasses (design.directPath, 0) + z1 * allpasses (design.delayedPath, 1)));
}

// The four half-bands JUCE's oversampler designs for 2 stages at maximum
// quality, each with the rate it runs at as a multiple of the host rate.
struct HalfBands
{
    using Design = juce::dsp::FilterDesign<float>;
    Design::IIRPolyphaseAllpassStructure firstUp = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.05f, -90.0f);
    Design::IIRPolyphaseAllpassStructure secondUp = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f, -80.0f);
    Design::IIRPolyphaseAllpassStructure secondDown = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f, -65.0f);
    Design::IIRPolyphaseAllpassStructure firstDown = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.06f, -75.0f);
};

double toDb (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

// The same noise through JUCE's oversampler and ours, in uneven pieces, with
// a nonlinearity at 4x between the two halves and a reset on the way: the
// oversampled samples and the output agree to float rounding, and both state
// the same latency.
TEST (FourTimesOversampler, MatchesJucesOversamplerInUnevenPieces)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr size_t maxBlock = 512, length = 24000, resetAt = 13000;
    JuceOversampler reference (2, 2, JuceOversampler::filterHalfBandPolyphaseIIR, true, true);
    FourTimesOversampler oversampler;
    reference.initProcessing (maxBlock);
    reference.reset();
    oversampler.initProcessing (maxBlock);

    EXPECT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());
    EXPECT_FLOAT_EQ (oversampler.getLatencyInSamples(), 6.0f);

    std::vector<float> expectedFirst = noise (length, 5), expectedSecond = noise (length, 6);
    std::vector<float> first = expectedFirst, second = expectedSecond;
    const size_t pieces[] = { 1, 511, 17, 512, 3, 100, 250, 2 };
    float worstUp = 0.0f, worstOut = 0.0f;
    size_t k = 0;
    for (size_t start = 0; start < length;)
    {
        const size_t n = std::min (pieces[k++ % std::size (pieces)], length - start);
        if (start <= resetAt && resetAt < start + n)
        {
            reference.reset();
            oversampler.reset();
        }
        float* expectedChannels[] = { expectedFirst.data() + start, expectedSecond.data() + start };
        float* channels[] = { first.data() + start, second.data() + start };
        juce::dsp::AudioBlock<float> expectedBlock (expectedChannels, 2, n), block (channels, 2, n);

        auto expectedUp = reference.processSamplesUp (expectedBlock);
        auto up = oversampler.processSamplesUp (block);
        ASSERT_EQ (up.getNumSamples(), 4 * n);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 4 * n; ++i)
            {
                float& e = expectedUp.getChannelPointer (c)[i];
                worstUp = std::max (worstUp, std::abs (up.getChannelPointer (c)[i] - e));
                e = up.getChannelPointer (c)[i] = std::tanh (3.0f * e); // the same input for both halves down
            }

        reference.processSamplesDown (expectedBlock);
        oversampler.processSamplesDown (block);
        start += n;
    }
    for (size_t i = 0; i < length; ++i)
        worstOut = std::max ({ worstOut, std::abs (first[i] - expectedFirst[i]), std::abs (second[i] - expectedSecond[i]) });

    EXPECT_LE (worstUp, 1e-6f);
    EXPECT_LE (worstOut, 1e-6f);
}

// A tone through the upsampling half: at 4x it comes out with the gain of
// both stages' half-bands at its frequency, and its images (each stage's
// mirror of it) with their stopband gains.
TEST (FourTimesOversampler, UpsamplingGainsAreTheHalfBandsOfTheAllpassPairs)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 48000.0, amplitude = 0.5;
    constexpr size_t block = 480, settle = 9600, measured = 4800; // 10 Hz bins
    const HalfBands bands;

    for (double freq : { 1000.0, 10000.0, 20000.0 })
    {
        FourTimesOversampler oversampler;
        oversampler.initProcessing (block);
        std::vector<float> up;
        std::vector<float> first (block), second (block);
        for (size_t start = 0; start < settle + measured; start += block)
        {
            for (size_t i = 0; i < block; ++i)
                first[i] = second[i] = static_cast<float> (amplitude * std::sin (2.0 * pi * freq * static_cast<double> (start + i) / rate));
            const float* channels[] = { first.data(), second.data() };
            auto out = oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (channels, 2, block));
            up.insert (up.end(), out.getChannelPointer (0), out.getChannelPointer (0) + out.getNumSamples());
        }

        // Where each component lands at 4x and its gain through stage one (at
        // 2x) and stage two (at 4x).
        struct Component { double at, firstStageAt; };
        const Component components[] { { freq, freq }, { rate - freq, rate - freq }, { 2.0 * rate - freq, freq } };
        for (const auto& c : components)
        {
            const double expected = halfBandGain (bands.firstUp, c.firstStageAt, 2.0 * rate) * halfBandGain (bands.secondUp, c.at, 4.0 * rate);
            const double gain = amplitudeAt (up, 4 * settle, 4 * measured, c.at, 4.0 * rate) / amplitude;
            EXPECT_NEAR (toDb (gain), toDb (expected), expected > 0.1 ? 0.001 : 0.2) << freq << " Hz, component at " << c.at << " Hz";
        }
    }
}

// A tone written into the oversampled block and taken down: it comes out
// (folded to the host band where it lies above) with the gain of both
// stages' half-bands, the fractional delay adding none.
TEST (FourTimesOversampler, DownsamplingGainsAreTheHalfBandsOfTheAllpassPairs)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double rate = 48000.0, amplitude = 0.5;
    constexpr size_t block = 480, settle = 9600, measured = 4800;
    const HalfBands bands;

    // freq at 4x; where it lies after the second stage (at 2x) and at the output.
    struct Tone { double freq, afterSecond, out; };
    const Tone tones[] {
        { 1000.0, 1000.0, 1000.0 }, { 15000.0, 15000.0, 15000.0 },  // passband
        { 40000.0, 40000.0, 8000.0 },                               // first stage's stopband
        { 80000.0, 16000.0, 16000.0 }, { 90000.0, 6000.0, 6000.0 }, // second stage's stopband
    };
    for (const auto& t : tones)
    {
        FourTimesOversampler oversampler;
        oversampler.initProcessing (block);
        std::vector<float> out;
        std::vector<float> first (block), second (block);
        for (size_t start = 0; start < settle + measured; start += block)
        {
            float* channels[] = { first.data(), second.data() };
            juce::dsp::AudioBlock<float> host (channels, 2, block);
            host.clear();
            auto up = oversampler.processSamplesUp (host);
            for (size_t i = 0; i < 4 * block; ++i)
                up.getChannelPointer (0)[i] = up.getChannelPointer (1)[i]
                    = static_cast<float> (amplitude * std::sin (2.0 * pi * t.freq * static_cast<double> (4 * start + i) / (4.0 * rate)));
            oversampler.processSamplesDown (host);
            out.insert (out.end(), first.begin(), first.end());
        }

        const double expected = halfBandGain (bands.secondDown, t.freq, 4.0 * rate) * halfBandGain (bands.firstDown, t.afterSecond, 2.0 * rate);
        const double gain = amplitudeAt (out, settle, measured, t.out, rate) / amplitude;
        EXPECT_NEAR (toDb (gain), toDb (expected), expected > 0.1 ? 0.001 : 0.2) << t.freq << " Hz";
    }
}
