#include "ui/displays/FrequencyAxis.h"
#include "ui/displays/SpectrumAnalyzer.h"
#include "dsp/ScopeBuffer.h"

#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

using orvo::ScopeBuffer;
using orvo::SpectrumAnalyzer;
namespace axis = orvo::axis;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int n = SpectrumAnalyzer::fftSize;

// +6.02 dB: a full-scale sine on a window that sums to n, scaled by 4 / n.
const double fullScaleSineDb = 20.0 * std::log10 (2.0);
// Hann window, a sine half-way between two bins: |W(0.5)| / |W(0) | = sinc(0.5) / 0.75.
const double halfBinLossDb = 20.0 * std::log10 ((2.0 / pi) / 0.75);

double tiltDb (double frequency) { return 4.5 * std::log2 (frequency / 1000.0); }

// Writes `count` samples of a signal into both channels of the ring.
void feed (ScopeBuffer& ring, int count, const std::function<float (int)>& signal)
{
    std::vector<float> block ((size_t) count);
    for (int i = 0; i < count; ++i)
        block[(size_t) i] = signal (i);
    ring.write (block.data(), block.data(), count);
}

std::function<float (int)> sine (double frequency, double rate, double amplitude = 1.0)
{
    return [=] (int i) { return (float) (amplitude * std::sin (2.0 * pi * frequency * i / rate + 0.3)); };
}

float silence (int) { return 0.0f; }
} // namespace

TEST (FrequencyAxis, MapsFrequencyToXAndBack)
{
    const auto area = axis::plotArea ({ 0.0f, 0.0f, 616.0f, 312.0f });
    EXPECT_EQ (area, juce::Rectangle<float> (8.0f, 6.0f, 600.0f, 300.0f));

    struct Case
    {
        float frequency, x;
    };
    // Three decades over 600 px: 200 px per decade from 20 Hz.
    for (const auto c : { Case { 20.0f, 8.0f }, Case { 200.0f, 208.0f }, Case { 2000.0f, 408.0f },
                          Case { 20000.0f, 608.0f }, Case { 632.456f, 308.0f } })
    {
        EXPECT_NEAR (axis::frequencyToX (c.frequency, area), c.x, 1e-3f) << c.frequency;
        EXPECT_NEAR (axis::xToFrequency (c.x, area), c.frequency, c.frequency * 1e-5f) << c.x;
    }
    // Below 1 Hz (and 0 Hz) counts as 1 Hz, left of the plot.
    EXPECT_FLOAT_EQ (axis::frequencyToX (0.0f, area), axis::frequencyToX (1.0f, area));
    EXPECT_NEAR (axis::frequencyToX (1.0f, area), 8.0f - 200.0f * std::log10 (20.0f), 1e-3f);

    // Levels: lowDb on the bottom edge, highDb on the top.
    EXPECT_FLOAT_EQ (axis::levelToY (-90.0f, -90.0f, 0.0f, area), 306.0f);
    EXPECT_FLOAT_EQ (axis::levelToY (0.0f, -90.0f, 0.0f, area), 6.0f);
    EXPECT_FLOAT_EQ (axis::levelToY (6.0f, -18.0f, 18.0f, area), 106.0f);
    EXPECT_FLOAT_EQ (axis::yToLevel (106.0f, -18.0f, 18.0f, area), 6.0f);
    EXPECT_FLOAT_EQ (axis::yToLevel (356.0f, -18.0f, 18.0f, area), -24.0f);
}

TEST (FrequencyAxis, AreasWithoutSizeGiveEdgesNotNaN)
{
    const auto none = axis::plotArea ({ 0.0f, 0.0f, 10.0f, 10.0f });
    EXPECT_EQ (none, juce::Rectangle<float> (8.0f, 6.0f, 0.0f, 0.0f));
    EXPECT_EQ (axis::xToFrequency (8.0f, none), 20.0f);
    EXPECT_EQ (axis::xToFrequency (50.0f, none), 20.0f);
    EXPECT_EQ (axis::yToLevel (3.0f, -18.0f, 18.0f, none), -18.0f);
    EXPECT_EQ (axis::frequencyToX (1000.0f, none), 8.0f);
    EXPECT_EQ (axis::levelToY (0.0f, -18.0f, 18.0f, none), 6.0f);
}

struct AnalyzerTest : ::testing::Test
{
    std::unique_ptr<ScopeBuffer> ring = std::make_unique<ScopeBuffer>();
    SpectrumAnalyzer analyzer;
    static constexpr double rate = 48000.0;
    static constexpr double binWidth = rate / n;

    float level (int bin) const { return analyzer.getLevels()[(size_t) bin]; }
};

TEST_F (AnalyzerTest, StartsAtTheFloor)
{
    for (int k = 1; k < SpectrumAnalyzer::numBins; ++k)
        ASSERT_EQ (level (k), -120.0f);
}

TEST_F (AnalyzerTest, ToneReadsSixDecibelsPlusTheTilt)
{
    // Tones on bin centres: the bin reads the analytic level; half-way between
    // bins both neighbours read the window's scalloping loss less.
    for (const int bin : { 9, 85, 170, 683, 1365, 1900 })
    {
        SpectrumAnalyzer fresh;
        feed (*ring, n, sine (bin * binWidth, rate));
        fresh.update (*ring, rate);
        EXPECT_NEAR (fresh.getLevels()[(size_t) bin], fullScaleSineDb + tiltDb (bin * binWidth), 0.02) << bin;
        // A quarter amplitude reads 12.04 dB lower.
        feed (*ring, n, sine (bin * binWidth, rate, 0.25));
        SpectrumAnalyzer quieter;
        quieter.update (*ring, rate);
        EXPECT_NEAR (quieter.getLevels()[(size_t) bin], fullScaleSineDb - 12.041 + tiltDb (bin * binWidth), 0.02) << bin;
    }
    for (const int bin : { 85, 683 })
    {
        SpectrumAnalyzer fresh;
        feed (*ring, n, sine ((bin + 0.5) * binWidth, rate));
        fresh.update (*ring, rate);
        for (const int k : { bin, bin + 1 })
            EXPECT_NEAR (fresh.getLevels()[(size_t) k], fullScaleSineDb + halfBinLossDb + tiltDb (k * binWidth), 0.05) << k;
    }
}

TEST_F (AnalyzerTest, RisesAtOnceAndFallsByAQuarterPerUpdate)
{
    const int bin = 341;
    const double f = bin * binWidth;
    feed (*ring, n, sine (f, rate));
    analyzer.update (*ring, rate);
    const double loud = fullScaleSineDb + tiltDb (f);
    ASSERT_NEAR (level (bin), loud, 0.02);

    // Silence aims every bin at the tilted floor; the gap closes by 25 % per call.
    feed (*ring, n, silence);
    const double floor = -120.0 + tiltDb (f);
    for (int call = 1; call <= 12; ++call)
    {
        analyzer.update (*ring, rate);
        EXPECT_NEAR (level (bin), floor + (loud - floor) * std::pow (0.75, call), 0.05) << call;
    }
    // The floor itself is tilted: a bin below 1 kHz, which started at -120,
    // sinks toward -120 plus a negative tilt over all 13 calls.
    const double lowFloor = -120.0 + tiltDb (2 * binWidth);
    EXPECT_NEAR (level (2), lowFloor + (-120.0 - lowFloor) * std::pow (0.75, 13), 0.05);

    // The tone again: back up in a single update.
    feed (*ring, n, sine (f, rate));
    analyzer.update (*ring, rate);
    EXPECT_NEAR (level (bin), loud, 0.02);
}

TEST_F (AnalyzerTest, PinkNoiseRisesOneAndAHalfDecibelsPerOctave)
{
    // Pink noise falls 3 dB per octave per bin; the tilt adds 4.5. The smoothed
    // level of a noise bin has a bias of its own, the same at every frequency,
    // so octave averages differ by 1.5 dB per octave.
    constexpr double pinkRate = 44100.0;
    std::mt19937 rng (7);
    std::normal_distribution<float> white (0.0f, 0.05f);
    // Refined pink filter for 44.1 kHz, within 0.05 dB of 1/f above 9.2 Hz.
    float b[7] {};
    const auto pink = [&] (int) {
        const float w = white (rng);
        b[0] = 0.99886f * b[0] + w * 0.0555179f;
        b[1] = 0.99332f * b[1] + w * 0.0750759f;
        b[2] = 0.96900f * b[2] + w * 0.1538520f;
        b[3] = 0.86650f * b[3] + w * 0.3104856f;
        b[4] = 0.55000f * b[4] + w * 0.5329522f;
        b[5] = -0.7616f * b[5] - w * 0.0168980f;
        const float out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
        b[6] = w * 0.115926f;
        return out;
    };
    feed (*ring, 16384, pink); // settles the filter

    const double octaves[] { 250.0, 1000.0, 4000.0 };
    double sums[3] {};
    int counts[3] {};
    for (int tick = 0; tick < 300; ++tick)
    {
        feed (*ring, 1470, pink); // one 33 ms tick of audio
        analyzer.update (*ring, pinkRate);
        if (tick < 20)
            continue;
        for (int o = 0; o < 3; ++o)
            for (int k = (int) std::ceil (octaves[o] / (pinkRate / n)); k * pinkRate / n < 2.0 * octaves[o]; ++k)
            {
                sums[o] += level (k);
                ++counts[o];
            }
    }
    const double perOctave01 = (sums[1] / counts[1] - sums[0] / counts[0]) / 2.0;
    const double perOctave12 = (sums[2] / counts[2] - sums[1] / counts[1]) / 2.0;
    EXPECT_NEAR (perOctave01, 1.5, 0.3);
    EXPECT_NEAR (perOctave12, 1.5, 0.3);
}

TEST_F (AnalyzerTest, ReadsTheNewestSamplesAcrossTheRingsWrap)
{
    // The newest 4096 samples carry a tone at bin 200, everything older a
    // louder tone at bin 50, with the write position at and just past the wrap.
    for (const int writePos : { 0, 100, 4095, 4096, 16383 })
    {
        for (int age = 1; age <= ScopeBuffer::size; ++age)
        {
            const int index = (writePos - age + ScopeBuffer::size) % ScopeBuffer::size;
            const float sample = age <= n ? (float) std::sin (2.0 * pi * 200.0 * (n - age) / n)
                                          : (float) (2.0 * std::sin (2.0 * pi * 50.0 * age / n));
            ring->left[index] = ring->right[index] = sample;
        }
        ring->writePos.store (writePos);
        SpectrumAnalyzer fresh;
        fresh.update (*ring, rate);
        EXPECT_NEAR (fresh.getLevels()[200], fullScaleSineDb + tiltDb (200 * binWidth), 0.02) << writePos;
        EXPECT_LT (fresh.getLevels()[50], -60.0f) << writePos;
    }
}

TEST_F (AnalyzerTest, PathBeforeAnyUpdateLiesOnTheBottomEdge)
{
    const auto area = axis::plotArea ({ 0.0f, 0.0f, 416.0f, 212.0f });
    for (const bool closed : { true, false })
    {
        const auto points = orvo::test::vertices (analyzer.createPath (area, -90.0f, 0.0f, closed));
        ASSERT_FALSE (points.empty());
        for (const auto p : points)
            EXPECT_EQ (p.y, area.getBottom());
        // One vertex per 2 px from the left edge, plus the closing corners.
        EXPECT_EQ ((int) points.size(), 201 + (closed ? 2 : 0));
        EXPECT_EQ (points.front().x, area.getX());
        EXPECT_EQ (points.back().x, area.getRight());
    }
    EXPECT_TRUE (analyzer.createPath ({ 8.0f, 6.0f, -4.0f, 50.0f }, -90.0f, 0.0f, true).isEmpty());
}

TEST_F (AnalyzerTest, PathShowsTheLoudestBinAtTheTopAndInterpolatesAtTheBottom)
{
    // A quiet bed of tones at every 3rd bin keeps the levels above the plot's floor.
    feed (*ring, n, [] (int i) {
        float s = 0.0f;
        for (int k = 3; k < 2048; k += 3)
            s += 0.001f * (float) std::sin (2.0 * pi * k * i / n + k);
        return s + 0.03f * (float) std::sin (2.0 * pi * 1500.0 * i / n) + (float) std::sin (2.0 * pi * 4.0 * i / n);
    });
    analyzer.update (*ring, rate);

    const auto area = axis::plotArea ({ 0.0f, 0.0f, 416.0f, 212.0f });
    const auto points = orvo::test::vertices (analyzer.createPath (area, -90.0f, 0.0f, false));

    // High end: a 2 px column spans dozens of bins, and the one holding the
    // tone at bin 1500 sets the column's height.
    float highest = area.getBottom();
    for (const auto p : points)
        highest = std::min (highest, p.y);
    EXPECT_NEAR (highest, axis::levelToY (level (1500), -90.0f, 0.0f, area), 0.01f);

    // Low end: one bin spans many pixels; vertices whose column stays between
    // bins 4 and 5 lie on the straight line between the two levels.
    const auto positionAt = [&] (float x) { return 20.0 * std::pow (1000.0, (x - area.getX()) / area.getWidth()) / binWidth; };
    int checked = 0;
    for (const auto p : points)
    {
        const double position = positionAt (p.x);
        if (position < 4.0 || positionAt (p.x + 2.0f) >= 5.0)
            continue;
        const double expected = level (4) + (level (5) - level (4)) * (position - 4.0);
        EXPECT_NEAR (p.y, axis::levelToY ((float) expected, -90.0f, 0.0f, area), 0.05f) << position;
        ++checked;
    }
    EXPECT_GE (checked, 3);
}

// The trace of an area at a rate is the same whichever areas and rates came
// before it: analysers fed alike, one traced along the way, one only at the end.
TEST_F (AnalyzerTest, TraceFollowsEachChangeOfAreaAndRate)
{
    feed (*ring, n, sine (1000.0, rate));
    const auto wide = axis::plotArea ({ 0.0f, 0.0f, 860.0f, 448.0f });
    const auto narrow = axis::plotArea ({ 0.0f, 0.0f, 416.0f, 212.0f });
    const auto expectSameTrace = [] (const SpectrumAnalyzer& traced, const SpectrumAnalyzer& fresh, juce::Rectangle<float> area) {
        const auto seen = traced.createTrace (area, -90.0f, 0.0f), expected = fresh.createTrace (area, -90.0f, 0.0f);
        ASSERT_EQ (seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ (seen[i], expected[i]) << i;
    };

    SpectrumAnalyzer atOneRate, atTwoRates;
    for (auto* a : { &analyzer, &atOneRate, &atTwoRates })
        a->update (*ring, rate);
    analyzer.createTrace (wide, -90.0f, 0.0f);
    expectSameTrace (analyzer, atOneRate, narrow);

    analyzer.update (*ring, 96000.0);
    atTwoRates.update (*ring, 96000.0);
    expectSameTrace (analyzer, atTwoRates, narrow);
}

TEST_F (AnalyzerTest, PathsAndGridStayFiniteAtEverySize)
{
    feed (*ring, n, sine (1000.0, rate));
    analyzer.update (*ring, rate);
    for (const auto size : orvo::test::displaySizes)
    {
        const auto area = axis::plotArea (juce::Rectangle<int> (size.x, size.y).toFloat());
        for (const bool closed : { true, false })
            EXPECT_TRUE (orvo::test::finite (analyzer.createPath (area, -90.0f, 0.0f, closed))) << size.x << "x" << size.y;

        juce::Image image (juce::Image::ARGB, juce::jmax (size.x, 1), juce::jmax (size.y, 1), true);
        orvo::test::FiniteCheckingRenderer renderer (image);
        juce::Graphics g (renderer);
        axis::drawFrequencyGrid (g, area);
        axis::drawGainGrid (g, area);
        EXPECT_EQ (renderer.nonFinite, 0) << size.x << "x" << size.y;
    }
}

TEST (FrequencyAxis, GridLinesSitOnTheScales)
{
    // On white: 600 px of plot, so 200 px per decade from x = 8.
    const auto area = axis::plotArea ({ 0.0f, 0.0f, 616.0f, 312.0f });
    juce::Image image (juce::Image::RGB, 616, 312, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    axis::drawFrequencyGrid (g, area);
    axis::drawGainGrid (g, area);

    const juce::Colour outline (0xFFC3C8CE), white (0xFFFFFFFF);
    const auto over = [&] (juce::uint8 alpha) { return white.overlaidWith (outline.withAlpha (alpha)); };
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    const int y = 80; // between the +12 and +6 dB lines
    struct Line
    {
        float frequency;
        juce::uint8 alpha;
    };
    // Decades stronger than the lines between them.
    for (const auto line : { Line { 30.0f, 0x66 }, Line { 100.0f, 0xE6 }, Line { 200.0f, 0x66 },
                             Line { 1000.0f, 0xE6 }, Line { 9000.0f, 0x66 }, Line { 10000.0f, 0xE6 } })
    {
        const int x = juce::roundToInt (8.0f + 200.0f * std::log10 (line.frequency / 20.0f));
        EXPECT_TRUE (near (image.getPixelAt (x, y), over (line.alpha))) << line.frequency;
    }
    EXPECT_TRUE (near (image.getPixelAt (120, y), white));
    // Gain lines: 0 dB opaque in the middle, +6 dB a third of the way up from it.
    EXPECT_TRUE (near (image.getPixelAt (120, 156), outline));
    EXPECT_TRUE (near (image.getPixelAt (120, 106), over (0x73)));
    EXPECT_TRUE (near (image.getPixelAt (120, 130), white));
}
