/*
 * Exercises LowEndDisplay in three ways: dragging its crossover line, computing its readouts, and
 * painting it. Drags go through the display into the le_freq parameter of a real processor, where
 * a GestureCounter records begins, changes and ends. The readouts are static functions and need
 * just a hand-filled LowEndAnalysis, while the painting tests write into display.analysis and look
 * at the resulting pixels. The last test joins the pieces by playing a loop through the processor
 * and analysing its output as it runs.
 */
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "GestureCounter.h"
#include "TechnoLoop.h"

#include "ui/displays/LowEndDisplay.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

using orvo::test::mouseAt;

namespace
{
// The display at its place in the default window (860 x 448), on a processor.
struct LowEndDisplayFixture : ::testing::Test
{
    // Declared before the display and the parameter pointer because both are initialised from it.
    // Members are destroyed in reverse order, so the display goes before the processor it refers
    // to.
    EngineUnderTest engine;
    orvo::LowEndDisplay display { *engine };
    juce::RangedAudioParameter* freq = engine->apvts.getParameter ("le_freq");

    LowEndDisplayFixture() { display.setSize (860, 448); }

    // Plot: x = 10 + P ln(f / 20) / ln 25 with P = 860 - 240.
    static float xOf (float hz) { return 10.0f + 620.0f * std::log (hz / 20.0f) / std::log (25.0f); }
    // The parameter stores a normalised 0 to 1 value; this turns it back into Hz.
    float crossoverHz() const { return freq->convertFrom0to1 (freq->getValue()); }

    // Moves to the spot before pressing, as a real mouse would, so the display sees the hover
    // first. Only x varies between the calls; y stays at 200.
    void press (float x)
    {
        display.mouseMove (mouseAt (display, { x, 200.0f }));
        display.mouseDown (mouseAt (display, { x, 200.0f }));
    }
    void drag (float x) { display.mouseDrag (mouseAt (display, { x, 200.0f })); }
    void release (float x) { display.mouseUp (mouseAt (display, { x, 200.0f })); }
};
} // namespace

TEST_F (LowEndDisplayFixture, EachDragIsOneGestureClampedToTheParameterRange)
{
    GestureCounter counter (freq);
    ASSERT_NEAR (crossoverHz(), 120.0f, 0.01f);

    // Five pixels beside the line still grabs it, while the next test shows that eight do not.
    press (xOf (120.0f) + 5.0f);
    EXPECT_EQ (counter.begins, 1);
    // The line goes to the pointer itself and keeps no grab offset. Carrying the 5 px along would
    // give about 78 Hz, outside the tolerance of 0.5.
    drag (xOf (80.0f));
    EXPECT_NEAR (crossoverHz(), 80.0f, 0.5f);
    // The plot spans 20 to 500 Hz, wider than the parameter's 60 to 250 Hz, so a pointer far
    // outside on either side has to end at the parameter's own limit.
    drag (-500.0f);
    EXPECT_FLOAT_EQ (crossoverHz(), 60.0f);
    drag (5000.0f);
    EXPECT_FLOAT_EQ (crossoverHz(), 250.0f);
    release (5000.0f);

    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    // One change for each of the three drags; neither the press nor the release moves the value.
    EXPECT_EQ (counter.changes, 3);
    EXPECT_EQ (counter.changesOutsideGesture, 0);
}

TEST_F (LowEndDisplayFixture, PressAwayFromTheLineStartsNoDrag)
{
    GestureCounter counter (freq);
    press (xOf (120.0f) + 8.0f);
    drag (xOf (200.0f));
    release (xOf (200.0f));
    EXPECT_EQ (counter.begins, 0);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_NEAR (crossoverHz(), 120.0f, 0.01f);
}

TEST_F (LowEndDisplayFixture, WindowClosedMidDragEndsTheGesture)
{
    GestureCounter counter (freq);
    {
        // A separate display in its own scope, so it can be destroyed while the counter and the
        // processor live on. No mouseUp is sent: its destruction has to end the gesture, or the
        // host would be left with one that never closes.
        orvo::LowEndDisplay second (*engine);
        second.setSize (860, 448);
        second.mouseMove (mouseAt (second, { xOf (120.0f), 100.0f }));
        second.mouseDown (mouseAt (second, { xOf (120.0f), 100.0f }));
        second.mouseDrag (mouseAt (second, { xOf (100.0f), 100.0f }));
    }
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
}

TEST_F (LowEndDisplayFixture, NarrowDisplayHasNoFrequencyToDragTo)
{
    // 240 px leave no plot width: the line sits on the left edge and a drag
    // changes nothing.
    GestureCounter counter (freq);
    // P = 240 - 240 = 0, so turning a pointer position into a frequency would divide by zero.
    display.setSize (240, 200);
    display.mouseMove (mouseAt (display, { 10.0f, 100.0f }));
    display.mouseDown (mouseAt (display, { 10.0f, 100.0f }));
    display.mouseDrag (mouseAt (display, { 200.0f, 100.0f }));
    display.mouseUp (mouseAt (display, { 200.0f, 100.0f }));
    EXPECT_EQ (counter.changes, 0);
    // Whether the press opens a gesture is left open; if it does, it must also be closed.
    EXPECT_EQ (counter.begins, counter.ends);
}

TEST (LowEndDisplayReadouts, KeyOfKick)
{
    struct Case { float hz; const char* key; };
    // The nearest equal-tempered note with A4 at 440 Hz: 55 Hz lies 36 semitones below it, three
    // octaves down, hence A1. Zero means no kick was found and gives an empty text, since its
    // logarithm has no finite value.
    const Case cases[] = { { 55.0f, "A1" }, { 41.2f, "E1" }, { 65.41f, "C2" }, { 49.0f, "G1" },
                           { 30.87f, "B0" }, { 0.0f, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (orvo::LowEndDisplay::keyOfKick (c.hz), juce::String (c.key)) << c.hz;
}

TEST (LowEndDisplayReadouts, MonoVerdictFollowsTheCorrelation)
{
    struct Case { float correlation; bool hasSignal; const char* verdict; juce::Colour colour; float fill; };
    // The fill maps the correlation from -1..1 onto 0..1 as (c + 1) / 2, so 0.95 gives 0.975.
    // Without a signal only the verdict turns into dashes; colour and fill still follow the
    // correlation, as the last row shows.
    const Case cases[] = {
        { 1.0f, false, "--", orvo::theme::accent, 1.0f }, // before any audio
        { 0.95f, true, "Mono-safe for club subs", orvo::theme::accent, 0.975f },
        { 0.8f, true, "Some stereo in the lows", orvo::theme::warn, 0.9f },
        { 0.3f, true, "Wide bass: will cancel in mono", orvo::theme::hot, 0.65f },
        { -1.0f, true, "Wide bass: will cancel in mono", orvo::theme::hot, 0.0f },
        { -1.0f, false, "--", orvo::theme::hot, 0.0f },
    };
    for (const auto& c : cases)
    {
        orvo::LowEndAnalysis a;
        a.lowCorrelation = c.correlation;
        a.hasSignal = c.hasSignal;
        const auto readout = orvo::LowEndDisplay::monoReadout (a);
        EXPECT_EQ (readout.verdict, juce::String (c.verdict)) << c.correlation;
        EXPECT_EQ (readout.colour, c.colour) << c.correlation;
        EXPECT_FLOAT_EQ (readout.fill, c.fill) << c.correlation;
    }
}

TEST (LowEndDisplayReadouts, SubShareOfTheEnergy)
{
    orvo::LowEndAnalysis a;
    a.subDb = -20.0f;
    a.bassDb = -20.0f;
    // The equal levels would give one half, but without a signal the share is zero.
    EXPECT_EQ (orvo::LowEndDisplay::subShare (a), 0.0f); // no signal yet
    a.hasSignal = true;
    EXPECT_FLOAT_EQ (orvo::LowEndDisplay::subShare (a), 0.5f);
    a.bassDb = -30.0f; // a tenth of the sub's power
    // The levels are added as powers: -20 dB is 0.01 and -30 dB is 0.001, so the share is 0.01 /
    // 0.011 = 10 / 11.
    EXPECT_NEAR (orvo::LowEndDisplay::subShare (a), 10.0f / 11.0f, 1e-6);
}

TEST_F (LowEndDisplayFixture, PaintsOnlyFiniteGeometryAtEverySize)
{
    // Readouts with a kick and without.
    for (bool withKick : { false, true })
    {
        // A kick of 0 Hz has no place on a logarithmic axis, so drawing its marker would yield an
        // infinite x.
        display.analysis.hasSignal = withKick;
        display.analysis.kickHz = withKick ? 52.0f : 0.0f;
        for (auto size : orvo::test::displaySizes)
            EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0) << size.x << " x " << size.y;
    }
}

TEST_F (LowEndDisplayFixture, KickMarkerIsThreePixelDashesWithThreePixelGaps)
{
    // The marker runs down from y = 44 on the kick's x; here a pixel's centre.
    const float x = 220.5f;
    display.analysis.hasSignal = true;
    // The inverse of xOf(), about 59.7 Hz. Aiming at 220.5 keeps the line on pixel column 220
    // instead of smearing it over two columns.
    display.analysis.kickHz = 20.0f * std::pow (25.0f, (x - 10.0f) / 620.0f);
    juce::Image picture (juce::Image::ARGB, 860, 448, true);
    {
        juce::Graphics g (picture);
        display.paintEntireComponent (g, false);
    }
    // Above the frequency labels, every dash's middle row is the text colour
    // and every gap's is not.
    const auto text = orvo::theme::text;
    // Starting at 45 in steps of 3 meets the middle row of each dash and gap: 45 lies in the dash
    // 44 to 46, and 48 in the gap 47 to 49.
    for (int y = 45; y < 400; y += 3)
    {
        const auto pixel = picture.getPixelAt (220, y);
        const bool inDash = ((y - 44) / 3) % 2 == 0;
        // The summed channel differences leave room for slight blending within a dash, while a gap
        // has to be far from the text colour.
        const int apart = std::abs (pixel.getRed() - text.getRed()) + std::abs (pixel.getGreen() - text.getGreen())
                          + std::abs (pixel.getBlue() - text.getBlue());
        if (inDash)
            EXPECT_LT (apart, 12) << "dash at y " << y;
        else
            EXPECT_GT (apart, 200) << "gap at y " << y;
    }
}

// The spectrum's peak stands over its bin's frequency, after a change of the
// bin width (another rate) and of the size as well.
TEST_F (LowEndDisplayFixture, SpectrumPeakFollowsTheBinWidthAndTheSize)
{
    // Bin 34 is about 99.6 Hz at 48 kHz, near x = 319 in an 860 px display, and about 199.2 Hz at
    // 96 kHz, near x = 453.
    const int bin = 34;
    display.analysis.levels[(size_t) bin] = -10.0f;
    // Scans row by row from the top, so the first match is the tip of the peak. Finding none
    // returns -1, which lies outside the tolerance of every step.
    const auto peakX = [&] (int width) {
        juce::Image picture;
        orvo::test::paintCountingNonFinite (display, width, 448, &picture);
        // The highest pixel of the stroke's own colour in the plot.
        const auto stroke = orvo::theme::moduleColours[1];
        for (int y = 8; y < 440; ++y)
            for (int x = 10; x < width - 230; ++x)
            {
                const auto p = picture.getPixelAt (x, y);
                if (std::abs (p.getRed() - stroke.getRed()) + std::abs (p.getGreen() - stroke.getGreen())
                        + std::abs (p.getBlue() - stroke.getBlue()) < 10)
                    return (float) x;
            }
        return -1.0f;
    };
    const auto xAt = [] (float hz, int width) { return 10.0f + (float) (width - 240) * std::log (hz / 20.0f) / std::log (25.0f); };

    // Each step changes one of the two.
    const struct { double rate; int width; } steps[] = { { 48000.0, 860 }, { 96000.0, 860 }, { 96000.0, 1200 }, { 48000.0, 1200 } };
    // The same display is used throughout, so a curve position kept from an earlier width or bin
    // width would show up as a wrong peak.
    for (const auto step : steps)
    {
        display.analysis.binHz = (float) (step.rate / 16384.0);
        const float hz = (float) bin * display.analysis.binHz;
        EXPECT_NEAR (peakX (step.width), xAt (hz, step.width), 3.0f) << step.rate << " Hz, " << step.width << " px";
    }
}

TEST (LowEndDisplayPicture, TechnoLoopThroughTheLowEndModule)
{
    EngineUnderTest engine;
    engine->singleModule.store (1);
    engine.prepare (48000.0, 512);
    engine.set ("le_punch", 60.0f);

    orvo::LowEndDisplay display (*engine);
    // The callback does the analysis while the loop plays. The exchange reads the activity and
    // clears it in one step, so the next call sees only what was published since.
    playThrough (*engine, technoLoop (48000.0, 48000 * 3), [&]
                 {
                     display.analysis.update (engine->outputScope, engine->sampleRate,
                                              engine->lowEnd.activityDb.exchange (0.0f));
                 });

    // The loop's kick sits on 52 Hz; the off-beat bass is in phase but for 0.5 rad.
    EXPECT_TRUE (display.analysis.hasSignal);
    EXPECT_NEAR (display.analysis.kickHz, 52.0f, 2.0f);
    EXPECT_GT (display.analysis.lowCorrelation, 0.9f);
    EXPECT_GT (display.analysis.punchActivity, 0.0f);

    juce::Image picture;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 860, 448, &picture), 0);
    orvo::test::writeSnapshot (picture, "LowEndDisplay");
}
