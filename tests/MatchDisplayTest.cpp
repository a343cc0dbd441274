#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PeakingReference.h"
#include "TechnoLoop.h"

#include "ui/displays/MatchDisplay.h"
#include "ui/displays/FrequencyAxis.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The display at its place in the default window, on a processor with both
// band-level sets learned.
struct MatchDisplayFixture : ::testing::Test
{
    EngineUnderTest engine;
    orvo::MatchDisplay display { *engine };

    MatchDisplayFixture()
    {
        display.setSize (860, 448);
        for (int i = 0; i < 30; ++i)
        {
            engine->refBandLevels[i] = -20.0f - 0.3f * (float) i;
            engine->srcBandLevels[i] = -24.0f - 0.2f * (float) i;
        }
        engine->refBandLevelsValid = engine->srcBandLevelsValid = true;
    }

    void stage (std::array<float, 15> gains) { engine->matchEq.stageGains (gains.data()); }

    // Pixels drawn fully in the Match EQ's colour.
    int correctionPixels()
    {
        juce::Image image;
        orvo::test::paintCountingNonFinite (display, 860, 448, &image);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == orvo::theme::moduleColours[7] ? 1 : 0;
        return count;
    }
};

// What the bank applies at f: the bells at 1000 x 2^((2k - 16) / 3) Hz, each
// with its staged gain times the amount, from the cookbook's closed form;
// sections under 0.02 dB and at or above 0.45 x rate are not run.
double expectedCorrectionDb (const std::array<float, 15>& staged, double amount, double rate, double f)
{
    double sum = 0.0;
    for (int k = 0; k < 15; ++k)
    {
        const double centre = 1000.0 * std::pow (2.0, (2.0 * k - 16.0) / 3.0);
        const double gain = staged[(size_t) k] * amount;
        if (std::abs (gain) >= 0.02 && centre < 0.45 * rate)
            sum += peakingMagnitudeDb (rate, centre, gain, f);
    }
    return sum;
}
} // namespace

TEST_F (MatchDisplayFixture, DrawnCorrectionIsTheStagedGainsTimesTheAmount)
{
    const std::array<float, 15> staged { 4.0f, -3.0f, 2.5f, 0.0f, -1.5f, 1.0f, 0.005f, -2.0f,
                                         3.0f, 0.0f, -4.0f, 1.5f, 2.0f, -6.0f, 5.0f };
    stage (staged);
    struct Case { double rate; float amountPercent; };
    const Case cases[] = { { 48000.0, 100.0f }, { 48000.0, 35.0f }, { 44100.0, 70.0f },
                           // The two top bells lie above 0.45 x rate and are not run.
                           { 22050.0, 100.0f }, { 48000.0, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, amount " + juce::String (c.amountPercent));
        engine.prepare (c.rate, 512);
        engine.set ("match_amount", c.amountPercent);

        // Plot 844 x 436 at (8, 6); -18 dB on the bottom, +18 dB on the top.
        const auto area = orvo::axis::plotArea (display.getLocalBounds().toFloat());
        const auto path = display.correctionPath (area);
        const auto points = orvo::test::vertices (path);
        ASSERT_EQ (points.size(), 423u);
        // One connected line.
        int starts = 0;
        for (juce::Path::Iterator it (path); it.next();)
            starts += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
        EXPECT_EQ (starts, 1);
        for (const auto& p : points)
        {
            const double f = 20.0 * std::pow (1000.0, (p.x - 8.0) / 844.0);
            const double db = juce::jlimit (-18.0, 18.0, expectedCorrectionDb (staged, c.amountPercent * 0.01, c.rate, f));
            ASSERT_NEAR (p.y, 6.0 + 436.0 * (18.0 - db) / 36.0, 0.01) << "at " << f << " Hz";
        }
        EXPECT_FLOAT_EQ (points.front().x, 8.0f);
        EXPECT_FLOAT_EQ (points.back().x, 852.0f);
    }
}

TEST_F (MatchDisplayFixture, CorrectionOnlyWithBothSetsAndDimmedWhileOff)
{
    stage ({ 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f, 6.0f });
    engine.set ("match_amount", 50.0f);
    engine.set ("match_on", 1.0f);
    EXPECT_GT (correctionPixels(), 500);

    engine->srcBandLevelsValid = false;
    EXPECT_EQ (correctionPixels(), 0);
    engine->srcBandLevelsValid = true;
    engine->refBandLevelsValid = false;
    EXPECT_EQ (correctionPixels(), 0);

    // Off: still drawn, but only at a reduced alpha.
    engine->refBandLevelsValid = true;
    engine.set ("match_on", 0.0f);
    EXPECT_EQ (correctionPixels(), 0);
    juce::Image off;
    orvo::test::paintCountingNonFinite (display, 860, 448, &off);
    const auto onLine = orvo::test::vertices (display.correctionPath (orvo::axis::plotArea ({ 860.0f, 448.0f })))[211];
    const auto under = off.getPixelAt (juce::roundToInt (onLine.x), juce::roundToInt (onLine.y));
    EXPECT_GT (under.getRed(), under.getBlue() + 40) << under.toDisplayString (true); // orange-tinted
}

TEST (MatchDisplayText, StateLineForWhatIsLearned)
{
    using orvo::MatchDisplay;
    EXPECT_EQ (MatchDisplay::stateText (false, false), "Nothing learned yet. Step 1: a reference. Step 2: your track.");
    EXPECT_EQ (MatchDisplay::stateText (true, false),
               "The reference is learned. Still needed: your track (play it and press Learn My Track).");
    // Names the button the Match EQ panel shows.
    EXPECT_EQ (MatchDisplay::stateText (false, true),
               "Your track is learned. Still needed: a reference (Learn Reference, or load a reference file).");
    EXPECT_EQ (MatchDisplay::stateText (true, true),
               "grey = reference   dashed = your track   orange = the correction being applied");
}

TEST_F (MatchDisplayFixture, PaintsOnlyFiniteGeometryAtEverySize)
{
    // Levels far outside the plotted range, and large gains.
    engine->refBandLevels[3] = 1.0e30f;
    engine->srcBandLevels[20] = -1.0e30f;
    stage ({ 18.0f, -18.0f, 18.0f, -18.0f, 18.0f, -18.0f, 18.0f, -18.0f, 18.0f, -18.0f, 18.0f, -18.0f, 18.0f, -18.0f, 18.0f });
    for (bool learned : { false, true })
    {
        engine->refBandLevelsValid = engine->srcBandLevelsValid = learned;
        for (auto size : orvo::test::displaySizes)
            EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0) << size.x << " x " << size.y;
    }
}

TEST (MatchDisplayPicture, CorrectionFittedFromTheLoopAndABrighterReference)
{
    // The track is the loop through the Match EQ module (nothing learned yet,
    // so it passes); the reference is the same loop with more sub and air
    // from the Equalizer. Band levels as the assistant measures them.
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);
    const auto loop = technoLoop (48000.0, 48000 * 4);

    auto learn = [&] (float* levels)
    {
        orvo::bands::Analyzer analyzer;
        std::vector<float> frame (orvo::bands::Analyzer::frameSize);
        playThrough (*engine, loop, [&]
                     {
                         const int start = engine->outputScope.writePos.load() - (int) frame.size();
                         for (int i = 0; i < (int) frame.size(); ++i)
                         {
                             const int index = (start + i) & orvo::ScopeBuffer::mask;
                             frame[(size_t) i] = 0.5f * (engine->outputScope.left[index] + engine->outputScope.right[index]);
                         }
                         analyzer.add (frame.data(), 48000.0);
                     });
        for (int i = 0; i < 30; ++i)
            levels[i] = (float) (10.0 * std::log10 (analyzer.bandSums[i] / analyzer.frameCount + 1e-20));
    };

    engine->singleModule.store (7);
    learn (engine->srcBandLevels);
    engine->singleModule.store (0);
    engine.set ("eq2_gain", 5.0f);  // low shelf at 90 Hz
    engine.set ("eq7_gain", 4.0f);  // high shelf at 12 kHz
    learn (engine->refBandLevels);
    engine->refBandLevelsValid = engine->srcBandLevelsValid = true;
    engine->updateMatchCurve();
    engine.set ("match_on", 1.0f);

    orvo::MatchDisplay display (*engine);
    juce::Image picture;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 860, 448, &picture), 0);
    orvo::test::writeSnapshot (picture, "MatchDisplay");
}

TEST_F (MatchDisplayFixture, WhileTheAudioThreadHoldsTheGainsTheLastCopyIsDrawn)
{
    const auto area = orvo::axis::plotArea (display.getLocalBounds().toFloat());
    std::array<float, 15> first {};
    first[8] = 6.0f;   // a bell at 1 kHz
    stage (first);
    const auto drawnFirst = orvo::test::vertices (display.correctionPath (area));

    {
        // As the audio thread does while it takes new gains.
        const juce::SpinLock::ScopedLockType held (engine->matchEq.stagingLock);
        for (auto& gain : engine->matchEq.stagedGains)
            gain = -6.0f;
        EXPECT_EQ (orvo::test::vertices (display.correctionPath (area)), drawnFirst) << "no wait, the last copy";
    }
    EXPECT_NE (orvo::test::vertices (display.correctionPath (area)), drawnFirst) << "the new gains once free";
}
