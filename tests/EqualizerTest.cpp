#include "Identifiers.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
using orvo::BiquadCoeffs;
using orvo::EqBandParams;
using orvo::EqType;
using orvo::OrvoMasterProcessor;

constexpr double pi = 3.14159265358979323846;

// Sets band b through its host parameters and returns the values they took
// after their own rounding; the processor's mapping designs the band at its
// next parameter update.
EqBandParams setBand (OrvoMasterProcessor& p, int b, const EqBandParams& params)
{
    auto set = [&p, b] (const char* key, float plain)
    {
        auto* parameter = p.apvts.getParameter (orvo::id::eq (b, key));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        return p.apvts.getRawParameterValue (orvo::id::eq (b, key))->load();
    };
    EqBandParams took = params;
    set ("on", params.on ? 1.0f : 0.0f);
    set ("type", (float) params.type);
    set ("chan", (float) params.channel);
    took.freq = set ("freq", params.freq);
    took.gainDb = set ("gain", params.gainDb);
    took.q = set ("q", params.q);
    set ("dyn", params.dynamic ? 1.0f : 0.0f);
    took.dynThresholdDb = set ("thresh", params.dynThresholdDb);
    took.dynRangeDb = set ("range", params.dynRangeDb);
    return took;
}

// A Stereo dynamic bell at freq with Q 1.
EqBandParams dynamicBell (double freq, float gainDb, float thresholdDb, float rangeDb)
{
    EqBandParams bell;
    bell.on = true;
    bell.type = (int) EqType::bell;
    bell.channel = 0;
    bell.freq = (float) freq;
    bell.gainDb = gainDb;
    bell.q = 1.0f;
    bell.dynamic = true;
    bell.dynThresholdDb = thresholdDb;
    bell.dynRangeDb = rangeDb;
    return bell;
}

// Gaussian noise on both channels, drawn alternately.
std::pair<std::vector<float>, std::vector<float>> stereoNoise (std::mt19937& rng, size_t length)
{
    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> left (length), right (length);
    for (size_t t = 0; t < length; ++t)
    {
        left[t] = noise (rng);
        right[t] = noise (rng);
    }
    return { left, right };
}

// Runs the equalizer over whole buffers in pieces of uneven sizes, so that
// state carried between pieces is exercised too.
void runEqualizer (OrvoMasterProcessor& p, std::vector<float>& left, std::vector<float>& right)
{
    const int sizes[] = { 512, 173, 32, 1, 97 };
    int done = 0, k = 0;
    const int total = (int) left.size();
    while (done < total)
    {
        const int n = std::min (sizes[k++ % 5], total - done);
        p.processEqualizer (left.data() + done, right.data() + done, n);
        done += n;
    }
}

double dftMagnitude (const std::vector<double>& h, double freq, double rate)
{
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * freq / rate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        sum += h[n] * phasor;
        phasor *= step;
        if ((n & 1023) == 1023)
            phasor /= std::abs (phasor);
    }
    return std::abs (sum);
}

// Amplitude of the component at freq, over a window of whole periods.
double toneAmplitude (const float* y, int n, double freq, double rate)
{
    double s = 0.0, c = 0.0;
    for (int t = 0; t < n; ++t)
    {
        const double phase = 2.0 * pi * freq * t / rate;
        s += y[t] * std::sin (phase);
        c += y[t] * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

EqBandParams randomBand (std::mt19937& rng, int channel)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    EqBandParams b;
    b.on = true;
    b.type = (int) (rng() % 6);
    b.channel = channel < 0 ? (int) (rng() % 3) : channel;
    b.freq = 40.0f * std::pow (300.0f, unit (rng));   // 40 Hz .. 12 kHz
    b.gainDb = -12.0f + 24.0f * unit (rng);
    if (b.type == (int) EqType::lowCut || b.type == (int) EqType::highCut)
        b.q = 0.5f + 0.7f * unit (rng);
    else if (b.type == (int) EqType::notch)
        b.q = 1.0f + 7.0f * unit (rng);
    else
        b.q = 0.4f + 3.6f * unit (rng);
    return b;
}

TEST (Equalizer, MidAndSideResponsesAreTheProductOfTheirBands)
{
    struct Case { double rate; int channel; unsigned seed; };   // channel -1: mixed per band
    const Case cases[] = {
        { 48000.0, 0, 1 }, { 48000.0, 1, 2 }, { 48000.0, 2, 3 }, { 48000.0, -1, 4 },
        { 44100.0, -1, 5 }, { 96000.0, -1, 6 },
    };

    for (const auto& c : cases)
    {
        std::mt19937 rng (c.seed);
        OrvoMasterProcessor p;
        p.prepareToPlay (c.rate, 512);
        EqBandParams bands[8];
        for (int b = 0; b < 8; ++b)
            bands[b] = setBand (p, b, randomBand (rng, c.channel));
        p.updateDspParameters();

        // A unit impulse in the left channel only: mid and side are both 0.5 delta.
        const int length = 1 << 17;
        std::vector<float> left (length, 0.0f), right (length, 0.0f);
        left[0] = 1.0f;
        runEqualizer (p, left, right);

        std::vector<double> midResponse (length), sideResponse (length);
        for (int t = 0; t < length; ++t)
        {
            midResponse[(size_t) t] = ((double) left[(size_t) t] + right[(size_t) t]);   // (L + R) / 2 / 0.5
            sideResponse[(size_t) t] = ((double) left[(size_t) t] - right[(size_t) t]);
        }

        for (int i = 0; i < 40; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, i / 39.0);
            double expectedMid = 0.0, expectedSide = 0.0;
            for (const auto& b : bands)
            {
                const auto coeffs = BiquadCoeffs::make ((EqType) b.type, c.rate, b.freq, b.q, b.gainDb);
                const double stages = (b.type == (int) EqType::lowCut || b.type == (int) EqType::highCut) ? 2.0 : 1.0;
                const double db = stages * coeffs.magnitudeDb (f, c.rate);
                if (b.channel != 2) expectedMid += db;
                if (b.channel != 1) expectedSide += db;
            }

            const double measuredMid = 20.0 * std::log10 (dftMagnitude (midResponse, f, c.rate));
            const double measuredSide = 20.0 * std::log10 (dftMagnitude (sideResponse, f, c.rate));
            if (expectedMid > -40.0)
            {
                EXPECT_NEAR (measuredMid, expectedMid, 0.05) << "mid at " << f << " Hz, seed " << c.seed;
            }
            if (expectedSide > -40.0)
            {
                EXPECT_NEAR (measuredSide, expectedSide, 0.05) << "side at " << f << " Hz, seed " << c.seed;
            }
        }
    }
}

void setParameter (OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The same measurement through the host parameters and processBlock: the
// mapping designs the bands, the engine runs the equalizer.
TEST (Equalizer, HostParametersShapeTheResponseThroughTheProcessor)
{
    const double rate = 48000.0;
    std::mt19937 rng (21);
    OrvoMasterProcessor p;
    p.singleModule = 0;
    EqBandParams bands[8];
    for (int b = 0; b < 8; ++b)
    {
        const auto band = randomBand (rng, -1);
        setParameter (p, orvo::id::eq (b, "on"), 1.0f);
        setParameter (p, orvo::id::eq (b, "type"), (float) band.type);
        setParameter (p, orvo::id::eq (b, "chan"), (float) band.channel);
        setParameter (p, orvo::id::eq (b, "freq"), band.freq);
        setParameter (p, orvo::id::eq (b, "gain"), band.gainDb);
        setParameter (p, orvo::id::eq (b, "q"), band.q);
        setParameter (p, orvo::id::eq (b, "dyn"), 0.0f);

        // The values the parameters actually hold, after their own rounding.
        auto value = [&p, b] (const char* key) { return p.apvts.getRawParameterValue (orvo::id::eq (b, key))->load(); };
        bands[b] = band;
        bands[b].freq = value ("freq");
        bands[b].gainDb = value ("gain");
        bands[b].q = value ("q");
    }
    p.prepareToPlay (rate, 512);

    const int length = 1 << 17;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<double> midResponse, sideResponse;
    for (int done = 0; done < length; done += 512)
    {
        buffer.clear();
        if (done == 0)
            buffer.setSample (0, 0, 1.0f);
        p.processBlock (buffer, midi);
        for (int t = 0; t < 512; ++t)
        {
            midResponse.push_back ((double) buffer.getSample (0, t) + buffer.getSample (1, t));
            sideResponse.push_back ((double) buffer.getSample (0, t) - buffer.getSample (1, t));
        }
    }

    for (int i = 0; i < 40; ++i)
    {
        const double f = 20.0 * std::pow (1000.0, i / 39.0);
        double expectedMid = 0.0, expectedSide = 0.0;
        for (const auto& b : bands)
        {
            const auto coeffs = BiquadCoeffs::make ((EqType) b.type, rate, b.freq, b.q, b.gainDb);
            const double stages = (b.type == (int) EqType::lowCut || b.type == (int) EqType::highCut) ? 2.0 : 1.0;
            if (b.channel != 2) expectedMid += stages * coeffs.magnitudeDb (f, rate);
            if (b.channel != 1) expectedSide += stages * coeffs.magnitudeDb (f, rate);
        }
        if (expectedMid > -40.0)
        {
            EXPECT_NEAR (20.0 * std::log10 (dftMagnitude (midResponse, f, rate)), expectedMid, 0.05) << "mid at " << f << " Hz";
        }
        if (expectedSide > -40.0)
        {
            EXPECT_NEAR (20.0 * std::log10 (dftMagnitude (sideResponse, f, rate)), expectedSide, 0.05) << "side at " << f << " Hz";
        }
    }
}

TEST (Equalizer, BandsThatAreOffLeaveTheSignalAlone)
{
    std::mt19937 rng (11);
    OrvoMasterProcessor p;
    p.prepareToPlay (48000.0, 512);
    for (int b = 0; b < 8; ++b)
    {
        auto params = randomBand (rng, -1);
        params.gainDb = 12.0f;
        params.dynamic = true;
        params.on = false;
        setBand (p, b, params);
    }
    p.updateDspParameters();

    const auto [left, right] = stereoNoise (rng, 4096);
    auto outLeft = left, outRight = right;
    runEqualizer (p, outLeft, outRight);

    for (size_t t = 0; t < left.size(); ++t)
    {
        const float mid = (left[t] + right[t]) * 0.5f, side = (left[t] - right[t]) * 0.5f;
        ASSERT_EQ (outLeft[t], mid + side);
        ASSERT_EQ (outRight[t], mid - side);
        ASSERT_NEAR (outLeft[t], left[t], 1e-6f);
        ASSERT_NEAR (outRight[t], right[t], 1e-6f);
    }
    EXPECT_EQ (p.eqDynamicCounter, 0);
}

// A dynamic bell (threshold -30 dB, range -4 dB) fed a tone at its centre,
// stepped through the threshold: each settled gain is what the detector level
// asks for, none below the threshold, the full range 12 dB above it.
TEST (Equalizer, DynamicBellSettlesToTheGainOfItsDetectorLevel)
{
    const double rate = 48000.0, freq = 3000.0;   // 16 samples per period
    OrvoMasterProcessor p;
    p.prepareToPlay (rate, 512);
    for (int b = 2; b < 8; ++b)
        setBand (p, b, EqBandParams {});   // off

    const auto bell = dynamicBell (freq, 3.0f, -30.0f, -4.0f);
    setBand (p, 0, bell);

    // A dynamic high cut is not dynamic-capable: it never moves.
    EqBandParams cut = bell;
    cut.type = (int) EqType::highCut;
    cut.freq = 15000.0f;
    cut.q = 0.71f;
    setBand (p, 1, cut);
    p.updateDspParameters();
    const auto cutCoeffs = p.eqBands[1].stages[0].coeffs;
    const double cutDb = 2.0 * cutCoeffs.magnitudeDb (freq, rate);

    // The detector passes the centre tone at unit gain; this follower on the
    // ideal rectified tone gives the envelope per unit of amplitude.
    const double attack = std::exp (-1.0 / (0.003 * rate)), release = std::exp (-1.0 / (0.12 * rate));
    double env = 0.0, envSum = 0.0;
    for (int t = 0; t < 96000; ++t)
    {
        const double e = std::abs (std::sin (2.0 * pi * freq * t / rate));
        env = (env - e) * (e > env ? attack : release) + e;
        if (t >= 96000 - 16)
            envSum += env;
    }
    const double envelopePerAmplitude = envSum / 16.0;

    const double levelsDb[] = { -40.0, -27.0, -24.0, -21.0, -10.0, -25.5, -36.0 };
    const int stepLength = (int) (0.6 * rate), window = 4800;
    float largestPublished = 0.0f;
    long long t0 = 0;
    for (double levelDb : levelsDb)
    {
        const double amplitude = std::pow (10.0, levelDb / 20.0) / envelopePerAmplitude;
        std::vector<float> left ((size_t) stepLength), right ((size_t) stepLength);
        for (int t = 0; t < stepLength; ++t)
            left[(size_t) t] = right[(size_t) t] = (float) (amplitude * std::sin (2.0 * pi * freq * (double) (t0 + t) / rate));
        t0 += stepLength;
        auto input = left;
        runEqualizer (p, left, right);

        const double gainDb = 20.0 * std::log10 (toneAmplitude (left.data() + stepLength - window, window, freq, rate)
                                                 / toneAmplitude (input.data() + stepLength - window, window, freq, rate));
        const double expected = std::clamp ((levelDb + 30.0) / 12.0, 0.0, 1.0) * -4.0;
        EXPECT_NEAR (gainDb - 3.0 - cutDb, expected, 0.05) << "detector level " << levelDb << " dB";
        EXPECT_NEAR (p.eqBands[0].dynGainDb, expected, 0.02) << "detector level " << levelDb << " dB";
        largestPublished = std::min (largestPublished, p.eqDynamicGainDb[0].exchange (0.0f));
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (std::memcmp (&p.eqBands[1].stages[s].coeffs, &cutCoeffs, sizeof (cutCoeffs)), 0);
        }
        EXPECT_EQ (p.eqDynamicGainDb[1].load(), 0.0f);
    }
    EXPECT_NEAR (largestPublished, -4.0f, 1e-4f);
}
// A Stereo dynamic bell hears the mid and the side signal: a tone at its
// centre in the side alone (L = -R) moves it as far as the same tone in the
// mid alone (L = R). At -20 dB the detector is far above -40 + 12 dB, so the
// full range of -6 dB applies; at -60 dB it stays below -40 and nothing moves.
// Through the host parameters and processBlock.
TEST (Equalizer, StereoDynamicBandHearsTheSideSignal)
{
    const double rate = 48000.0, freq = 1000.0;
    struct Case { const char* what; double sign; double amplitude; double expectedDb; };
    const Case cases[] {
        { "side, loud", -1.0, 0.1, -6.0 },
        { "mid, loud", 1.0, 0.1, -6.0 },
        { "side, quiet", -1.0, 0.001, 0.0 },
        { "mid, quiet", 1.0, 0.001, 0.0 },
    };

    for (const auto& c : cases)
    {
        OrvoMasterProcessor p;
        p.singleModule = 0;
        for (int b = 1; b < 8; ++b)
            setBand (p, b, EqBandParams {});   // off
        setBand (p, 0, dynamicBell (freq, 0.0f, -40.0f, -6.0f));
        p.prepareToPlay (rate, 512);

        const int length = (int) rate, window = 4800;   // 1 s; the last 0.1 s measured
        juce::AudioBuffer<float> buffer (2, length);
        for (int t = 0; t < length; ++t)
        {
            const float x = (float) (c.amplitude * std::sin (2.0 * pi * freq * t / rate));
            buffer.setSample (0, t, x);
            buffer.setSample (1, t, (float) c.sign * x);
        }
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
            p.processBlock (block, midi);
        }

        const double gainDb = 20.0 * std::log10 (toneAmplitude (buffer.getReadPointer (0, length - window), window, freq, rate)
                                                 / c.amplitude);
        EXPECT_NEAR (gainDb, c.expectedDb, 0.05) << c.what;
        EXPECT_NEAR (p.eqDynamicGainDb[0].load(), c.expectedDb, 0.02) << c.what;
    }
}

// A sample that is not a finite number counts as silence: the output stays
// finite and the filters go on as if the sample had been zero.
TEST (Equalizer, NonFiniteInputCountsAsSilence)
{
    std::mt19937 rng (31);
    OrvoMasterProcessor withBad, withZeros;
    for (auto* p : { &withBad, &withZeros })
    {
        p->prepareToPlay (48000.0, 512);
        std::mt19937 bandRng (32);
        for (int b = 0; b < 8; ++b)
        {
            auto params = randomBand (bandRng, -1);
            params.dynamic = true;
            params.dynThresholdDb = -40.0f;
            setBand (*p, b, params);
        }
        p->updateDspParameters();
    }

    std::normal_distribution<float> noise (0.0f, 0.3f);
    std::vector<float> left (3000), right (3000);
    for (size_t t = 0; t < left.size(); ++t)
    {
        left[t] = noise (rng);
        right[t] = noise (rng);
    }
    auto badLeft = left, badRight = right;
    badLeft[100] = std::numeric_limits<float>::quiet_NaN();
    badRight[200] = std::numeric_limits<float>::infinity();
    badLeft[300] = -std::numeric_limits<float>::infinity();
    left[100] = right[200] = left[300] = 0.0f;

    runEqualizer (withBad, badLeft, badRight);
    runEqualizer (withZeros, left, right);
    for (size_t t = 0; t < left.size(); ++t)
    {
        ASSERT_EQ (badLeft[t], left[t]) << t;
        ASSERT_EQ (badRight[t], right[t]) << t;
    }
}
} // namespace

// Static bands in every channel mode, cuts with their two stages included,
// through uneven pieces: each output sample is bit for bit what the bands'
// own Biquads give when one sample at a time passes through them in order.
TEST (Equalizer, StaticBandsEqualTheirBiquadsRunSampleBySample)
{
    std::mt19937 rng (23);
    OrvoMasterProcessor p;
    p.prepareToPlay (48000.0, 512);
    for (int b = 0; b < 8; ++b)
    {
        auto params = randomBand (rng, b % 3);
        params.on = b != 5; // one band off in the middle
        params.type = b == 1 ? (int) EqType::lowCut : b == 6 ? (int) EqType::highCut : params.type;
        params.dynamic = false;
        setBand (p, b, params);
    }
    p.updateDspParameters();

    // The reference: copies of the designed Biquads, from a clear state.
    orvo::EqBandState reference[8];
    for (int b = 0; b < 8; ++b)
    {
        reference[b] = p.eqBands[b];
        for (auto& stage : reference[b].stages)
            stage.reset();
    }

    const auto [left, right] = stereoNoise (rng, 6000);
    auto outLeft = left, outRight = right;
    runEqualizer (p, outLeft, outRight);

    for (size_t t = 0; t < left.size(); ++t)
    {
        float mid = (left[t] + right[t]) * 0.5f, side = (left[t] - right[t]) * 0.5f;
        for (int b = 0; b < 8; ++b)
        {
            const auto& params = p.eqParams[b];
            if (! params.on)
                continue;
            const bool twoStages = params.type == (int) EqType::lowCut || params.type == (int) EqType::highCut;
            auto& stages = reference[b].stages;
            if (params.channel != 2)
                mid = twoStages ? stages[1].process (stages[0].process (mid)) : stages[0].process (mid);
            if (params.channel != 1)
                side = twoStages ? stages[3].process (stages[2].process (side)) : stages[2].process (side);
        }
        ASSERT_EQ (outLeft[t], mid + side) << t;
        ASSERT_EQ (outRight[t], mid - side) << t;
    }
}

// Dynamic bands in every channel mode among static ones, cuts included,
// through uneven pieces: each output sample is bit for bit what the bands' own
// Biquads give one sample at a time, each dynamic band's detector hearing the
// band's input, its envelope following the detector's level, and after every
// sixteenth sample its gain following the envelope: none up to the
// threshold, the whole range 12 dB above it, in proportion in dB between, the
// band designed again when its gain moved by more than 0.03 dB.
TEST (Equalizer, DynamicBandsEqualTheirBiquadsRunSampleBySample)
{
    const double rate = 48000.0;
    std::mt19937 rng (29);
    OrvoMasterProcessor p;
    p.prepareToPlay (rate, 512);
    const EqType types[8] = { EqType::bell, EqType::lowCut, EqType::lowShelf, EqType::bell,
                              EqType::notch, EqType::highShelf, EqType::highCut, EqType::bell };
    for (int b = 0; b < 8; ++b)
    {
        auto params = randomBand (rng, b % 3);
        params.on = b != 4;
        params.type = (int) types[b];
        params.q = 0.71f;
        params.dynamic = b != 7;   // the cuts are dynamic too, and stay static
        params.dynThresholdDb = -48.0f + 4.0f * (float) b;
        params.dynRangeDb = b % 2 == 0 ? -9.0f : 6.0f;
        setBand (p, b, params);
    }
    p.updateDspParameters();

    // The reference: copies of the designed Biquads, from a clear state.
    orvo::EqBandState reference[8];
    for (int b = 0; b < 8; ++b)
    {
        reference[b] = p.eqBands[b];
        for (auto& stage : reference[b].stages)
            stage.reset();
        for (auto& stage : reference[b].detectors)
            stage.reset();
    }
    const float attack = (float) std::exp (-1.0 / (0.003 * rate)), release = (float) std::exp (-1.0 / (0.12 * rate));

    // Noise whose level steps up and down through the thresholds.
    const float levelsDb[] = { -50.0f, -20.0f, -35.0f, -3.0f, -60.0f, -25.0f, -10.0f, -45.0f };
    auto [left, right] = stereoNoise (rng, 24000);
    for (size_t t = 0; t < left.size(); ++t)
    {
        const float gain = std::pow (10.0f, levelsDb[(t / 3000) % 8] / 20.0f);
        left[t] *= gain;
        right[t] *= gain;
    }
    auto outLeft = left, outRight = right;
    runEqualizer (p, outLeft, outRight);

    int redesigns = 0, fullRange = 0, between = 0;
    for (size_t t = 0; t < left.size(); ++t)
    {
        float mid = (left[t] + right[t]) * 0.5f, side = (left[t] - right[t]) * 0.5f;
        for (int b = 0; b < 8; ++b)
        {
            const auto& params = p.eqParams[b];
            if (! params.on)
                continue;
            auto& band = reference[b];
            if (params.dynamic && params.type <= (int) EqType::highShelf)
            {
                float e = 0.0f;
                if (params.channel != 2)
                    e += std::abs (band.detectors[0].process (mid));
                if (params.channel != 1)
                    e += std::abs (band.detectors[1].process (side));
                const float env = band.detectorEnvelope;
                band.detectorEnvelope = (env - e) * (e > env ? attack : release) + e;
            }
            const bool twoStages = params.type == (int) EqType::lowCut || params.type == (int) EqType::highCut;
            auto& stages = band.stages;
            if (params.channel != 2)
                mid = twoStages ? stages[1].process (stages[0].process (mid)) : stages[0].process (mid);
            if (params.channel != 1)
                side = twoStages ? stages[3].process (stages[2].process (side)) : stages[2].process (side);
        }
        ASSERT_EQ (outLeft[t], mid + side) << t;
        ASSERT_EQ (outRight[t], mid - side) << t;

        if (t % 16 != 15)
            continue;
        for (int b = 0; b < 8; ++b)
        {
            const auto& params = p.eqParams[b];
            if (! params.on || ! params.dynamic || params.type > (int) EqType::highShelf)
                continue;
            auto& band = reference[b];
            const float env = band.detectorEnvelope;
            const float levelDb = env > 0.0f ? std::max (20.0f * std::log10 (env), -120.0f) : -120.0f;
            const float x = (levelDb - params.dynThresholdDb) / 12.0f;
            band.dynGainDb = std::clamp (x, 0.0f, 1.0f) * params.dynRangeDb;
            fullRange += x >= 1.0f;
            between += x > 0.0f && x < 1.0f;
            if (std::abs (band.dynGainDb - band.appliedDynGainDb) > 0.03f)
            {
                const auto coeffs = BiquadCoeffs::make ((EqType) params.type, rate, params.freq, params.q,
                                                        params.gainDb + band.dynGainDb);
                for (auto& stage : band.stages)
                    stage.coeffs = coeffs;
                band.appliedDynGainDb = band.dynGainDb;
                ++redesigns;
            }
        }
    }

    for (int b = 0; b < 8; ++b)
    {
        EXPECT_EQ (p.eqBands[b].dynGainDb, reference[b].dynGainDb) << b;
        EXPECT_EQ (p.eqBands[b].detectorEnvelope, reference[b].detectorEnvelope) << b;
    }
    // The gains moved, through the threshold and to the whole range.
    EXPECT_GT (redesigns, 50);
    EXPECT_GT (fullRange, 100);
    EXPECT_GT (between, 100);
}
