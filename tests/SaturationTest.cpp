#include "../plugin/dsp/BiquadCoeffs.h"
#include "../plugin/dsp/Clipper.h"
#include "../plugin/dsp/DelayedDry.h"
#include "../plugin/dsp/Exciter.h"
#include "../plugin/dsp/FastAtan.h"
#include "../plugin/dsp/FastTanh.h"
#include "../plugin/dsp/Tape.h"
#include "EngineFixture.h"
#include "Identifiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using orvo::Clipper;
using orvo::DelayedDry;
using orvo::Exciter;
using orvo::Tape;

constexpr double pi = 3.14159265358979323846;
constexpr int pieceSize = 256;

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

struct Stereo
{
    std::vector<float> first, second;
};

Stereo noise (int length, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Stereo s { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
    for (int i = 0; i < length; ++i)
    {
        s.first[static_cast<size_t> (i)] = dist (rng);
        s.second[static_cast<size_t> (i)] = dist (rng);
    }
    return s;
}

Stereo sine (int length, double freq, double rate, double amplitude)
{
    Stereo s { std::vector<float> (static_cast<size_t> (length)), std::vector<float> (static_cast<size_t> (length)) };
    for (int i = 0; i < length; ++i)
        s.first[static_cast<size_t> (i)] = s.second[static_cast<size_t> (i)]
            = static_cast<float> (amplitude * std::sin (2.0 * pi * freq * i / rate));
    return s;
}

template <typename Module>
void runPieces (Module& m, Stereo& s, int piece = pieceSize)
{
    const int length = static_cast<int> (s.first.size());
    for (int start = 0; start < length; start += piece)
        m.process (s.first.data() + start, s.second.data() + start, std::min (piece, length - start));
}

bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// The settings helpers set the host parameters of a processor, let its
// parameter mapping fill that processor's module, and copy the fields the
// mapping sets into the module under test.
void setParameter (orvo::OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Drive and ceiling in dB, softness in percent.
void configureClipper (Clipper& c, float driveDb, float ceilingDb, float softPct)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    setParameter (*p, orvo::id::clipDrive, driveDb);
    setParameter (*p, orvo::id::clipCeiling, ceilingDb);
    setParameter (*p, orvo::id::clipSoft, softPct);
    p->updateDspParameters();
    c.driveGain = p->clipper.driveGain;
    c.ceilingGain = p->clipper.ceilingGain;
    c.softness = p->clipper.softness;
    c.processFirst = p->clipper.processFirst;
    c.processSecond = p->clipper.processSecond;
}

// Every band at the same amount (percent) and curve (0 Warm, 1 Tube, 2 Tape, 3 Retro).
void configureExciter (Exciter& e, double hostRate, float xover1, float xover2, float amountPct, int mode)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->exciter.prepare (hostRate, pieceSize);
    setParameter (*p, orvo::id::excX1, xover1);
    setParameter (*p, orvo::id::excX2, xover2);
    for (int k = 0; k < 3; ++k)
    {
        setParameter (*p, orvo::id::exc (k, "amount"), amountPct);
        setParameter (*p, orvo::id::exc (k, "mode"), (float) mode);
    }
    p->updateDspParameters();
    const auto& mapped = p->exciter;
    e.crossover.setFrequencies (mapped.crossover.lowEdgeHz, mapped.crossover.highEdgeHz);
    e.mix = mapped.mix;
    for (int k = 0; k < 3; ++k)
    {
        e.amount[k] = mapped.amount[k];
        e.driveGain[k] = mapped.driveGain[k];
        e.mode[k] = mapped.mode[k];
    }
    e.processFirst = mapped.processFirst;
    e.processSecond = mapped.processSecond;
}

// Speed 0/1/2 (7.5, 15, 30 ips); bump, high softening, drive and mix in percent.
void configureTape (Tape& t, int speed, float bumpPct, float highPct, float drivePct, float mixPct = 100.0f)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->tape.prepare (0.5 * t.sampleRate, pieceSize);
    setParameter (*p, orvo::id::tapeSpeed, (float) speed);
    setParameter (*p, orvo::id::tapeBump, bumpPct);
    setParameter (*p, orvo::id::tapeHigh, highPct);
    setParameter (*p, orvo::id::tapeDrive, drivePct);
    setParameter (*p, orvo::id::tapeMix, mixPct);
    p->updateDspParameters();
    const auto& mapped = p->tape;
    for (size_t ch = 0; ch < std::size (t.channels); ++ch)
    {
        t.channels[ch].emphasis.coeffs = mapped.channels[ch].emphasis.coeffs;
        t.channels[ch].deEmphasis.coeffs = mapped.channels[ch].deEmphasis.coeffs;
        t.channels[ch].headBump.coeffs = mapped.channels[ch].headBump.coeffs;
        t.channels[ch].rollOff.coeffs = mapped.channels[ch].rollOff.coeffs;
    }
    t.speed = mapped.speed;
    t.bumpPct = mapped.bumpPct;
    t.highPct = mapped.highPct;
    t.driveGain = mapped.driveGain;
    t.bias = mapped.bias;
    t.mix = mapped.mix;
    t.processFirst = mapped.processFirst;
    t.processSecond = mapped.processSecond;
}

// Settings under which each module is linear for moderate levels.
void setNeutral (Exciter& e, double rate) { configureExciter (e, rate, 200.0f, 5000.0f, 0.0f, 0); }
void setNeutral (Clipper& c, double) { configureClipper (c, 0.0f, 0.0f, 30.0f); }
void setNeutral (Tape& t, double) { configureTape (t, 2, 0.0f, 0.0f, 0.0f, 0.0f); }

// Settings that shape the sound clearly.
void setDriven (Exciter& e, double rate) { configureExciter (e, rate, 200.0f, 5000.0f, 80.0f, 1); }
void setDriven (Clipper& c, double) { configureClipper (c, 9.0f, -1.0f, 30.0f); }
void setDriven (Tape& t, double) { configureTape (t, 1, 40.0f, 40.0f, 80.0f); }

template <typename Module>
std::unique_ptr<Module> makeModule (double rate, bool driven, int maxBlock = pieceSize)
{
    auto m = std::make_unique<Module>();
    m->prepare (rate, maxBlock);
    if (driven)
        setDriven (*m, rate);
    else
        setNeutral (*m, rate);
    return m;
}

// Four-term Blackman-Harris window.
std::vector<double> blackmanHarris (int length)
{
    std::vector<double> w (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
    {
        const double t = 2.0 * pi * i / length;
        w[static_cast<size_t> (i)] = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
    }
    return w;
}

// Magnitude of the windowed DFT of x[start .. start + length) at bin k of length.
double dftBin (const std::vector<float>& x, int start, const std::vector<double>& window, int k)
{
    const int length = static_cast<int> (window.size());
    const std::complex<double> rotation = std::polar (1.0, -2.0 * pi * k / length);
    std::complex<double> phase = 1.0, sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        sum += static_cast<double> (x[static_cast<size_t> (start + i)]) * window[static_cast<size_t> (i)] * phase;
        phase *= rotation;
    }
    return std::abs (sum);
}

// Strongest component between DC and the highest bin wanted, other than the
// tone at toneBin, relative to the tone, in dB. Both windows span 4 bins.
double strongestOtherDbc (const std::vector<float>& x, int start, int length, int toneBin, int lastBin)
{
    const auto window = blackmanHarris (length);
    double tone = 0.0, other = 0.0;
    for (int k = 5; k <= lastBin; ++k)
    {
        const double m = dftBin (x, start, window, k);
        if (std::abs (k - toneBin) <= 4)
            tone = std::max (tone, m);
        else
            other = std::max (other, m);
    }
    return 20.0 * std::log10 (std::max (other, 1e-300) / tone);
}

// Amplitude of the harmonic of the 1 kHz test tone, from a window of whole periods.
double harmonicAmplitude (const std::vector<float>& x, int start, int length, int bin)
{
    const auto window = blackmanHarris (length);
    double windowSum = 0.0;
    for (double w : window)
        windowSum += w;
    return 2.0 * dftBin (x, start, window, bin) / windowSum;
}

template <typename Module>
class SaturationModule : public ::testing::Test
{
};

using ModuleTypes = ::testing::Types<Exciter, Clipper, Tape>;
TYPED_TEST_SUITE (SaturationModule, ModuleTypes);

// What a neutral module does besides its latency, at the host rate: the
// Exciter's crossover sums to an allpass with a delay of its own, which the
// correlation must not count; the Clipper is plain there, and the Tape at
// mix 0 too (its roll-off is always on and delays by itself).
Stereo neutralReference (const Exciter& e, const Stereo& in, double rate)
{
    orvo::Crossover3 crossover;
    crossover.prepare (rate);
    crossover.setFrequencies (e.crossover.lowEdgeHz, e.crossover.highEdgeHz);
    Stereo out = in;
    for (int c = 0; c < 2; ++c)
    {
        for (auto& v : c == 0 ? out.first : out.second)
        {
            float low, mid, high;
            crossover.split (c, v, low, mid, high);
            v = low + mid + high;
        }
    }
    return out;
}

Stereo neutralReference (const Clipper&, const Stereo& in, double) { return in; }
Stereo neutralReference (const Tape&, const Stereo& in, double) { return in; }

// Noise low-passed at a tenth of the rate (fourth-order Butterworth).
Stereo bandLimitedNoise (int length, unsigned seed, float amplitude, double rate)
{
    Stereo s = noise (length, seed, amplitude);
    for (auto* x : { &s.first, &s.second })
    {
        orvo::Biquad stages[2];
        stages[0].coeffs = orvo::BiquadCoeffs::make (orvo::EqType::highCut, rate, 0.1 * rate, 0.5412, 0.0);
        stages[1].coeffs = orvo::BiquadCoeffs::make (orvo::EqType::highCut, rate, 0.1 * rate, 1.3066, 0.0);
        for (auto& v : *x)
            v = stages[1].process (stages[0].process (v));
    }
    return s;
}

// The reported latency is where the output lines up with the input: the
// cross-correlation of input noise with the neutral output peaks at it. The
// oversampler's delay grows towards the top of the band (the half-band IIR is
// not linear phase), so the noise stays below a tenth of the rate, where its
// delay is flat; there the interpolated peak lies within a quarter sample.
TYPED_TEST (SaturationModule, LatencyIsTheCrossCorrelationPeak)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto m = makeModule<TypeParam> (rate, false);
        const int latency = m->latencyInSamples();
        EXPECT_GT (latency, 0);

        const Stereo in = bandLimitedNoise (16384, 7, 0.5f, rate);
        const Stereo reference = neutralReference (*m, in, rate);
        Stereo out = in;
        runPieces (*m, out);

        for (int c = 0; c < 2; ++c)
        {
            const auto& x = c == 0 ? reference.first : reference.second;
            const auto& y = c == 0 ? out.first : out.second;
            std::vector<double> correlation (65, 0.0);
            for (size_t lag = 0; lag < correlation.size(); ++lag)
                for (size_t i = 2048; i < x.size(); ++i)
                    correlation[lag] += static_cast<double> (y[i]) * x[i - lag];

            const auto peak = std::max_element (correlation.begin() + 1, correlation.end() - 1);
            const int bestLag = static_cast<int> (peak - correlation.begin());
            const double before = *(peak - 1), at = *peak, after = *(peak + 1);
            const double refined = bestLag + 0.5 * (before - after) / (before - 2.0 * at + after);

            EXPECT_EQ (bestLag, latency) << "rate " << rate << " channel " << c;
            EXPECT_NEAR (refined, latency, 0.25) << "rate " << rate << " channel " << c;
        }
    }
}

// With only the first (mid) channel processed, the second (side) channel
// leaves bit for bit as its input delayed by the latency.
TYPED_TEST (SaturationModule, UnprocessedChannelIsTheDelayedInput)
{
    auto m = makeModule<TypeParam> (48000.0, true);
    m->processSecond = false;
    const int latency = m->latencyInSamples();

    const Stereo in = noise (4096, 11, 0.9f);
    Stereo out = in;
    runPieces (*m, out);

    std::vector<float> expected (in.second.size(), 0.0f);
    std::copy (in.second.begin(), in.second.end() - latency, expected.begin() + latency);
    EXPECT_TRUE (bitEqual (out.second, expected));

    double change = 0.0;
    for (size_t i = static_cast<size_t> (latency); i < in.first.size(); ++i)
        change = std::max (change, static_cast<double> (std::abs (out.first[i] - in.first[i - static_cast<size_t> (latency)])));
    EXPECT_GT (change, 0.01) << "the first channel is processed";
}

// resetState must leave the module exactly as after preparation: reselected
// later, it plays nothing of what it held before.
TYPED_TEST (SaturationModule, ResetStateStartsFromSilence)
{
    auto used = makeModule<TypeParam> (44100.0, true);
    auto stale = makeModule<TypeParam> (44100.0, true);
    auto fresh = makeModule<TypeParam> (44100.0, true);

    Stereo before = noise (1000, 3, 0.8f);
    runPieces (*used, before);
    Stereo alsoBefore = noise (1000, 3, 0.8f);
    runPieces (*stale, alsoBefore);
    used->resetState();

    const Stereo after = noise (2000, 5, 0.8f);
    Stereo outUsed = after, outStale = after, outFresh = after;
    runPieces (*used, outUsed);
    runPieces (*stale, outStale);
    runPieces (*fresh, outFresh);

    EXPECT_TRUE (bitEqual (outUsed.first, outFresh.first));
    EXPECT_TRUE (bitEqual (outUsed.second, outFresh.second));
    EXPECT_FALSE (bitEqual (outStale.first, outFresh.first)) << "without the reset the old audio comes out";
}

// Switching between left/right and mid/side must not replay history of the
// other domain; between mid and side the history stays valid and runs on.
TYPED_TEST (SaturationModule, ChannelLayoutSwitchDropsOtherDomainHistory)
{
    struct Case
    {
        bool fromFirst, fromSecond, toFirst, toSecond, expectSilence;
    };
    const Case cases[] = {
        { true, true, true, false, true },   // Stereo to Mid
        { true, false, true, true, true },   // Mid to Stereo
        { true, true, false, true, true },   // Stereo to Side
        { false, true, true, true, true },   // Side to Stereo
        { true, false, false, true, false }, // Mid to Side
    };

    for (const auto& c : cases)
    {
        auto m = makeModule<TypeParam> (44100.0, true);
        m->processFirst = c.fromFirst;
        m->processSecond = c.fromSecond;
        Stereo loud = noise (1024, 9, 0.8f);
        runPieces (*m, loud);

        m->processFirst = c.toFirst;
        m->processSecond = c.toSecond;
        Stereo silence { std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f) };
        runPieces (*m, silence);

        float largest = 0.0f;
        for (size_t i = 0; i < 512; ++i)
            largest = std::max ({ largest, std::abs (silence.first[i]), std::abs (silence.second[i]) });
        if (c.expectSilence)
            EXPECT_EQ (largest, 0.0f) << c.fromFirst << c.fromSecond << " -> " << c.toFirst << c.toSecond;
        else
            EXPECT_GT (largest, 0.01f) << "mid to side keeps the delayed audio";
    }
}

// A NaN in the input must not poison the filters for good.
TYPED_TEST (SaturationModule, RecoversAfterNonFiniteInput)
{
    auto m = makeModule<TypeParam> (48000.0, true);
    Stereo in = noise (pieceSize * 8, 13, 0.5f);
    in.first[static_cast<size_t> (pieceSize + 10)] = std::numeric_limits<float>::quiet_NaN();
    in.second[static_cast<size_t> (pieceSize + 20)] = std::numeric_limits<float>::infinity();
    runPieces (*m, in);

    for (size_t i = pieceSize * 4; i < in.first.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (in.first[i])) << i;
        ASSERT_TRUE (std::isfinite (in.second[i])) << i;
    }
}

// The output does not depend on how the audio is cut into pieces, down to
// single samples, also while the filters ring out into silence (where tiny
// states must not be treated differently at piece ends); a piece longer than
// prepared for is taken in chunks.
TYPED_TEST (SaturationModule, OutputDoesNotDependOnPieceSize)
{
    Stereo in = noise (64 * 16, 17, 0.7f);
    std::fill (in.first.begin() + 100, in.first.end(), 0.0f);
    std::fill (in.second.begin() + 100, in.second.end(), 0.0f);
    auto whole = makeModule<TypeParam> (44100.0, true, 64);
    Stereo expected = in;
    whole->process (expected.first.data(), expected.second.data(), static_cast<int> (expected.first.size()));

    for (int piece : { 1, 7, 64 })
    {
        auto m = makeModule<TypeParam> (44100.0, true, 64);
        Stereo out = in;
        runPieces (*m, out, piece);
        EXPECT_TRUE (bitEqual (out.first, expected.first)) << "pieces of " << piece;
        EXPECT_TRUE (bitEqual (out.second, expected.second)) << "pieces of " << piece;
    }
}

// Oversampling keeps aliasing of a 15 kHz tone at 44.1 kHz low. The worst
// component other than the tone is measured up to 22 kHz.
TEST (SaturationAliasing, ExciterRetroCurveAtFullDrive)
{
    constexpr double rate = 44100.0;
    Exciter e;
    e.prepare (rate, 512);
    configureExciter (e, rate, 200.0f, 5000.0f, 100.0f, 3); // +12 dB into the Retro curve: 0.25 x 3.98 reaches its corner
    Stereo s = sine (30000, 15000.0, rate, 0.25);
    runPieces (e, s, 512);
    EXPECT_LT (strongestOtherDbc (s.first, 20000, 8820, 3000, 4400), -60.0);
}

TEST (SaturationAliasing, ClipperFullDriveWithSoftKnee)
{
    constexpr double rate = 44100.0;
    Clipper c;
    c.prepare (rate, 512);
    configureClipper (c, 12.0f, 0.0f, 100.0f); // softness 0.9
    Stereo s = sine (30000, 15000.0, rate, 0.5); // driven to twice the ceiling
    runPieces (c, s, 512);
    EXPECT_LT (strongestOtherDbc (s.first, 20000, 8820, 3000, 4400), -60.0);
}

// A hard clip makes harmonics that fold back even at four times the rate; the
// module must alias no more than clipping an exactly sampled 4x sine would,
// and far less than clipping at the host rate.
TEST (SaturationAliasing, ClipperHardClipAliasesOnlyAsFourTimesRateAllows)
{
    constexpr double rate = 44100.0;
    constexpr float drive = 3.98107f; // +12 dB
    auto clip = [drive] (double x)
    {
        const float v = static_cast<float> (x) * drive;
        const float y = Clipper::shape (std::abs (v), 0.0f);
        return v < 0.0f ? -y : y;
    };

    Clipper c;
    c.prepare (rate, 512);
    c.driveGain = drive;
    c.ceilingGain = 1.0f;
    c.softness = 0.0f;
    Stereo s = sine (30000, 15000.0, rate, 0.5);
    runPieces (c, s, 512);
    const double measured = strongestOtherDbc (s.first, 20000, 8820, 3000, 4400);

    std::vector<float> ideal4x (4 * 8820), hostRate (8820);
    for (size_t i = 0; i < ideal4x.size(); ++i)
        ideal4x[i] = clip (0.5 * std::sin (2.0 * pi * 15000.0 * static_cast<double> (i) / (4.0 * rate)));
    for (size_t i = 0; i < hostRate.size(); ++i)
        hostRate[i] = clip (0.5 * std::sin (2.0 * pi * 15000.0 * static_cast<double> (i) / rate));
    const double limit4x = strongestOtherDbc (ideal4x, 0, 4 * 8820, 3000, 4400);
    const double atHostRate = strongestOtherDbc (hostRate, 0, 8820, 3000, 4400);

    EXPECT_LT (measured, limit4x + 1.0);
    EXPECT_LT (measured, atHostRate - 25.0);
}

// The static curve: linear up to the knee at (1 - softness), then a tanh
// bend that meets it with slope 1 and approaches the ceiling; no knee, a hard
// clip. Above the knee k the curve is k + s tanh ((a - k) / s); the table
// holds that worked out by hand for a few points (tanh 1 = 0.7615942,
// tanh 0.5 = 0.4621172).
TEST (ClipperCurve, KneeAndCeiling)
{
    struct Point { float softness, a; double y; };
    const Point points[] {
        { 0.27f, 0.5f, 0.5 }, { 0.27f, 0.73f, 0.73 }, { 0.27f, 1.0f, 0.9356304 }, { 0.27f, 2.0f, 0.9999557 },
        { 0.9f, 0.1f, 0.1 }, { 0.9f, 0.55f, 0.5159054 }, { 0.9f, 1.0f, 0.7854347 }, { 0.9f, 3.0f, 0.9971438 },
        { 0.5f, 0.75f, 0.7310586 }, { 0.0f, 0.99f, 0.99 }, { 0.0f, 1.0f, 1.0 }, { 0.0f, 1.2f, 1.0 }, { 0.0f, 7.0f, 1.0 },
    };
    for (const auto& p : points)
        EXPECT_NEAR (Clipper::shape (p.a, p.softness), p.y, 2e-6) << "softness " << p.softness << " a " << p.a;

    for (float soft : { 0.0f, 0.27f, 0.9f })
    {
        const float knee = 1.0f - soft;
        float previous = 0.0f;
        for (int i = 0; i <= 4000; ++i)
        {
            const float a = 0.001f * static_cast<float> (i);
            const float y = Clipper::shape (a, soft);
            if (a <= knee)
                ASSERT_EQ (y, a) << "softness " << soft << " a " << a;
            else
                ASSERT_LE (y, a) << "softness " << soft << " a " << a;
            ASSERT_LE (y, 1.0f);
            ASSERT_GE (y, previous - 1e-6f) << "rising, up to the rounding of tanh";
            previous = y;
        }
        if (soft > 0.0f)
        {
            const float h = 1e-3f;
            const float slopeAbove = (Clipper::shape (knee + h, soft) - Clipper::shape (knee, soft)) / h;
            EXPECT_NEAR (slopeAbove, 1.0f, 2e-3f) << "softness " << soft;
        }
    }
    EXPECT_EQ (Clipper::shape (0.73f, 0.27f), 0.73f);
    EXPECT_EQ (Clipper::shape (1.5f, 0.0f), 1.0f);
}

// Through the host parameters and the module, a slow sine follows the static
// curve above, scaled by drive (+6 dB) and ceiling (-3 dB).
TEST (ClipperCurve, ModuleFollowsStaticCurve)
{
    constexpr double rate = 44100.0;
    Clipper c;
    c.prepare (rate, 512);
    configureClipper (c, 6.0f, -3.0f, 30.0f);
    ASSERT_NEAR (c.softness, 0.27f, 1e-6f);
    const int latency = c.latencyInSamples();

    const Stereo in = sine (8192, 100.0, rate, 0.9);
    Stereo out = in;
    runPieces (c, out, 512);

    const double drive = std::pow (10.0, 6.0 / 20.0), ceiling = std::pow (10.0, -3.0 / 20.0);
    double worst = 0.0, largest = 0.0;
    for (size_t i = 2048; i < in.first.size(); ++i)
    {
        const double v = static_cast<double> (in.first[i - static_cast<size_t> (latency)]) * drive;
        const double expected = (v < 0.0 ? -1.0 : 1.0) * ceiling * Clipper::shape (static_cast<float> (std::abs (v) / ceiling), 0.27f);
        worst = std::max (worst, std::abs (out.first[i] - expected));
        largest = std::max (largest, static_cast<double> (std::abs (out.first[i])));
    }
    EXPECT_LT (worst, 0.01 * ceiling);
    EXPECT_LT (largest, 1.01 * ceiling);
    EXPECT_GT (largest, 0.95 * ceiling);
}

// clipDb: how far the driven signal went over the ceiling, counted only on
// processed channels.
TEST (ClipperMeter, ClipAmount)
{
    struct Case
    {
        double firstAmplitude, secondAmplitude;
        float driveDb;
        bool processSecond;
        double expectedDb, tolerance;
    };
    const Case cases[] = {
        { 1.0, 1.0, 6.0f, true, 6.02, 0.05 },  // full-scale sine driven +6 dB
        { 0.5, 0.5, 0.0f, true, 0.0, 0.0 },    // stays under the ceiling
        { 0.25, 1.0, 6.0f, false, 0.0, 0.0 },  // the loud channel is not processed
    };
    for (const auto& c : cases)
    {
        Clipper clipper;
        clipper.prepare (48000.0, 256);
        clipper.driveGain = dbToGain (c.driveDb);
        clipper.softness = 0.27f;
        clipper.processSecond = c.processSecond;
        Stereo s = sine (4800, 997.0, 48000.0, c.firstAmplitude);
        for (size_t i = 0; i < s.second.size(); ++i)
            s.second[i] = static_cast<float> (c.secondAmplitude / c.firstAmplitude) * s.first[i];
        runPieces (clipper, s);
        EXPECT_NEAR (clipper.clipDb.exchange (0.0f), c.expectedDb, c.tolerance + 1e-9);
    }
}

// Tape at drive 0 is 4 tanh(x / 4): transparent for small signals, gently
// compressing near full scale. From the series tanh u = u - u^3/3 + 2u^5/15 - ...
// a unit sine comes out with a fundamental of 1 - 1/64 + 1/3072 = 0.98469
// and a third harmonic of 1/192 - 1/6144 = 0.00505.
TEST (TapeStage, ZeroDriveCurve)
{
    constexpr double rate = 44100.0;
    struct Case { double amplitude, fundamental, third; };
    const Case cases[] { { 0.01, 0.01, 0.0 }, { 1.0, 0.98469, 0.00505 } };
    for (const auto& c : cases)
    {
        Tape t;
        t.prepare (rate, 256);
        configureTape (t, 1, 0.0f, 0.0f, 0.0f);
        Stereo s = sine (44100, 1000.0, rate, c.amplitude);
        runPieces (t, s);
        const double fundamental = harmonicAmplitude (s.first, 22050, 8820, 200);
        EXPECT_NEAR (20.0 * std::log10 (fundamental / c.fundamental), 0.0, 0.03) << c.amplitude;
        if (c.third > 0.0)
        {
            const double third = harmonicAmplitude (s.first, 22050, 8820, 600);
            EXPECT_NEAR (20.0 * std::log10 (third / c.third), 0.0, 0.5);
        }
    }
}

// The bias tilts the curve: even harmonics appear, and vanish without bias.
// The curve (tanh (b + g x / 4) - tanh b) / (1 - tanh^2 b) x 4 / g has unit
// slope at rest and the second derivative -g tanh (b) / 2 there, so a small
// sine of amplitude A gets a second harmonic of g tanh (b) A^2 / 8; at full
// drive g = 10^(16/20) (+16 dB) and b = 0.12.
TEST (TapeStage, BiasMakesEvenHarmonics)
{
    constexpr double rate = 44100.0, amplitude = 0.05;
    for (bool withBias : { true, false })
    {
        Tape t;
        t.prepare (rate, 256);
        configureTape (t, 1, 0.0f, 0.0f, 100.0f);
        if (! withBias)
            t.bias = 0.0f;

        Stereo s = sine (44100, 1000.0, rate, amplitude);
        runPieces (t, s);
        const double fundamental = harmonicAmplitude (s.first, 22050, 8820, 200);
        const double second = harmonicAmplitude (s.first, 22050, 8820, 400);
        EXPECT_NEAR (20.0 * std::log10 (fundamental / amplitude), 0.0, 0.05);
        if (withBias)
            EXPECT_NEAR (20.0 * std::log10 (second / (std::pow (10.0, 0.8) * std::tanh (0.12) * amplitude * amplitude / 8.0)),
                         0.0, 0.5);
        else
            EXPECT_LT (20.0 * std::log10 (second / fundamental), -100.0);
    }
}

// Mix 0 gives the input back through the oversampler's filters only.
TEST (TapeStage, ZeroMixIsTheOversamplerAlone)
{
    Tape t;
    t.prepare (48000.0, 256);
    configureTape (t, 0, 100.0f, 100.0f, 100.0f, 0.0f);

    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (256);
    reference.reset();

    const Stereo in = noise (2048, 19, 0.9f);
    Stereo out = in, expected = in;
    runPieces (t, out);
    for (size_t start = 0; start < in.first.size(); start += 256)
    {
        float* channels[] = { expected.first.data() + start, expected.second.data() + start };
        juce::dsp::AudioBlock<float> block (channels, 2, 256);
        reference.processSamplesUp (block);
        reference.processSamplesDown (block);
    }
    EXPECT_TRUE (bitEqual (out.first, expected.first));
    EXPECT_TRUE (bitEqual (out.second, expected.second));
}

// drivePeak: the largest level entering the saturation, input x drive x 0.25.
TEST (TapeStage, DrivePeak)
{
    Tape t;
    t.prepare (44100.0, 256);
    configureTape (t, 1, 0.0f, 0.0f, 50.0f);
    t.processFirst = false; // counted whatever the flags say
    Stereo s = sine (4410, 1000.0, 44100.0, 0.8);
    runPieces (t, s);
    EXPECT_NEAR (t.drivePeak.exchange (0.0f), 0.8 * t.driveGain * 0.25, 0.005);
}

// With every amount at 0 the Exciter is its crossover's flat sum and a DC blocker.
TEST (ExciterPath, ZeroAmountsAreFlat)
{
    constexpr double rate = 48000.0;
    for (double freq : { 100.0, 1000.0, 10000.0 })
    {
        Exciter e;
        e.prepare (rate, 256);
        setNeutral (e, rate);
        Stereo s = sine (48000, freq, rate, 0.5);
        runPieces (e, s);
        const int length = 9600; // whole periods of each tone
        const int bin = static_cast<int> (freq * length / rate);
        EXPECT_NEAR (20.0 * std::log10 (harmonicAmplitude (s.first, 24000, length, bin) / 0.5), 0.0, 0.05) << freq;
    }
}

TEST (ExciterPath, UnknownModeIsRetro)
{
    Exciter retro, unknown;
    for (auto* e : { &retro, &unknown })
    {
        e->prepare (44100.0, 256);
        configureExciter (*e, 44100.0, 300.0f, 4000.0f, 70.0f, 3);
    }
    for (int& mode : unknown.mode)
        mode = 7; // no parameter value gives it; the module must still take it as Retro
    Stereo a = noise (2048, 23, 0.9f), b = a;
    runPieces (retro, a);
    runPieces (unknown, b);
    EXPECT_TRUE (bitEqual (a.first, b.first));
}

// The per-sample form's curves at points worked out by hand: Warm tanh h,
// Tube tanh h above 0 and tanh (1.6 h) / 1.6 below, Tape atan (pi h / 2) x 2 / pi,
// Retro 1.5 (h - h^3 / 3) with h held within -1..1.
TEST (ExciterPath, CurvesAtWorkedPoints)
{
    struct Point { int mode; float h; double y; };
    const Point points[] {
        { 0, 0.5f, 0.4621172 }, { 0, 2.0f, 0.9640276 }, { 0, -0.5f, -0.4621172 },
        { 1, 0.5f, 0.4621172 }, { 1, -0.5f, -0.4150230 },
        { 2, 0.5f, 0.4238447 }, { 2, -2.0f, -0.8038134 },
        { 3, 0.5f, 0.6875 }, { 3, -0.5f, -0.6875 }, { 3, 2.0f, 1.0 }, { 3, -3.0f, -1.0 },
        { 0, 0.0f, 0.0 }, { 1, 0.0f, 0.0 }, { 2, 0.0f, 0.0 }, { 3, 0.0f, 0.0 },
    };
    for (const auto& p : points)
        EXPECT_NEAR (Exciter::curve (p.mode, p.h), p.y, 2e-6) << "mode " << p.mode << ", h " << p.h;
}

// The Exciter works a block at a time; it must give what the per-sample
// form does on the oversampled signal.
TEST (ExciterPath, BlockProcessingMatchesPerSampleForm)
{
    for (int curveMode : { 0, 1, 2, 3 })
    {
        for (bool both : { true, false })
        {
            Exciter block, perSample;
            for (auto* e : { &block, &perSample })
            {
                e->prepare (44100.0, 256);
                configureExciter (*e, 44100.0, 250.0f, 3000.0f, 90.0f, curveMode);
                e->amount[0] = 0.0f; // one band left alone
                e->mix = 0.8f;
                e->processSecond = both;
            }

            Stereo a = noise (1024, 29, 0.9f), b = a;
            runPieces (block, a);
            for (size_t start = 0; start < b.first.size(); start += pieceSize)
            {
                float* channels[] = { b.first.data() + start, b.second.data() + start };
                juce::dsp::AudioBlock<float> piece (channels, 2, pieceSize);
                auto up = perSample.oversampler.processSamplesUp (piece);
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    for (int c = 0; c < 2; ++c)
                        up.getChannelPointer (static_cast<size_t> (c))[i] = perSample.processSample (c, up.getChannelPointer (static_cast<size_t> (c))[i]);
                perSample.oversampler.processSamplesDown (piece);
            }

            float worst = 0.0f;
            for (size_t i = 0; i < a.first.size(); ++i)
                worst = std::max (worst, std::abs (a.first[i] - b.first[i]));
            EXPECT_LE (worst, 1e-6f) << "mode " << curveMode;
        }
    }
}

// The branch-free tanh and atan the curves use, against the library in double.
TEST (FastFunctions, AccuracyAndSpecialValues)
{
    double worstTanh = 0.0, worstAtan = 0.0;
    for (float x = -12.0f; x <= 12.0f; x += 0.000731f)
    {
        worstTanh = std::max (worstTanh, std::abs (orvo::fastTanh (x) - std::tanh (static_cast<double> (x))));
        ASSERT_LE (std::abs (orvo::fastTanh (x)), 1.0f);
        ASSERT_EQ (orvo::fastTanh (-x), -orvo::fastTanh (x));
    }
    for (float x = -50.0f; x <= 50.0f; x += 0.00291f)
    {
        worstAtan = std::max (worstAtan, std::abs (orvo::fastAtan (x) - std::atan (static_cast<double> (x))));
        ASSERT_EQ (orvo::fastAtan (-x), -orvo::fastAtan (x));
    }
    for (float tiny : { 1e-30f, 1e-10f, 1e-5f })
    {
        EXPECT_FLOAT_EQ (orvo::fastTanh (tiny), tiny);
        EXPECT_FLOAT_EQ (orvo::fastAtan (tiny), tiny);
    }
    EXPECT_LT (worstTanh, 4e-7);
    EXPECT_LT (worstAtan, 2.5e-7);

    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (orvo::fastTanh (inf), 1.0f);
    EXPECT_EQ (orvo::fastTanh (-inf), -1.0f);
    EXPECT_FLOAT_EQ (orvo::fastAtan (inf), 1.5707963f);
    EXPECT_TRUE (std::isnan (orvo::fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (orvo::fastAtan (std::numeric_limits<float>::quiet_NaN())));
}

// Through the whole processBlock: a module with latency that runs again,
// after another module or after its channel setting moved between Stereo and
// Mid/Side, starts from silence instead of playing what it held.
TEST (SaturationThroughEngine, NoStaleAudioAfterReselectionOrChannelSwitch)
{
    struct Case
    {
        int module;
        const char* channelParameter;
    };
    const Case cases[] = { { 3, "exc_chan" }, { 5, "clip_chan" }, { 10, "tape_chan" } };

    enum class Change { none, otherModuleRan, toMid, toSide };
    auto largestAfterLoudAudio = [] (const Case& c, Change change)
    {
        EngineUnderTest engine;
        engine->singleModule = c.module;
        engine.prepare (48000.0, 256);
        engine.set ("exc1_amount", 60.0f);
        engine.set ("clip_drive", 6.0f);

        auto loud = testSignal (4096, 3);
        loud.applyGain (4.0f);
        engine.processInBlocks (loud, 256);

        if (change == Change::otherModuleRan)
        {
            engine->singleModule = 0;
            auto other = testSignal (1024, 5);
            engine.processInBlocks (other, 256);
            engine->singleModule = c.module;
        }
        if (change == Change::toMid || change == Change::toSide)
            engine.set (c.channelParameter, change == Change::toMid ? 1.0f : 2.0f);

        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        engine.processInBlocks (silence, 256);
        return juce::jmax (silence.getMagnitude (0, 0, 512), silence.getMagnitude (1, 0, 512));
    };

    for (const auto& c : cases)
    {
        EXPECT_GT (largestAfterLoudAudio (c, Change::none), 1e-4f) << "the module holds audio to replay, module " << c.module;
        for (auto change : { Change::otherModuleRan, Change::toMid, Change::toSide })
            EXPECT_EQ (largestAfterLoudAudio (c, change), 0.0f) << "module " << c.module << ", change " << static_cast<int> (change);
    }
}

// The dry path: flags apply at once after preparation, and a switch fades
// linearly over 8 ms without a jump.
TEST (DelayedDryPath, CrossfadeIsLinearAndContinuous)
{
    constexpr double rate = 48000.0;
    constexpr int latency = 5, piece = 64;
    DelayedDry dry;
    dry.prepare (rate, latency, piece);
    EXPECT_EQ (dry.mask, 127);
    const float step = static_cast<float> (1.0 / (0.008 * rate));
    EXPECT_FLOAT_EQ (dry.fadeStep, step);

    std::vector<float> outFirst, outSecond;
    auto runPiece = [&] (bool wantSecond)
    {
        std::vector<float> a (piece, 0.25f), b (piece, 0.25f); // raw input
        dry.write (a.data(), b.data(), piece);
        std::fill (a.begin(), a.end(), 1.0f); // processed
        std::fill (b.begin(), b.end(), 1.0f);
        dry.mix (a.data(), b.data(), piece, true, wantSecond);
        outFirst.insert (outFirst.end(), a.begin(), a.end());
        outSecond.insert (outSecond.end(), b.begin(), b.end());
    };

    runPiece (false);
    for (int i = 0; i < piece; ++i)
        ASSERT_EQ (outSecond[static_cast<size_t> (i)], i < latency ? 0.0f : 0.25f) << i;

    for (int p = 0; p < 8; ++p)
        runPiece (true);
    const int fadeLength = static_cast<int> (std::lround (1.0 / step));
    for (int i = 0; i < 8 * piece; ++i)
    {
        const float f = std::min (1.0f, static_cast<float> (i + 1) * step);
        ASSERT_NEAR (outSecond[static_cast<size_t> (piece + i)], 0.25f + 0.75f * f, 1e-4f) << i;
        if (i > fadeLength + 2)
        {
            ASSERT_EQ (outSecond[static_cast<size_t> (piece + i)], 1.0f) << i;
        }
    }

    runPiece (false);
    float biggestJump = 0.0f;
    for (size_t i = 1; i < outSecond.size(); ++i)
        if (i > static_cast<size_t> (piece))
            biggestJump = std::max (biggestJump, std::abs (outSecond[i] - outSecond[i - 1]));
    EXPECT_LE (biggestJump, 0.75f * step * 1.01f);
    EXPECT_LT (outSecond.back(), 1.0f);

    for (float v : outFirst)
        ASSERT_EQ (v, 1.0f);
}

} // namespace
