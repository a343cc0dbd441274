/*
 * Plays mouse events into an `EqDisplay` built on a real processor and checks what reaches the
 * parameters, the host and the curves. The fixture attaches a listener to every parameter, so
 * tests can count gestures and value changes as well as read the resulting values. Expected
 * positions come from scale formulas written out in the fixture, and expected curves from the
 * DSP's filter designs evaluated separately. Counts run on from `SetUp` and are not cleared within
 * a test, and a plain `set` adds to the value changes too.
 */
#include "ui/displays/EqDisplay.h"
#include "dsp/BiquadCoeffs.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>

using orvo::EqDisplay;
using orvo::test::mouseAt;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Counts the change gestures and value changes the host would see.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Keyed by parameter index. Looking up a parameter that was not touched yields zero, so tests
    // can compare with 0 directly.
    std::map<int, int> begins, ends, changes;

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    // The conditional picks one of the two maps by reference, and the increment then applies to
    // that map.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }
};

struct EqDisplayTest : ::testing::Test
{
    std::unique_ptr<orvo::OrvoMasterProcessor> processor = std::make_unique<orvo::OrvoMasterProcessor>();
    GestureCounter counter;
    std::unique_ptr<EqDisplay> display;
    // Plot area of an 800 x 420 display: (8, 6, 784, 408).
    static constexpr float left = 8.0f, width = 784.0f, top = 6.0f, height = 408.0f;

    void SetUp() override
    {
        // The listener goes on before the display exists, so a gesture or write made while
        // constructing the display would be counted as well.
        for (auto* p : processor->getParameters())
            p->addListener (&counter);
        display = std::make_unique<EqDisplay> (*processor);
        display->setSize (800, 420);
    }

    void TearDown() override
    {
        // The display goes first, while the counter is still attached and the processor alive,
        // because closing it can end held gestures. The listeners come off next, before the
        // counter is destroyed. A test may already have reset the display; a second reset does
        // nothing.
        display.reset();
        for (auto* p : processor->getParameters())
            p->removeListener (&counter);
    }

    juce::RangedAudioParameter& param (int band, const char* key) { return *processor->apvts.getParameter (orvo::id::eq (band, key)); }
    float plain (int band, const char* key) { return processor->apvts.getRawParameterValue (orvo::id::eq (band, key))->load(); }
    // Writes as a host would, with no gesture around it, so it raises `changes` but leaves
    // `begins` and `ends` alone.
    void set (int band, const char* key, float value) { param (band, key).setValueNotifyingHost (param (band, key).convertTo0to1 (value)); }
    int index (int band, const char* key) { return param (band, key).getParameterIndex(); }

    // The expected geometry, written out from the scales.
    static float xOf (double f) { return left + width * (float) (std::log (f / 20.0) / std::log (1000.0)); }
    // Inverse of `xOf` on the logarithmic axis from 20 Hz to 20 kHz. The middle, x = 400, gives 20
    // * sqrt(1000), about 632 Hz.
    static double frequencyAt (float x) { return 20.0 * std::pow (1000.0, (x - left) / width); }
    // The axis spans 36 dB, and y grows downwards. 0 dB falls at 210, the middle of the plot; 6 dB
    // at 414 - 24 / 36 * 408 = 142.
    static float yOf (double db) { return top + height - (float) ((db + 18.0) / 36.0) * height; }
    // Inverse of `yOf` without any limit, so points outside the plot give values beyond 18 dB
    // either way; y = 100 gives about 9.71 dB.
    static double dbAt (float y) { return (top + height - y) / height * 36.0 - 18.0; }

    // Calls the handler directly, so the effect is complete on return and no message loop is
    // needed.
    void press (juce::Point<float> p) { display->mouseDown (mouseAt (*display, p)); }
    void drag (juce::Point<float> p) { display->mouseDrag (mouseAt (*display, p)); }
    void release (juce::Point<float> p) { display->mouseUp (mouseAt (*display, p)); }
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        display->mouseWheelMove (mouseAt (*display, p), details);
    }
};

// |H(e^jw)| of one section, evaluated here from the coefficients alone.
double sectionMagnitude (const orvo::BiquadCoeffs& c, double f, double rate)
{
    // `z1` is one sample of delay at frequency f. The leading 1.0 in the denominator means the
    // coefficients are taken as already divided by a0.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1));
}
} // namespace

TEST_F (EqDisplayTest, NodesSitOnTheScalesAndAreHitWithinFourteenPixels)
{
    EXPECT_EQ (display->selectedBand, 1);

    set (2, "gain", 6.0f);
    set (0, "gain", 12.0f); // a Low Cut: its gain does not move its node
    const auto bell = display->nodeCentre (2);
    // The frequencies of bands 2 and 7 are not set in this test, so these checks also rely on
    // their defaults, 250 Hz and 20 kHz.
    EXPECT_NEAR (bell.x, xOf (250.0), 0.01f);
    EXPECT_NEAR (bell.y, yOf (6.0), 0.01f);
    EXPECT_NEAR (display->nodeCentre (0).y, top + height / 2.0f, 0.01f);
    EXPECT_NEAR (display->nodeCentre (7).x, left + width, 0.01f);

    // The radius is exclusive: 13.9 px still hits, exactly 14 px misses.
    EXPECT_EQ (display->hitTestNode (bell + juce::Point<float> (13.9f, 0.0f)), 2);
    EXPECT_EQ (display->hitTestNode (bell + juce::Point<float> (0.0f, -14.0f)), -1);
    EXPECT_EQ (display->hitTestNode ({ 400.0f, 40.0f }), -1);

    // Two nodes 20 px apart: halfway between them the lower band wins.
    const float x3 = xOf (800.0);
    set (4, "freq", (float) frequencyAt (x3 + 20.0f));
    const juce::Point<float> midway (x3 + 10.0f, top + height / 2.0f);
    EXPECT_EQ (display->hitTestNode (midway), 3);
    // Now band 3 is 10.5 px away and band 4 is 9.5 px away, so the nearer node wins; band order
    // only settles a tie.
    EXPECT_EQ (display->hitTestNode (midway + juce::Point<float> (0.5f, 0.0f)), 4);
}

TEST_F (EqDisplayTest, DraggingANodeIsOneGestureOnFrequencyAndGain)
{
    // -1 is no band, so the check below also fails if the callback is not called.
    int selectedByCallback = -1;
    display->onBandSelected = [&] (int b) { selectedByCallback = b; };

    press (display->nodeCentre (2));
    EXPECT_EQ (display->selectedBand, 2);
    EXPECT_EQ (selectedByCallback, 2);

    struct Step
    {
        juce::Point<float> to;
        double freq, gain;
    };
    // Targets inside the plot expect the value under the pointer, the first about 262 Hz and 9.71
    // dB. Targets outside it expect the ends of the ranges.
    const Step steps[] {
        { { 300.0f, 100.0f }, frequencyAt (300.0f), dbAt (100.0f) },
        { { 500.0f, 350.0f }, frequencyAt (500.0f), dbAt (350.0f) },
        { { -50.0f, -50.0f }, 20.0, 18.0 },     // beyond the top left
        { { 2000.0f, 2000.0f }, 20000.0, -18.0 } // beyond the bottom right
    };
    for (const auto& s : steps)
    {
        drag (s.to);
        // The frequency tolerance is relative, because on a logarithmic axis the same error in
        // pixels means more hertz higher up.
        EXPECT_NEAR (plain (2, "freq"), s.freq, s.freq * 1e-4) << s.to.toString();
        EXPECT_NEAR (plain (2, "gain"), s.gain, 0.006) << s.to.toString(); // the gain steps by 0.01 dB
    }
    release (steps[3].to);

    for (const char* key : { "freq", "gain" })
    {
        EXPECT_EQ (counter.begins[index (2, key)], 1) << key;
        EXPECT_EQ (counter.ends[index (2, key)], 1) << key;
        EXPECT_GE (counter.changes[index (2, key)], 4) << key;
    }
    // A drag after the release moves nothing.
    drag ({ 300.0f, 100.0f });
    // The last step left 20 kHz; a drag still in force would have pulled the band down to about
    // 262 Hz.
    EXPECT_EQ (plain (2, "freq"), 20000.0f);
}

TEST_F (EqDisplayTest, CutAndNotchNodesMoveOnlyTheirFrequency)
{
    for (const int band : { 0, 7 })
    {
        set (band, "on", 1.0f);
        // A gain away from zero lets any write by the drag show: y = 50 stands for about 14.1 dB.
        // It also shows that the node stays on the 0 dB line whatever the gain.
        set (band, "gain", 5.0f);
        press (display->nodeCentre (band));
        drag ({ 400.0f, 50.0f });
        release ({ 400.0f, 50.0f });
        EXPECT_NEAR (plain (band, "freq"), frequencyAt (400.0f), 0.1) << band;
        EXPECT_EQ (plain (band, "gain"), 5.0f) << band;
        EXPECT_EQ (counter.begins[index (band, "gain")], 0) << band;
        EXPECT_NEAR (display->nodeCentre (band).y, top + height / 2.0f, 0.01f) << band;
        // Sends the band back towards its end of the axis, so its node is not left at x = 400 for
        // the next pass.
        set (band, "freq", band == 0 ? 30.0f : 20000.0f);
    }
}

TEST_F (EqDisplayTest, APressOnAnotherNodeEndsEveryHeldGesture)
{
    // A first pointer holds band 3 (a bell: frequency and gain); a second one
    // presses band 0 (a cut: frequency only) before the first lets go.
    set (0, "on", 1.0f);
    press (display->nodeCentre (3));
    press (display->nodeCentre (0));
    EXPECT_EQ (counter.ends[index (3, "freq")], 1);
    EXPECT_EQ (counter.ends[index (3, "gain")], 1);

    // The drag below ends at y = 30, about 15.9 dB, which would change band 3's gain plainly if
    // its gesture were still live.
    const float gainBefore = plain (3, "gain");
    drag ({ 200.0f, 30.0f });
    EXPECT_EQ (plain (3, "gain"), gainBefore);
    EXPECT_EQ (counter.changes[index (3, "gain")], 0);
    EXPECT_NEAR (plain (0, "freq"), frequencyAt (200.0f), 0.1);
    release ({ 200.0f, 30.0f });

    // Sweeps all bands for balance, so a gesture ended twice or left open shows up even on a band
    // the test did not press.
    for (int b = 0; b < EqDisplay::numBands; ++b)
        for (const char* key : { "freq", "gain" })
            EXPECT_EQ (counter.begins[index (b, key)], counter.ends[index (b, key)]) << b << key;
}

TEST_F (EqDisplayTest, APlotWithoutHeightOrWidthMovesNothingAlongThatAxis)
{
    // 12 px high: no height for the gain scale; 16 px wide: no width for frequency.
    display->setSize (800, 12);
    // The display insets its plot by 6 px above and below, which takes all of the 12 px here. The
    // width is unchanged, so the frequency must still follow the pointer.
    const float gainBefore = plain (2, "gain");
    press (display->nodeCentre (2));
    drag ({ 300.0f, 0.0f });
    release ({ 300.0f, 0.0f });
    EXPECT_EQ (plain (2, "gain"), gainBefore);
    EXPECT_TRUE (std::isfinite (plain (2, "freq")));
    EXPECT_NEAR (plain (2, "freq"), frequencyAt (300.0f), 0.1);

    display->setSize (16, 300);
    set (3, "gain", 9.0f); // every node sits on x = 8; this one alone above the 0 dB line
    const float freqBefore = plain (3, "freq");
    // The plot is now 288 px high, so 9 dB lies 72 px above the 0 dB line. That is well outside
    // the hit radius of the nodes stacked there, and the press can only reach band 3.
    press (display->nodeCentre (3));
    drag ({ 8.0f, 6.0f });
    release ({ 8.0f, 6.0f });
    EXPECT_EQ (plain (3, "freq"), freqBefore);
    EXPECT_NEAR (plain (3, "gain"), 18.0f, 0.006f);
}

TEST_F (EqDisplayTest, WheelStepsQAsOneGesture)
{
    struct Case
    {
        float startQ, deltaY, expectedQ;
    };
    // deltaY 0.25 multiplies Q by 1.15^2; the range stops it at 0.1 and 18.
    for (const auto c : { Case { 1.0f, 0.25f, 1.3225f }, Case { 2.0f, -0.25f, 2.0f / 1.3225f },
                          Case { 16.0f, 1.0f, 18.0f }, Case { 0.2f, -1.0f, 0.1f } })
    {
        set (4, "q", c.startQ);
        // Counts add up over the cases, so each one is compared with the count just before its
        // turn.
        const int before = counter.begins[index (4, "q")];
        wheel (display->nodeCentre (4), c.deltaY);
        EXPECT_NEAR (plain (4, "q"), c.expectedQ, c.expectedQ * 1e-4f) << c.startQ << " " << c.deltaY;
        EXPECT_EQ (counter.begins[index (4, "q")], before + 1);
        EXPECT_EQ (counter.ends[index (4, "q")], before + 1);
    }

    // Over empty plot space the wheel turns the selected band.
    set (1, "q", 1.0f);
    // Expecting band 1 to move also shows that turning the wheel over band 4's node did not select
    // band 4.
    wheel ({ 400.0f, 30.0f }, 0.25f);
    EXPECT_NEAR (plain (1, "q"), 1.3225f, 1e-4f);
}

TEST_F (EqDisplayTest, DoubleClickSwitchesABandAsOneGesture)
{
    const auto node = display->nodeCentre (5);
    // The band starts switched on, so the first double click turns it off. The second lands on the
    // same spot, which shows that a band that is off can still be hit.
    for (const float expected : { 0.0f, 1.0f })
    {
        display->mouseDoubleClick (mouseAt (*display, node, 2));
        EXPECT_EQ (plain (5, "on"), expected);
    }
    EXPECT_EQ (counter.begins[index (5, "on")], 2);
    EXPECT_EQ (counter.ends[index (5, "on")], 2);

    // Empty space: nothing at all.
    display->mouseDoubleClick (mouseAt (*display, { 400.0f, 30.0f }, 2));
    press ({ 400.0f, 30.0f });
    release ({ 400.0f, 30.0f });
    EXPECT_EQ (display->selectedBand, 1);
    // Summed over every parameter: the two come from switching band 5, so neither the double click
    // nor the press on empty space began one.
    int gestures = 0;
    for (const auto& entry : counter.begins)
        gestures += entry.second;
    EXPECT_EQ (gestures, 2);
}

TEST_F (EqDisplayTest, SummedCurveIsTheProductOfTheBandsResponses)
{
    // Fixes the sample rate that the expected responses below assume.
    processor->prepareToPlay (48000.0, 512);
    struct Setting
    {
        int band;
        bool on;
        int type, channel;
        float freq, gain, q;
    };
    const Setting settings[] {
        { 0, true, 3, 0, 40.0f, 0.0f, 0.71f },      // Low Cut, counted twice
        { 1, true, 1, 0, 120.0f, -4.0f, 0.71f },    // Low Shelf
        { 2, true, 0, 1, 1000.0f, 6.0f, 2.0f },     // Bell on Mid
        { 3, false, 0, 0, 400.0f, 12.0f, 1.0f },    // off: not in the sum
        { 4, true, 5, 0, 3000.0f, 0.0f, 4.0f },     // Notch
        { 5, true, 0, 2, 6000.0f, -9.0f, 0.5f },    // Bell on Side
        { 6, true, 2, 0, 10000.0f, 3.0f, 0.71f },   // High Shelf
        { 7, true, 4, 0, 16000.0f, 0.0f, 0.71f },   // High Cut, counted twice
    };
    for (const auto& s : settings)
    {
        set (s.band, "on", s.on ? 1.0f : 0.0f);
        set (s.band, "type", (float) s.type);
        set (s.band, "chan", (float) s.channel);
        set (s.band, "freq", s.freq);
        set (s.band, "gain", s.gain);
        set (s.band, "q", s.q);
    }

    // The product of the magnitudes, from the DSP's designs of the stored values.
    const auto expectedDb = [&] (double f, bool onlySelected) {
        double product = 1.0;
        for (const auto& s : settings)
        {
            // With only the selected band wanted and that band off, nothing is multiplied in; the
            // product stays 1 and the expected curve is a flat 0 dB line.
            if (! s.on || (onlySelected && s.band != display->selectedBand))
                continue;
            // Reads the stored values rather than the table, so rounding by the parameters is on
            // both sides of the comparison.
            const auto c = orvo::BiquadCoeffs::make ((orvo::EqType) s.type, 48000.0, plain (s.band, "freq"),
                                                     plain (s.band, "q"), plain (s.band, "gain"));
            const double m = sectionMagnitude (c, f, 48000.0);
            // A cut counts twice, so its magnitude is squared: 0.5 becomes 0.25, or about -6 dB
            // becomes -12 dB.
            product *= (s.type == 3 || s.type == 4) ? m * m : m;
        }
        return std::clamp (20.0 * std::log10 (product), -27.0, 27.0);
    };

    const auto summed = orvo::test::vertices (display->createSummedCurve());
    // One vertex every 1.5 px: 784 / 1.5 is 522 whole steps, hence 523 vertices.
    ASSERT_EQ ((int) summed.size(), (int) (width / 1.5f) + 1);
    for (size_t i = 0; i < summed.size(); ++i)
    {
        const auto p = summed[i];
        ASSERT_NEAR (p.x, left + 1.5f * (float) i, 1e-3f);
        EXPECT_NEAR (p.y, yOf (expectedDb (frequencyAt (p.x), false)), 0.02f) << frequencyAt (p.x);
    }
    // Below the doubled cut the curve is flat at -27 dB, a quarter beyond the bottom edge.
    EXPECT_NEAR (summed.front().y, top + height * 1.25f, 0.01f);

    // A doubled cut, a bell on one channel and a band that is off.
    for (const int band : { 0, 2, 3 })
    {
        display->selectedBand = band;
        const auto curve = orvo::test::vertices (display->createSelectedBandCurve());
        ASSERT_EQ ((int) curve.size(), (int) (width / 2.0f) + 1);
        for (const auto p : curve)
            EXPECT_NEAR (p.y, yOf (expectedDb (frequencyAt (p.x), true)), 0.02f) << band << " " << frequencyAt (p.x);
    }
}

// The curves are kept between paints; a change of a band shows on the next one.
TEST_F (EqDisplayTest, PaintedCurvesFollowTheBands)
{
    // Paints into an image of the display's own size, so pixels can be compared by the same
    // coordinates as the curve's vertices, without a window.
    auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, 800, 420, true);
        juce::Graphics g (image);
        display->paintEntireComponent (g, false);
        return image;
    };
    set (3, "on", 1.0f);
    set (3, "type", 0.0f);   // a bell
    set (3, "freq", 1000.0f);
    set (3, "gain", 0.0f);
    const auto flat = paint();

    // A point of the raised curve well clear of the band's node.
    set (3, "gain", 9.0f);
    // Starts at the origin, about 505 px from the target, so nearer vertices replace it until the
    // closest to 1600 Hz remains. That is some 53 px to the right of the node at 1000 Hz.
    juce::Point<float> onCurve;
    for (auto v : orvo::test::vertices (display->createSummedCurve()))
        if (std::abs (v.x - xOf (1600.0)) < std::abs (onCurve.x - xOf (1600.0)))
            onCurve = v;
    // Above the 3 dB line the vertex is at least 34 px clear of the 0 dB line, so the raised and
    // flat curves cannot share the sampled pixel.
    ASSERT_LT (onCurve.y, yOf (3.0));
    const int x = juce::roundToInt (onCurve.x), y = juce::roundToInt (onCurve.y);
    const auto raised = paint();
    EXPECT_NE (raised.getPixelAt (x, y), flat.getPixelAt (x, y));

    set (3, "gain", 0.0f);
    // Going back matters too: a kept curve that was not renewed would still colour this pixel.
    EXPECT_EQ (paint().getPixelAt (x, y), flat.getPixelAt (x, y));
}

TEST_F (EqDisplayTest, ClosingMidDragEndsTheHeldGestures)
{
    press (display->nodeCentre (2));
    drag ({ 300.0f, 100.0f });
    // No release precedes this, so the ends counted below can only come from destroying the
    // display.
    display.reset();
    EXPECT_EQ (counter.ends[index (2, "freq")], 1);
    EXPECT_EQ (counter.ends[index (2, "gain")], 1);
}
