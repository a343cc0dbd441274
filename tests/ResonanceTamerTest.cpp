#include "../plugin/dsp/ResonanceTamer.h"
#include "AllocationCounter.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using orvo::ResonanceTamer;

constexpr double pi = 3.14159265358979323846;

// The Resonance parameters, in their own units.
struct Settings
{
    float amountPercent = 75.0f, sensitivityPercent = 50.0f, focusPercent = 50.0f, speedPercent = 50.0f;
    float lowHz = 200.0f, highHz = 12000.0f;
    int channel = 0; // 0 Stereo, 1 Mid, 2 Side
    bool listenRemoved = false;
};

// What the sensitivity and focus mean: a threshold offset from 10 dB down to
// 1 dB, a neighbourhood from 2^0.6 down to 2^0.15 either side of a bin.
float sensitivityDbOf (const Settings& s) { return 10.0f - 9.0f * s.sensitivityPercent * 0.01f; }
float focusOf (const Settings& s) { return std::pow (2.0f, 0.6f - 0.45f * s.focusPercent * 0.01f); }

void setParameter (orvo::OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Sets the host parameters of a processor, lets its parameter mapping fill
// its tamer, and copies the fields the mapping sets into t.
void apply (ResonanceTamer& t, const Settings& s)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->resonanceTamer.prepare (t.sampleRate);
    setParameter (*p, orvo::id::resAmount, s.amountPercent);
    setParameter (*p, orvo::id::resSens, s.sensitivityPercent);
    setParameter (*p, orvo::id::resFocus, s.focusPercent);
    setParameter (*p, orvo::id::resSpeed, s.speedPercent);
    setParameter (*p, orvo::id::resLo, s.lowHz);
    setParameter (*p, orvo::id::resHi, s.highHz);
    setParameter (*p, orvo::id::resChan, (float) s.channel);
    p->hearRemoved = s.listenRemoved;
    p->updateDspParameters();

    const auto& mapped = p->resonanceTamer;
    t.amount = mapped.amount;
    t.sensitivityOffsetDb = mapped.sensitivityOffsetDb;
    t.focus = mapped.focus;
    t.releaseCoeff = mapped.releaseCoeff;
    t.attackCoeff = mapped.attackCoeff;
    t.lowHz = mapped.lowHz;
    t.highHz = mapped.highHz;
    t.processFirst = mapped.processFirst;
    t.processSecond = mapped.processSecond;
    t.listenRemoved = mapped.listenRemoved;
}

struct Stereo
{
    std::vector<float> first, second;
    explicit Stereo (size_t n = 0) : first (n, 0.0f), second (n, 0.0f) {}
    size_t size() const { return first.size(); }
};

// Runs the signal through in irregular pieces (including empty ones), in place.
void run (ResonanceTamer& t, Stereo& s, size_t from = 0, size_t to = SIZE_MAX)
{
    static const int pieces[] = { 512, 1, 37, 0, 100, 32, 1000, 7 };
    to = std::min (to, s.size());
    size_t i = from;
    for (int p = 0; i < to; ++p)
    {
        const int n = (int) std::min<size_t> ((size_t) pieces[p % 8], to - i);
        t.process (s.first.data() + i, s.second.data() + i, n);
        i += (size_t) n;
    }
}

std::vector<float> whiteNoise (size_t n, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = u (rng);
    return v;
}

// Pink noise by the usual filtered-white-noise approximation (-3 dB per octave).
std::vector<float> pinkNoise (size_t n, unsigned seed, float amplitude)
{
    const auto white = whiteNoise (n, seed, 1.0f);
    std::vector<float> v (n);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = white[i];
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        v[i] = (float) (amplitude * 0.11 * (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362));
        b6 = w * 0.115926;
    }
    return v;
}

void addSine (std::vector<float>& v, double freq, double rate, double amplitude)
{
    for (size_t i = 0; i < v.size(); ++i)
        v[i] += (float) (amplitude * std::sin (2.0 * pi * freq * (double) i / rate + 0.3));
}

// Amplitude of the component at freq over [start, start + length).
double toneAmplitude (const std::vector<float>& v, size_t start, size_t length, double freq, double rate)
{
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < length; ++i)
        sum += (double) v[start + i] * std::polar (1.0, -2.0 * pi * freq * (double) (start + i) / rate);
    return 2.0 * std::abs (sum) / (double) length;
}

double toDb (double x) { return 20.0 * std::log10 (x); }

ResonanceTamer& prepared (ResonanceTamer& t, double rate, const Settings& s)
{
    t.prepare (rate);
    apply (t, s);
    return t;
}

//==============================================================================
TEST (ResonanceTamer, TransformSizeAndHopFollowTheRate)
{
    struct Case { double rate; int order, size, hop; };
    const Case cases[] = { { 44100.0, 11, 2048, 512 },  { 48000.0, 11, 2048, 512 },   { 50000.0, 11, 2048, 512 },
                           { 88200.0, 12, 4096, 1024 }, { 96000.0, 12, 4096, 1024 },  { 100000.0, 12, 4096, 1024 },
                           { 176400.0, 13, 8192, 2048 }, { 192000.0, 13, 8192, 2048 } };
    for (const auto& c : cases)
    {
        ResonanceTamer t;
        t.prepare (c.rate);
        EXPECT_EQ (t.fftOrder, c.order) << c.rate;
        EXPECT_EQ (t.fftSize, c.size) << c.rate;
        EXPECT_EQ (t.hopSize, c.hop) << c.rate;
        EXPECT_EQ (t.latencySamples, c.size + c.hop) << c.rate;
        EXPECT_EQ (t.fft.getSize(), c.size) << c.rate;
    }
}

// The cross-correlation between input and neutral output peaks exactly at the
// reported latency, and the neutral output is the delayed input within 1e-5.
TEST (ResonanceTamer, NeutralOutputIsTheInputDelayedByTheLatency)
{
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        ResonanceTamer t;
        Settings s;
        s.amountPercent = 0.0f;
        prepared (t, rate, s);
        const int n = t.latencySamples;

        const size_t length = (size_t) (5 * n);
        Stereo in (length);
        in.first = whiteNoise (length, 11, 0.5f);
        in.second = whiteNoise (length, 12, 0.5f);
        Stereo out = in;
        run (t, out);

        // Correlation peak over lags 0 .. 2N, from a stretch after the warm-up.
        const size_t from = (size_t) (2 * n), span = 4096;
        int bestLag = -1;
        double best = -1.0;
        for (int lag = 0; lag <= 2 * n; ++lag)
        {
            double sum = 0.0;
            for (size_t i = from; i < from + span; ++i)
                sum += (double) out.first[i] * (double) in.first[i - (size_t) lag];
            if (sum > best)
                best = sum, bestLag = lag;
        }
        EXPECT_EQ (bestLag, t.latencySamples) << rate;

        double worst = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const float expected0 = i < (size_t) n ? 0.0f : in.first[i - (size_t) n];
            const float expected1 = i < (size_t) n ? 0.0f : in.second[i - (size_t) n];
            worst = std::max ({ worst, (double) std::abs (out.first[i] - expected0),
                                (double) std::abs (out.second[i] - expected1) });
        }
        EXPECT_LT (worst, 1.0e-5) << rate;
        for (const auto& slot : t.displayCuts)
            EXPECT_EQ (slot.load(), 0.0f) << rate;
    }
}

// Until the warm-up ends the output is bit-exactly the delayed input (zeros
// first); the processed path then fades in over one hop.
TEST (ResonanceTamer, WarmUpIsExactlyTheDelayedInput)
{
    ResonanceTamer t;
    prepared (t, 48000.0, Settings {});
    const int n = t.latencySamples, hop = t.hopSize;
    const size_t length = (size_t) (n + 4 * hop);
    Stereo in (length);
    in.first = pinkNoise (length, 3, 0.3f);
    addSine (in.first, 1500.0, 48000.0, 0.5);
    in.second = in.first;
    Stereo out = in;
    run (t, out);

    for (size_t i = 0; i < (size_t) (n + hop - 1); ++i)
    {
        const float expected = i < (size_t) n ? 0.0f : in.first[i - (size_t) n];
        ASSERT_EQ (out.first[i], expected) << i;
        ASSERT_EQ (out.second[i], expected) << i;
    }
    // Past the fade the strong tone is being cut, so the output differs from the delayed input.
    double difference = 0.0;
    for (size_t i = (size_t) (n + 2 * hop); i < length; ++i)
        difference = std::max (difference, (double) std::abs (out.first[i] - in.first[i - (size_t) n]));
    EXPECT_GT (difference, 0.05);
}

// With "Mid" (first channel only) the second channel leaves bit-exactly as the
// input delayed by the latency, while the first is being cut.
TEST (ResonanceTamer, UnprocessedChannelIsPassedBitExactly)
{
    for (int channel : { 1, 2 })
    {
        ResonanceTamer t;
        Settings s;
        s.channel = channel;
        prepared (t, 48000.0, s);
        const size_t n = (size_t) t.latencySamples, length = 8 * n;
        Stereo in (length);
        in.first = pinkNoise (length, 5, 0.2f);
        in.second = pinkNoise (length, 6, 0.2f);
        addSine (in.first, 1500.0, 48000.0, 0.5);
        addSine (in.second, 1500.0, 48000.0, 0.5);
        Stereo out = in;
        run (t, out);

        const auto& passedIn = channel == 1 ? in.second : in.first;
        const auto& passedOut = channel == 1 ? out.second : out.first;
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (passedOut[i], i < n ? 0.0f : passedIn[i - n]) << "channel " << channel << " sample " << i;

        const auto& cutIn = channel == 1 ? in.first : in.second;
        const auto& cutOut = channel == 1 ? out.first : out.second;
        const double before = toneAmplitude (cutIn, 4 * n, 2 * n, 1500.0, 48000.0);
        const double after = toneAmplitude (cutOut, 5 * n, 2 * n, 1500.0, 48000.0);
        EXPECT_LT (toDb (after / before), -3.0) << channel;
    }
}

//==============================================================================
// Steady tone over pink noise: the expected cut follows from the module's
// rules, worked out here on their own terms.
//
// A tone centred on bin k0 leaks into bins k0 + m with the window's transform
// W(m). When every bin near the tone stands more than sensitivity + 12 dB
// above its neighbourhood mean, its raw cut is weight(f) x 12 x amount; the
// three-point smoothing and a steady attack then settle each bin's cut on
// 0.25 raw[m-1] + 0.5 raw[m] + 0.25 raw[m+1]. Resynthesis scales the tone by
// sum g_m |W(m)|^2 / sum |W(m)|^2 with g_m = 10^(-cut_m / 20).
struct ToneCase
{
    double rate;
    int bin;
    float lowHz, highHz;
};

double rangeWeight (double f, double lowHz, double highHz)
{
    if (! (f > lowHz / 1.26 && f < highHz * 1.26))
        return 0.0;
    double w = 1.0;
    if (f < lowHz)
        w = (f * 1.26 - lowHz) / (0.26 * lowHz);
    else if (f > highHz)
        w = (1.26 * highHz - f) / (0.26 * highHz);
    return std::clamp (w, 0.0, 1.0);
}

// Smallest margin, over several frames, by which the bins k0-2 .. k0+2 exceed
// their neighbourhood mean plus sensitivity plus 12 dB (plain DFT in double).
double clampMargin (const Stereo& in, const ToneCase& c, int n, const Settings& s)
{
    const int k0 = c.bin;
    const double focus = focusOf (s);
    auto loOf = [&] (int k) { return std::max (1, (int) (k / focus)); };
    auto hiOf = [&] (int k) { return std::min (std::max ((int) std::ceil (focus * k), loOf (k) + 2), n / 2 - 1); };
    const int firstBin = loOf (k0 - 2), lastBin = hiOf (k0 + 2);

    double margin = std::numeric_limits<double>::max();
    for (int frame = 0; frame < 8; ++frame)
    {
        const size_t start = (size_t) (2 * n + frame * n / 4);
        std::vector<double> level ((size_t) lastBin + 1, 0.0);
        for (int k = firstBin; k <= lastBin; ++k)
        {
            std::complex<double> x0 = 0.0, x1 = 0.0;
            for (int j = 0; j < n; ++j)
            {
                const double w = std::sin ((j + 0.5) * pi / n);
                const auto e = std::polar (1.0, -2.0 * pi * k * j / n);
                x0 += w * (double) in.first[start + (size_t) j] * e;
                x1 += w * (double) in.second[start + (size_t) j] * e;
            }
            level[(size_t) k] = 10.0 * std::log10 (1.0e-12 + std::norm (x0) + std::norm (x1));
        }
        for (int k = k0 - 2; k <= k0 + 2; ++k)
        {
            double mean = 0.0;
            for (int b = loOf (k); b <= hiOf (k); ++b)
                mean += level[(size_t) b];
            mean /= (hiOf (k) - loOf (k) + 1);
            margin = std::min (margin, level[(size_t) k] - mean - sensitivityDbOf (s) - 12.0);
        }
    }
    return margin;
}

// Expected tone gain in dB, with bounds for the bins whose raw cut depends on the noise.
void expectedToneCut (const ToneCase& c, int n, float amount, double& lowDb, double& highDb)
{
    const int reach = 8;
    const double binHz = c.rate / n;
    auto knownRaw = [&] (int m) { return rangeWeight ((c.bin + m) * binHz, c.lowHz, c.highHz) * 12.0 * amount; };

    // |W(m)|^2 of the sine window by a plain DFT; the total is N * sum w^2 = N^2 / 2.
    std::vector<double> leak (2 * reach + 1);
    double nearTotal = 0.0;
    for (int m = -reach; m <= reach; ++m)
    {
        std::complex<double> sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += std::sin ((j + 0.5) * pi / n) * std::polar (1.0, -2.0 * pi * m * j / n);
        leak[(size_t) (m + reach)] = std::norm (sum);
        nearTotal += std::norm (sum);
    }
    const double total = (double) n * n / 2.0;

    double gainLow = 0.0, gainHigh = 0.0; // most and least cut
    for (int m = -reach; m <= reach; ++m)
    {
        double cutMost = 0.0, cutLeast = 0.0;
        const double weights[] = { 0.25, 0.5, 0.25 };
        for (int d = -1; d <= 1; ++d)
        {
            const int j = m + d;
            const double raw = knownRaw (j);
            cutMost += weights[d + 1] * raw;
            cutLeast += weights[d + 1] * (std::abs (j) <= 2 ? raw : 0.0);
        }
        const double w = leak[(size_t) (m + reach)];
        gainLow += w * std::pow (10.0, -cutMost / 20.0);
        gainHigh += w * std::pow (10.0, -cutLeast / 20.0);
    }
    const double farLeak = total - nearTotal;
    gainLow += farLeak * std::pow (10.0, -12.0 * amount / 20.0);
    gainHigh += farLeak;
    lowDb = toDb (gainLow / total);
    highDb = toDb (gainHigh / total);
}

TEST (ResonanceTamer, SteadyToneIsCutByTheExpectedAmountOnlyInsideTheRange)
{
    const ToneCase cases[] = {
        { 48000.0, 64, 200.0f, 12000.0f },   // 1500 Hz well inside the range
        { 48000.0, 64, 1700.0f, 12000.0f },  // on the ramp below the range (weight about 0.43)
        { 48000.0, 64, 4000.0f, 12000.0f },  // below lowHz / 1.26
        { 48000.0, 64, 200.0f, 1000.0f },    // above highHz x 1.26
        { 96000.0, 64, 200.0f, 12000.0f },
        { 192000.0, 256, 200.0f, 12000.0f }, // 6 kHz at the largest size
    };
    for (const auto& c : cases)
    {
        Settings s;
        s.lowHz = c.lowHz;
        s.highHz = c.highHz;
        ResonanceTamer t;
        prepared (t, c.rate, s);
        const int n = t.fftSize;
        const double freq = c.bin * c.rate / n;

        const size_t length = (size_t) (12 * n);
        Stereo in (length);
        in.first = pinkNoise (length, 21, 0.05f);
        in.second = pinkNoise (length, 22, 0.05f);
        addSine (in.first, freq, c.rate, 0.5);
        addSine (in.second, freq, c.rate, 0.5);
        Stereo out = in;
        run (t, out);

        double lowDb = 0.0, highDb = 0.0;
        expectedToneCut (c, n, t.amount, lowDb, highDb);
        if (lowDb < -0.01)
        {
            ASSERT_GT (clampMargin (in, c, n, s), 0.5) << "the tone must dominate its neighbourhood for this check";
        }

        // Measured over whole hops, well after the cut has settled.
        const size_t span = (size_t) (4 * n), start = length - span;
        const double gainDb = toDb (toneAmplitude (out.first, start, span, freq, c.rate)
                                    / toneAmplitude (in.first, start - (size_t) t.latencySamples, span, freq, c.rate));
        const double expectedDb = 0.5 * (lowDb + highDb);
        EXPECT_NEAR (gainDb, expectedDb, 0.25) << freq << " Hz, range " << c.lowHz << ".." << c.highHz
                                              << ", expected " << lowDb << " .. " << highDb << " dB";
        if (lowDb > -0.01)
        {
            EXPECT_NEAR (gainDb, 0.0, 0.01) << freq << " Hz outside the range";
        }
    }
}

// A tone half-way between bins k0 and k0 + 1 lands in those two bins alone
// (the sine window's transform is zero at every other half-bin offset). Both
// stand far above their neighbourhood, so their raw cut is 12 dB x amount;
// the bins beside them have the tone in their neighbourhood and get none. The
// three-point smoothing then leaves 0.75 x 12 dB x amount on both tone bins,
// reached per hop with the attack coefficient and left with the release.
TEST (ResonanceTamer, CutsAreSmoothedAcrossBinsAndOverTime)
{
    Settings s;
    s.speedPercent = 0.0f;   // release 400 ms, attack 40 ms
    s.focusPercent = 100.0f; // narrow neighbourhoods: the tone lifts the mean of every bin near it
                             // far above the rounding floor, whatever the transform's rounding
    ResonanceTamer t;
    prepared (t, 48000.0, s);
    const int n = t.fftSize, hop = t.hopSize, k0 = 64;
    const double freq = (k0 + 0.5) * 48000.0 / n;
    const double releaseCoeff = std::exp (-(hop * 1000.0 / 48000.0) / 400.0);
    const double attackCoeff = std::exp (-(hop * 1000.0 / 48000.0) / 40.0);
    const float settled = 0.75f * 12.0f * t.amount;

    const int toneHops = 400, silentHops = 12; // long enough for the slow release to clear the onset
    Stereo in ((size_t) ((toneHops + silentHops) * hop));
    for (size_t i = 0; i < (size_t) (toneHops * hop); ++i)
        in.first[i] = in.second[i] = (float) (0.5 * std::sin (2.0 * pi * freq * (double) i / 48000.0));
    Stereo out = in;

    std::vector<float> cut, cutsAtToneEnd;
    for (int h = 0; h < toneHops + silentHops; ++h) // each piece ends as a frame's work completes
    {
        t.process (out.first.data() + h * hop, out.second.data() + h * hop, hop);
        cut.push_back (t.smoothCut[(size_t) k0]);
        if (h == toneHops - 1)
            cutsAtToneEnd = t.smoothCut;
    }

    // Once the ring holds only the tone (from the fourth frame), each hop closes
    // the gap to the settled cut by the attack coefficient.
    for (int h = 4; h < 10; ++h)
        EXPECT_NEAR (settled - cut[(size_t) h + 1], (settled - cut[(size_t) h]) * attackCoeff, 1.0e-4) << h;

    // Settled: raw cuts 12a on k0 and k0 + 1 only, spread by 0.25 / 0.5 / 0.25.
    const float raw = 12.0f * t.amount;
    const struct { int bin; float cut; } spread[] = { { k0 - 2, 0.0f }, { k0 - 1, 0.25f * raw }, { k0, settled },
                                                     { k0 + 1, settled }, { k0 + 2, 0.25f * raw }, { k0 + 3, 0.0f } };
    for (const auto& e : spread)
        EXPECT_NEAR (cutsAtToneEnd[(size_t) e.bin], e.cut, 1.0e-4) << e.bin;

    // The settled cut scales the tone (it lives in those two bins only).
    const size_t span = 4 * (size_t) n, start = (size_t) (toneHops * hop) - span;
    const double gainDb = toDb (toneAmplitude (out.first, start, span, freq, 48000.0) / 0.5);
    EXPECT_NEAR (gainDb, -settled, 0.05);

    // Once the ring holds only silence the cut falls by the release coefficient per hop.
    for (int h = toneHops + 4; h < toneHops + silentHops - 1; ++h)
        EXPECT_NEAR (cut[(size_t) h + 1], cut[(size_t) h] * releaseCoeff, 1.0e-5) << h;
}

TEST (ResonanceTamer, DisplayShowsTheLargestCutPerSlotAndZeroWhereNoBinFalls)
{
    Settings s;
    s.lowHz = 20.0f;
    s.highHz = 20000.0f;
    ResonanceTamer t;
    prepared (t, 48000.0, s);
    const size_t n = (size_t) t.fftSize, length = 10 * n;
    Stereo in (length);
    in.first = pinkNoise (length, 31, 0.05f);
    in.second = pinkNoise (length, 32, 0.05f);
    addSine (in.first, 1500.0, 48000.0, 0.3);
    addSine (in.second, 1500.0, 48000.0, 0.3);
    run (t, in);

    // 1500 Hz (bin 64) and bin 65 fall into slot 60; both are clamped, so the slot shows 12 dB x amount.
    EXPECT_NEAR (t.displayCuts[60].load(), 12.0f * t.amount, 0.05f);
    for (int slot : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 10 }) // no bin at 48 kHz lands in these
        EXPECT_EQ (t.displayCuts[slot].load(), 0.0f) << slot;
    float largest = 0.0f;
    for (int k = 1; k < (int) n / 2; ++k)
        largest = std::max (largest, t.smoothCut[(size_t) k] * (k * 48000.0f / n <= 20000.0f ? 1.0f : 0.0f));
    float shown = 0.0f;
    for (const auto& slot : t.displayCuts)
        shown = std::max (shown, slot.load());
    EXPECT_EQ (shown, largest);
}

// Listening to what is removed gives the delayed input minus the normal output;
// an unprocessed channel falls silent.
TEST (ResonanceTamer, ListenRemovedPlaysWhatWasTakenOut)
{
    for (int channel : { 0, 1 })
    {
        Settings normal;
        normal.channel = channel;
        Settings removed = normal;
        removed.listenRemoved = true;
        ResonanceTamer a, b;
        prepared (a, 48000.0, normal);
        prepared (b, 48000.0, removed);
        const size_t n = (size_t) a.latencySamples, hop = (size_t) a.hopSize, length = 8 * n;
        Stereo in (length);
        in.first = pinkNoise (length, 41, 0.2f);
        in.second = pinkNoise (length, 42, 0.2f);
        addSine (in.first, 1500.0, 48000.0, 0.4);
        addSine (in.second, 3000.0, 48000.0, 0.4);
        Stereo outA = in, outB = in;
        run (a, outA);
        run (b, outB);

        double worst = 0.0;
        for (size_t i = n + 2 * hop; i < length; ++i)
        {
            worst = std::max (worst, (double) std::abs (outA.first[i] + outB.first[i] - in.first[i - n]));
            if (channel == 0)
                worst = std::max (worst, (double) std::abs (outA.second[i] + outB.second[i] - in.second[i - n]));
            else
                ASSERT_EQ (outB.second[i], 0.0f) << i;
        }
        EXPECT_LT (worst, 1.0e-6) << channel;
        // What was removed holds the cut part of the tone.
        EXPECT_GT (toneAmplitude (outB.first, 4 * n, 4 * n, 1500.0, 48000.0), 0.2) << channel;
    }
}

//==============================================================================
// After resetState the module behaves exactly as after preparation: no audio
// from before comes out.
TEST (ResonanceTamer, ResetStartsFromSilenceAsAfterPreparation)
{
    const size_t length = 6 * 2048;
    Stereo old (length), fresh (length);
    old.first = pinkNoise (length, 51, 0.5f);
    old.second = pinkNoise (length, 52, 0.5f);
    addSine (old.first, 1500.0, 48000.0, 0.5);
    fresh.first = pinkNoise (length, 53, 0.3f);
    fresh.second = pinkNoise (length, 54, 0.3f);
    addSine (fresh.second, 2500.0, 48000.0, 0.5);

    ResonanceTamer reused, reference;
    prepared (reused, 48000.0, Settings {});
    prepared (reference, 48000.0, Settings {});
    run (reused, old, 0, length - 333); // stop mid-hop
    reused.resetState();

    Stereo outReused = fresh, outReference = fresh;
    run (reused, outReused);
    run (reference, outReference);
    for (size_t i = 0; i < length; ++i)
    {
        ASSERT_EQ (outReused.first[i], outReference.first[i]) << i;
        ASSERT_EQ (outReused.second[i], outReference.second[i]) << i;
    }
    for (int slot = 0; slot < ResonanceTamer::numDisplaySlots; ++slot)
        EXPECT_EQ (reused.displayCuts[slot].load(), reference.displayCuts[slot].load());
}

// Buffered stereo audio must not come out as mid/side (or the reverse): a
// switch between the two forms restarts as after preparation; Mid to Side
// stays in the same form and carries on.
TEST (ResonanceTamer, ChannelFormSwitchRestartsOnlyBetweenStereoAndMidSide)
{
    struct Case { int from, to; bool restarts; };
    const Case cases[] = { { 0, 1, true }, { 2, 0, true }, { 0, 2, true }, { 1, 2, false } };
    for (const auto& c : cases)
    {
        const size_t length = 5 * 2048;
        Stereo before (length), after (length);
        before.first = pinkNoise (length, 61, 0.5f);
        before.second = pinkNoise (length, 62, 0.5f);
        after.first = pinkNoise (length, 63, 0.3f);
        after.second = pinkNoise (length, 64, 0.3f);

        Settings sFrom, sTo;
        sFrom.channel = c.from;
        sTo.channel = c.to;
        ResonanceTamer switched, reference;
        prepared (switched, 48000.0, sFrom);
        prepared (reference, 48000.0, sTo);
        Stereo beforeOut = before;
        run (switched, beforeOut);
        apply (switched, sTo);

        Stereo outSwitched = after, outReference = after;
        run (switched, outSwitched);
        run (reference, outReference);
        if (c.restarts)
        {
            for (size_t i = 0; i < length; ++i)
            {
                ASSERT_EQ (outSwitched.first[i], outReference.first[i]) << c.from << "->" << c.to << " at " << i;
                ASSERT_EQ (outSwitched.second[i], outReference.second[i]) << c.from << "->" << c.to << " at " << i;
            }
        }
        else
        {
            // The first samples after the switch are the buffered input, delayed.
            const size_t latency = (size_t) switched.latencySamples;
            EXPECT_EQ (outSwitched.first[0], before.first[length - latency]);
            EXPECT_EQ (outSwitched.first[100], before.first[length - latency + 100]);
        }
    }
}

//==============================================================================
TEST (ResonanceTamer, NaNInputPassesAndLeavesNoStuckState)
{
    ResonanceTamer t;
    prepared (t, 48000.0, Settings {});
    const size_t n = 2048, length = 16 * n;
    Stereo in (length);
    in.first = pinkNoise (length, 71, 0.05f);
    in.second = pinkNoise (length, 72, 0.05f);
    addSine (in.first, 1500.0, 48000.0, 0.3);
    addSine (in.second, 1500.0, 48000.0, 0.3);
    for (size_t i = 3 * n; i < 3 * n + 10; ++i)
        in.first[i] = std::numeric_limits<float>::quiet_NaN();
    in.second[3 * n + 5] = std::numeric_limits<float>::infinity();
    Stereo out = in;
    run (t, out);

    for (size_t i = 6 * n; i < length; ++i)
        ASSERT_TRUE (std::isfinite (out.first[i]) && std::isfinite (out.second[i])) << i;
    for (int k = 0; k <= (int) n / 2; ++k)
        ASSERT_TRUE (std::isfinite (t.smoothCut[(size_t) k])) << k;
    for (const auto& slot : t.displayCuts)
        ASSERT_TRUE (std::isfinite (slot.load()));
    // And it still cuts the tone.
    const double gainDb = toDb (toneAmplitude (out.first, length - 4 * n, 4 * n, 1500.0, 48000.0) / 0.3);
    EXPECT_LT (gainDb, -6.0);
}

TEST (ResonanceTamer, ProcessAllocatesNothing)
{
    for (double rate : { 48000.0, 192000.0 })
    {
        ResonanceTamer t;
        prepared (t, rate, Settings {});
        const size_t length = (size_t) (6 * t.latencySamples);
        Stereo s (length);
        s.first = pinkNoise (length, 81, 0.3f);
        s.second = pinkNoise (length, 82, 0.3f);
        addSine (s.first, 1500.0, rate, 0.3);

        Settings changed;
        changed.lowHz = 500.0f;
        changed.focusPercent = 80.0f;
        changed.listenRemoved = true;
        std::size_t allocations = 0;
        {
            allocation::CountingScope scope;
            run (t, s, 0, length / 2);
            allocations += scope.allocations();
        }
        apply (t, changed); // the tables are rebuilt inside process
        {
            allocation::CountingScope scope;
            run (t, s, length / 2);
            t.resetState();
            t.process (s.first.data(), s.second.data(), 0);
            allocations += scope.allocations();
        }
        EXPECT_EQ (allocations, 0u) << rate;
    }

    // The counter itself sees an allocation.
    std::size_t seen = 0;
    {
        allocation::CountingScope scope;
        int* volatile p = new int (1);
        delete p;
        seen = scope.allocations();
    }
    EXPECT_GE (seen, 1u) << "the allocation counter does not count (rebuild this test file)";
}
//==============================================================================
// Through the whole processBlock, with Resonance selected.
class ResonanceInEngine : public ::testing::Test
{
protected:
    orvo::OrvoMasterProcessor processor;
    static constexpr int blockSize = 512;

    void setPlain (const char* id, float plain)
    {
        auto& p = *processor.apvts.getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    void start (double rate)
    {
        processor.singleModule = 8;
        processor.prepareToPlay (rate, blockSize);
    }

    // Processes the signal in host blocks, in place.
    void play (Stereo& s, size_t from, size_t to)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t i = from; i < to; i += blockSize)
        {
            const int n = (int) std::min<size_t> (blockSize, to - i);
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, s.first.data() + i, n);
            buffer.copyFrom (1, 0, s.second.data() + i, n);
            processor.processBlock (buffer, midi);
            std::copy_n (buffer.getReadPointer (0), n, s.first.data() + i);
            std::copy_n (buffer.getReadPointer (1), n, s.second.data() + i);
        }
    }
};

TEST_F (ResonanceInEngine, ReportsItsLatencyAndNeutralOutputIsTheDelayedInput)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        setPlain ("res_amount", 0.0f);
        start (rate);
        const int latency = rate <= 50000.0 ? 2048 + 512 : rate <= 100000.0 ? 4096 + 1024 : 8192 + 2048;
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;

        const size_t length = (size_t) (5 * latency);
        Stereo in (length);
        in.first = whiteNoise (length, 91, 0.5f);
        in.second = whiteNoise (length, 92, 0.5f);
        Stereo out = in;
        play (out, 0, length);
        double worst = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const size_t d = (size_t) latency;
            worst = std::max ({ worst, (double) std::abs (out.first[i] - (i < d ? 0.0f : in.first[i - d])),
                                (double) std::abs (out.second[i] - (i < d ? 0.0f : in.second[i - d])) });
        }
        EXPECT_LT (worst, 1.0e-5) << rate;
    }
}

// Selected again after another module ran, or switched between Stereo and
// Mid/Side, it starts from silence: none of the audio buffered before comes out.
TEST_F (ResonanceInEngine, StartsFromSilenceWhenSelectedAgainOrItsChannelFormChanges)
{
    enum class Change { otherModule, toMid, toStereo };
    for (Change change : { Change::otherModule, Change::toMid, Change::toStereo })
    {
        setPlain ("res_chan", change == Change::toStereo ? 2.0f : 0.0f);
        start (48000.0);
        const size_t n = 2048, length = 12 * n, switchAt = 6 * n, latency = 2048 + 512;
        Stereo in (length);
        in.first = pinkNoise (length, 93, 0.4f);
        in.second = pinkNoise (length, 94, 0.4f);
        Stereo out = in;
        play (out, 0, switchAt);

        if (change == Change::otherModule)
        {
            processor.singleModule = 1;
            Stereo elsewhere (4 * n);
            elsewhere.first = pinkNoise (4 * n, 95, 0.4f);
            elsewhere.second = elsewhere.first;
            play (elsewhere, 0, elsewhere.size());
            processor.singleModule = 8;
        }
        else
        {
            setPlain ("res_chan", change == Change::toMid ? 1.0f : 0.0f);
        }
        play (out, switchAt, length);

        for (size_t i = switchAt; i < switchAt + latency; ++i)
        {
            ASSERT_EQ (out.first[i], 0.0f) << (int) change << " at " << i - switchAt;
            ASSERT_EQ (out.second[i], 0.0f) << (int) change << " at " << i - switchAt;
        }
        // Then, until the warm-up ends, the input since the switch, delayed (mid/side round trip aside).
        for (size_t i = switchAt + latency; i < switchAt + latency + 511; ++i)
        {
            ASSERT_NEAR (out.first[i], in.first[i - latency], 1.0e-6f) << (int) change << " at " << i - switchAt;
            ASSERT_NEAR (out.second[i], in.second[i - latency], 1.0e-6f) << (int) change << " at " << i - switchAt;
        }
    }
}
} // namespace
