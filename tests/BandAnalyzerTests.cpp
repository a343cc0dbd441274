/*
 * Feeds synthetic sines to the third-octave band analyser and checks where their power lands. The
 * tests first pin the mapping from band to FFT bins, then the power scale, the per-band
 * selectivity and the handling of unusable sample rates. Sums and the frame count build up across
 * calls to add until reset clears them, so a measurement needs a fresh or reset analyser.
 */
#include "dsp/BandAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{
using orvo::bands::Analyzer;

constexpr double pi = 3.14159265358979323846;

std::vector<float> sineFrame (double freq, double rate, double amplitude = 1.0)
{
    std::vector<float> x (Analyzer::frameSize);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float (amplitude * std::sin (2.0 * pi * freq * double (i) / rate + 0.3));
    return x;
}
} // namespace

TEST (BandAnalyzer, BinTableAt48kHz)
{
    // Inclusive first and last bins. At this rate the bands meet without gaps or overlap, so no
    // bin between 4 and 3861 is lost or counted twice.
    const int expected[30][2] = { { 4, 4 }, { 5, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 }, { 12, 15 }, { 16, 19 },
                                  { 20, 23 }, { 24, 30 }, { 31, 38 }, { 39, 47 }, { 48, 60 }, { 61, 76 },
                                  { 77, 95 }, { 96, 120 }, { 121, 152 }, { 153, 191 }, { 192, 241 },
                                  { 242, 304 }, { 305, 383 }, { 384, 482 }, { 483, 608 }, { 609, 766 },
                                  { 767, 965 }, { 966, 1216 }, { 1217, 1532 }, { 1533, 1930 },
                                  { 1931, 2432 }, { 2433, 3065 }, { 3066, 3861 } };
    for (int band = 0; band < 30; ++band)
    {
        const auto r = Analyzer::binRange (band, 48000.0);
        EXPECT_EQ (r.lo, expected[band][0]) << "band " << band;
        EXPECT_EQ (r.hi, expected[band][1]) << "band " << band;
    }

    // Centres follow 1000 x 2^((band - 16) / 3): band 0 gives 1000 x 2^(-16/3), about 24.8 Hz.
    EXPECT_NEAR (Analyzer::bandCentre (0), 24.8f, 0.05f);
    EXPECT_EQ (Analyzer::bandCentre (16), 1000.0f);
    EXPECT_NEAR (Analyzer::bandCentre (29), 20159.0f, 1.0f);

    // At 96 kHz band 1 is narrower than a bin and takes its nearest bin,
    // which band 2 also covers.
    const auto band1 = Analyzer::binRange (1, 96000.0);
    EXPECT_EQ (band1.lo, 3);
    EXPECT_EQ (band1.hi, 3);
    EXPECT_LE (Analyzer::binRange (2, 96000.0).lo, 3);
    EXPECT_GE (Analyzer::binRange (2, 96000.0).hi, 3);

    // Low rates clamp to the bins that exist.
    const auto top = Analyzer::binRange (29, 8000.0);
    // Band 29 lies far above the 4 kHz Nyquist limit here, so both ends collapse onto the last bin
    // below it.
    EXPECT_EQ (top.lo, 4095);
    EXPECT_EQ (top.hi, 4095);
}

TEST (BandAnalyzer, ToneLandsInItsBandWithUnscaledPower)
{
    auto analyzer = std::make_unique<Analyzer>();
    const auto frame = sineFrame (1000.0, 48000.0);
    analyzer->add (frame.data(), 48000.0);
    analyzer->add (frame.data(), 48000.0);
    EXPECT_EQ (analyzer->frameCount, 2);

    const double total = std::accumulate (std::begin (analyzer->bandSums), std::end (analyzer->bandSums), 0.0);
    EXPECT_GE (analyzer->bandSums[16] / total, 0.99);

    // Unscaled transform: a unit sine under the Hann window carries
    // N^2 x 3/32 of power in its positive-frequency bins, per frame.
    const double n = Analyzer::frameSize;
    // Halved because two identical frames were summed. The factor is the sine's mean square 1/2,
    // times the Hann window's 3/8, times 1/2 for the positive frequencies alone.
    EXPECT_NEAR (analyzer->bandSums[16] / 2.0, n * n * 3.0 / 32.0, 0.01 * n * n * 3.0 / 32.0);

    analyzer->reset();
    EXPECT_EQ (analyzer->frameCount, 0);
    for (double s : analyzer->bandSums)
        EXPECT_EQ (s, 0.0);
}

TEST (BandAnalyzer, EveryBandHearsItsCentreAtCommonRates)
{
    auto analyzer = std::make_unique<Analyzer>();
    // Starts at band 6 because the lowest bands can be one bin wide, narrower than the Hann
    // window's main lobe, and cannot hold 90% of a tone.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int band = 6; band < 30; ++band)
        {
            const double centre = Analyzer::bandCentre (band);
            // Skips centres close to Nyquist: at 44.1 kHz the limit is 19845 Hz, which drops band
            // 29 at 20159 Hz.
            if (centre > 0.45 * rate)
                continue;
            analyzer->reset();
            const auto frame = sineFrame (centre, rate);
            analyzer->add (frame.data(), rate);
            const double total = std::accumulate (std::begin (analyzer->bandSums), std::end (analyzer->bandSums), 0.0);
            EXPECT_GE (analyzer->bandSums[band] / total, 0.9) << rate << " Hz, band " << band;
        }
}

TEST (BandAnalyzer, UnusableRateIsIgnored)
{
    auto analyzer = std::make_unique<Analyzer>();
    const auto frame = sineFrame (1000.0, 48000.0);
    // NaN compares false with everything, so a plain "rate <= 0" test would let it through.
    for (double bad : { 0.0, -1.0, std::nan ("") })
        analyzer->add (frame.data(), bad);
    EXPECT_EQ (analyzer->frameCount, 0);
    for (double s : analyzer->bandSums)
        EXPECT_EQ (s, 0.0);
}
