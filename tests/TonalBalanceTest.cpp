/*
 * Checks the tonal balance view from its arithmetic up to the finished panel. The static functions
 * come first: ten zone energies and a target curve become deviations in dB, and a deviation
 * becomes a verdict. Then the display is painted from energies written straight into its fields,
 * which needs neither audio nor a panel. Last, audio runs through the engine and the panel's
 * refreshes analyse its output, smooth it and pass it to the display. The order of playing and
 * refreshing matters there, as only some refreshes analyse.
 */
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "ui/BalancePanel.h"
#include "ui/displays/TonalBalanceDisplay.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using orvo::TonalBalanceDisplay;

namespace
{
using Zones = std::array<float, 10>;

// Linear powers whose levels in dB are the given values.
std::array<double, 10> powersOf (const Zones& levelsDb)
{
    // Divided by 10 and not 20, because the zones hold power: 20 dB becomes 100, and 0 dB becomes
    // 1.
    std::array<double, 10> p {};
    for (size_t z = 0; z < 10; ++z)
        p[z] = std::pow (10.0, levelsDb[z] / 10.0);
    return p;
}

// `deviations` works on plain arrays, as the display stores them, and std::array does not convert
// to one; hence the copies.
Zones deviationsOf (const std::array<double, 10>& energy, const Zones& target)
{
    double e[10];
    float t[10];
    std::copy (energy.begin(), energy.end(), e);
    std::copy (target.begin(), target.end(), t);
    return TonalBalanceDisplay::deviations (e, t);
}

// Counts the pixels whose red, green and blue each lie within the tolerance; alpha plays no part.
// The channels are promoted to int before the subtraction, so a negative difference does not wrap.
int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += std::abs (c.getRed() - colour.getRed()) <= tolerance && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                         && std::abs (c.getBlue() - colour.getBlue()) <= tolerance ? 1 : 0;
        }
    return n;
}

// A sine in both channels, continuing its phase from one call to the next.
struct Sine
{
    // The phase is kept between calls, so a change of amplitude from one call to the next causes
    // no jump in phase, which would spread energy into other zones.
    double rate, frequency, amplitude, phase = 0.0;

    void play (EngineUnderTest& engine, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = (float) (amplitude * std::sin (phase));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
            phase += 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        }
        engine.processInBlocks (buffer, 512);
    }
};

// Power of a sine of amplitude a in the positive half of an unscaled
// 8192-point transform under a Hann window: N x (a^2 / 2) x (3 N / 8) / 2.
double sinePower (double amplitude)
{
    // An amplitude of 0.5 gives 3 x 0.25 x 8192^2 / 32 = 1572864; half the amplitude gives a
    // quarter of that, 393216.
    constexpr double n = 8192.0;
    return 3.0 * amplitude * amplitude * n * n / 32.0;
}

// The panel analyses on every third refresh, so three of them run exactly one analysis, provided
// that the number of refreshes before was a multiple of three.
void refreshThrice (orvo::BalancePanel& panel)
{
    for (int i = 0; i < 3; ++i)
        panel.refresh();
}
} // namespace

TEST (TonalBalanceDeviations, ShapeAgainstTheTargetAlignedOnTheMiddleZones)
{
    struct Case
    {
        const char* what;
        Zones levelsDb, target, expected;
    };
    // The expected values follow from level minus target, less the mean of that difference over
    // zones 3 to 6. In the last case the differences are 4, 2, 2, 1, 2, 0, 1, -2, -3, -2; the
    // middle four average 1, which leaves 3, 1, 1, 0, 1, -1, 0, -3, -4, -3.
    const Case cases[] {
        { "flat master, flat target", {}, {}, {} },
        { "level does not count: 20 dB everywhere against a curve",
          { 20, 20, 20, 20, 20, 20, 20, 20, 20, 20 }, { 4, 2, 1, 0, 0, 0, 0, -1, -2, -4 },
          { -4, -2, -1, 0, 0, 0, 0, 1, 2, 4 } },
        { "middle zones 2, 4, 0, -2 set the 0 dB line at their mean 1",
          { 0, 1, 1, 2, 4, 0, -2, 1, 5, 11 }, {}, { -1, 0, 0, 1, 3, -1, -3, 0, 4, 10 } },
        { "curve and master both tilted: the difference is what counts",
          { 10, 8, 6, 4, 2, 0, -2, -4, -6, -8 }, { 6, 6, 4, 3, 0, 0, -3, -2, -3, -6 },
          { 3, 1, 1, 0, 1, -1, 0, -3, -4, -3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto dev = deviationsOf (powersOf (c.levelsDb), c.target);
        for (size_t z = 0; z < 10; ++z)
            EXPECT_NEAR (dev[z], c.expected[z], 1e-4) << "zone " << z;
    }

    // A zone without energy sits at -200 dB.
    auto energy = powersOf ({});
    // Zone 0 lies outside the middle zones, so its floor of -200 dB does not drag the 0 dB line
    // down, and zone 1 stays at 0.
    energy[0] = 0.0;
    const auto dev = deviationsOf (energy, {});
    EXPECT_NEAR (dev[0], -200.0f, 1e-3);
    EXPECT_NEAR (dev[1], 0.0f, 1e-4);
}

TEST (TonalBalanceDeviations, TargetCurveFollowsTheTargetIndex)
{
    EngineUnderTest engine;
    TonalBalanceDisplay display (*engine);
    const auto& profiles = orvo::getTechnoProfiles();
    for (int i = 0; i < 10; ++i)
        engine->capturedCurve[i] = 0.5f * (float) i;

    display.targetIndex = 3;
    // Comparing addresses shows that the profile's own curve is returned by reference and not a
    // copy of it.
    EXPECT_EQ (&display.targetCurve(), &profiles[3].curve);
    // Index 10 is one past the last profile and means the captured reference, which counts only
    // once `referenceCaptured` is set.
    display.targetIndex = 10;
    EXPECT_EQ (&display.targetCurve(), &profiles[0].curve) << "no captured reference: the first profile";
    engine->referenceCaptured = true;
    const auto isCaptured = [&] (const TonalBalanceDisplay::Curve& curve) {
        return std::equal (std::begin (curve), std::end (curve), std::begin (engine->capturedCurve));
    };
    EXPECT_TRUE (isCaptured (display.targetCurve()));
    display.targetIndex = 11;
    EXPECT_TRUE (isCaptured (display.targetCurve())) << "past the profile count is the captured reference";
}

TEST (TonalBalanceVerdict, InRangeUpToThreeDecibelsEitherWay)
{
    struct Case
    {
        float deviation;
        const char* text;
        bool inRange;
    };
    // The limit applies to the deviation itself, before it is rounded for the text: -3.01 is
    // printed as 3.0 and is still out of range, while 3.0 exactly is in. In range the sign is
    // printed, except for zero; outside, "too much" or "too little" takes its place.
    const Case cases[] {
        { 0.0f, "in range (0.0 dB)", true },
        { 1.24f, "in range (+1.2 dB)", true },
        { -2.5f, "in range (-2.5 dB)", true },
        { 3.0f, "in range (+3.0 dB)", true },
        { -3.0f, "in range (-3.0 dB)", true },
        { 3.06f, "3.1 dB too much", false },
        // 3.05 as a float lies just below 3.05: out of range, printed as 3.0
        { 3.05f, "3.0 dB too much", false },
        { -3.01f, "3.0 dB too little", false },
        { 7.5f, "7.5 dB too much", false },
        { -4.26f, "4.3 dB too little", false },
        { -200.0f, "200.0 dB too little", false },
    };
    for (const auto& c : cases)
    {
        const auto v = TonalBalanceDisplay::verdict (c.deviation);
        EXPECT_EQ (v.text, juce::String (c.text)) << c.deviation;
        EXPECT_EQ (v.inRange, c.inRange) << c.deviation;
    }
}

TEST (TonalBalanceDisplayPaint, OnlyFiniteShapesAtEverySize)
{
    EngineUnderTest engine;
    TonalBalanceDisplay display (*engine);
    display.targetName = "Peak-Time / Berlin";

    // The third set puts zones of 1e30 next to empty ones, so the shapes reach far beyond the plot
    // in both directions; a logarithm of zero or an overflow would show up as a non-finite
    // coordinate.
    const std::array<double, 10> measurements[] {
        powersOf ({ 3, 8, 6, 1, 0, 0, -1, -5, -9, -20 }),
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },                   // active but silent: every zone at -200 dB
        { 1e30, 1e-30, 0, 1, 1, 1, 1, 1e30, 0, 1 },
    };
    // The waiting state is painted with the same energies, since the display has to cope with
    // whatever its fields hold before the first measurement.
    for (bool active : { false, true })
        for (const auto& m : measurements)
        {
            std::copy (m.begin(), m.end(), display.octaveEnergy);
            display.active = active;
            for (const auto size : orvo::test::displaySizes)
                EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0)
                    << size.x << "x" << size.y << (active ? " active" : " waiting");
        }
}

TEST (TonalBalanceDisplayPaint, DotsSitAtTheirDeviationsInTheirColours)
{
    // Against a flat captured curve except zone 1 (-3 dB) and zone 2 (+3.05 dB),
    // a master at 0 dB in every zone but an empty zone 0 deviates by -200, +3
    // and -3.05 dB there. At 800 x 400 the plot is (10, 8, 520.4, 384):
    // x = 10 + 520.4 ln (f / 20) / ln 1000, y = 392 - (d + 15) / 30 x 384.
    EngineUnderTest engine;
    // Without this flag, target index 10 would fall back to the first profile and the dots would
    // sit elsewhere. Zones 1 and 2 are changed because they lie outside the middle zones, which
    // leaves the 0 dB line in place.
    engine->referenceCaptured = true;
    engine->capturedCurve[1] = -3.0f;
    engine->capturedCurve[2] = 3.05f;
    TonalBalanceDisplay display (*engine);
    display.targetIndex = 10;
    // A power of 1 is 0 dB, so each deviation is simply the target's value with its sign turned.
    std::fill (std::begin (display.octaveEnergy), std::end (display.octaveEnergy), 1.0);
    display.octaveEnergy[0] = 0.0;

    juce::Image waiting, measured;
    ASSERT_EQ (orvo::test::paintCountingNonFinite (display, 800, 400, &waiting), 0);
    display.active = true;
    ASSERT_EQ (orvo::test::paintCountingNonFinite (display, 800, 400, &measured), 0);

    EXPECT_EQ (pixelsNear (waiting, orvo::theme::hot, 6), 0) << "no dots, no verdicts before a measurement";
    struct Dot
    {
        int x, y;
        juce::Colour colour;
    };
    // Worked for 63 Hz at +3 dB: x = 10 + 520.4 x 0.166 = 96 and y = 392 - 18 / 30 x 384 = 162.
    // The empty zone is held at -15 dB, y = 392, so the pixel just above that edge is read.
    for (const auto& dot : { Dot { 44, 391, orvo::theme::hot },    // 31.5 Hz, limited to the bottom edge
                             Dot { 96, 162, orvo::theme::good },   // 63 Hz at exactly +3 dB
                             Dot { 148, 239, orvo::theme::hot } }) // 125 Hz at -3.05 dB
    {
        const auto c = measured.getPixelAt (dot.x, dot.y);
        // The three channel differences are summed and may reach 12 together, which leaves room
        // for smoothing at the edges but not for another colour of the theme.
        EXPECT_LE (std::abs (c.getRed() - dot.colour.getRed()) + std::abs (c.getGreen() - dot.colour.getGreen())
                       + std::abs (c.getBlue() - dot.colour.getBlue()), 12)
            << dot.x << "," << dot.y << " is " << c.toDisplayString (false);
    }
}

TEST (BalancePanel, FillsThePanelBelowItsHeaderWithoutAStrip)
{
    EngineUnderTest engine;
    orvo::BalancePanel panel (*engine);
    panel.setSize (860, 688);
    EXPECT_FALSE (panel.showStrip);
    EXPECT_EQ (panel.channelBox, nullptr);
    // The header takes the top 32 rows, and the display gets the whole remainder: 688 - 32 = 656.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 656));
    EXPECT_TRUE (panel.description.startsWith ("Tonal balance: where your finished master sits"));
}

TEST (BalancePanel, AnalysesTheNewestOutputEveryThirdRefresh)
{
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);
    orvo::BalancePanel panel (*engine);

    // Half a second at 100 Hz, then a 1 kHz tone longer than one analysis.
    Sine low { 48000.0, 100.0, 0.5 }, high { 48000.0, 1000.0, 0.5 };
    // The order matters: 0.3 s at 48 kHz is about 14400 samples, more than the 8192 of one
    // analysis, so the later tone fills the whole window and pushes the first one out.
    low.play (engine, 0.5);
    high.play (engine, 0.3);

    // Two refreshes, although audio is already waiting, show that it is the count of refreshes and
    // not the audio that starts an analysis.
    panel.refresh();
    panel.refresh();
    EXPECT_FALSE (panel.display.active) << "the first two refreshes do nothing";
    EXPECT_EQ (panel.display.octaveEnergy[5], 0.0);
    panel.refresh();
    ASSERT_TRUE (panel.display.active);

    // The first analysis is taken as it is; zone 5 (707 Hz to 1.4 kHz) holds the tone.
    const auto& energy = panel.display.octaveEnergy;
    // The tone's power is spread over a few neighbouring bins by the window, but all of them fall
    // into zone 5, so the sum matches the formula to within 1 %.
    EXPECT_NEAR (energy[5], sinePower (0.5), 0.01 * sinePower (0.5));
    EXPECT_LT (energy[2], 1e-6 * energy[5]) << "the 100 Hz tone is older than the newest 8192 samples";

    // Later analyses move 4 % of the way: to a quarter of the power...
    high.amplitude = 0.25;
    high.play (engine, 0.3);
    refreshThrice (panel);
    // In numbers: 1572864 + 0.04 x (393216 - 1572864) = about 1525678, a drop of 3 %. The
    // tolerance of 1 % therefore tells one smoothing step from none at all.
    const double expected = sinePower (0.5) + 0.04 * (sinePower (0.25) - sinePower (0.5));
    EXPECT_NEAR (energy[5], expected, 0.01 * expected);

    // ...and silence keeps the last measurement.
    double before[10];
    // `energy` refers to the display's live array, so the values have to be copied to have
    // something to compare with afterwards.
    std::copy (std::begin (energy), std::end (energy), before);
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    engine.processInBlocks (silence, 512);
    // Makes sure that the meter has fallen before the refreshes, since the panel is expected to
    // skip its analysis on quiet output. The comparison below is exact: a single smoothing step
    // towards silence would already take 4 % off.
    ASSERT_LT (engine->outputMeter.momentary.load(), -55.0f);
    refreshThrice (panel);
    for (int z = 0; z < 10; ++z)
        EXPECT_EQ (energy[z], before[z]) << "zone " << z;
    // Counts each refresh, also those that analysed nothing: three rounds of three.
    EXPECT_EQ (panel.display.refreshCount, 9);
}

TEST (BalancePanel, Snapshot)
{
    // Six seconds of a techno loop through the flat Equalizer against the first profile.
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);
    orvo::BalancePanel panel (*engine);
    panel.setSize (860, 688);
    panel.display.targetName = "Peak-Time / Berlin";
    // Six seconds give 181 ticks of 33 ms, hence room for 60 analyses, enough for the smoothing to
    // settle on the loop's balance.
    playThrough (*engine, technoLoop (48000.0, 48000 * 6), [&] { panel.refresh(); });
    ASSERT_TRUE (panel.display.active);

    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    // Only the writing of the file is checked; the picture is meant for the eye and is not
    // compared with anything.
    EXPECT_TRUE (orvo::test::writeSnapshot (picture, "BalancePanel").existsAsFile());
}
