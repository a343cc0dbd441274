#include "ui/displays/GainReductionHistory.h"

#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using orvo::GainReductionHistory;

namespace
{
// The red of the gain-reduction area shows as a clearly lower green channel
// than the grey pocket and the orange output area leave.
bool reddish (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 170; }

juce::Image paintAt (GainReductionHistory& history, int w, int h)
{
    juce::Image image;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (history, w, h, &image), 0);
    return image;
}
} // namespace

TEST (GainReductionHistory, StartsSilentWithTheDefaultCeiling)
{
    GainReductionHistory history;
    EXPECT_EQ (history.getCeilingDb(), -1.0f);
    EXPECT_EQ (history.getWriteIndex(), 0);
    for (int i = 0; i < GainReductionHistory::length; ++i)
    {
        ASSERT_EQ (history.getOutputDb()[(size_t) i], -100.0f);
        ASSERT_EQ (history.getGainReductionDb()[(size_t) i], 0.0f);
    }
}

TEST (GainReductionHistory, PushStoresOneTickInBothRings)
{
    GainReductionHistory history;
    struct Tick
    {
        float peak, reduction, ceiling;
        float expectedOutDb;
    };
    const Tick ticks[] {
        { 1.0f, 3.0f, -1.0f, 0.0f },
        { 0.5f, 0.0f, -0.3f, -6.0206f },
        { 2.0f, 12.5f, -6.0f, 6.0206f },      // above full scale is kept; drawing stops it at 0 dB
        { 0.0f, 0.0f, -1.0f, -100.0f },       // silence
        { 1e-6f, 1.0f, -1.0f, -100.0f },      // -120 dB is below the floor
        { std::nanf (""), 2.0f, -1.0f, -100.0f } // no level to show
    };
    for (int i = 0; i < (int) std::size (ticks); ++i)
    {
        const auto& t = ticks[i];
        history.push (t.peak, t.reduction, t.ceiling);
        EXPECT_NEAR (history.getOutputDb()[(size_t) i], t.expectedOutDb, 1e-3f) << i;
        EXPECT_EQ (history.getGainReductionDb()[(size_t) i], t.reduction) << i;
        EXPECT_EQ (history.getCeilingDb(), t.ceiling) << i;
        EXPECT_EQ (history.getWriteIndex(), i + 1);
    }

    // After 300 ticks the ring wraps: tick 301 overwrites slot 0.
    for (int i = (int) std::size (ticks); i < GainReductionHistory::length; ++i)
        history.push (0.1f, 0.0f, -1.0f);
    EXPECT_EQ (history.getWriteIndex(), 0);
    history.push (0.25f, 7.0f, -1.0f);
    EXPECT_EQ (history.getWriteIndex(), 1);
    EXPECT_NEAR (history.getOutputDb()[0], -12.0412f, 1e-3f);
    EXPECT_EQ (history.getGainReductionDb()[0], 7.0f);
}

TEST (GainReductionHistory, NewestTickIsDrawnAtTheRightEdgeHangingFromTheTop)
{
    // 400 x 216: plot x 10..360 (labels right of it), y 8..208.
    GainReductionHistory history;
    for (int i = 0; i < GainReductionHistory::length - 1; ++i)
        history.push (0.0f, 0.0f, -1.0f);
    history.push (0.0f, 24.0f, -1.0f); // full reduction on the newest tick only
    auto image = paintAt (history, 400, 216);
    EXPECT_TRUE (reddish (image.getPixelAt (359, 30)));
    EXPECT_FALSE (reddish (image.getPixelAt (350, 30)));

    // 12 dB on every tick fills exactly the upper half.
    for (int i = 0; i < GainReductionHistory::length; ++i)
        history.push (0.0f, 12.0f, -1.0f);
    image = paintAt (history, 400, 216);
    EXPECT_TRUE (reddish (image.getPixelAt (200, 60)));
    EXPECT_TRUE (reddish (image.getPixelAt (200, 104)));
    EXPECT_FALSE (reddish (image.getPixelAt (200, 112)));
}

TEST (GainReductionHistory, CeilingLineSitsOnTheLevelScale)
{
    // Plot height 200: -6 dB lies an eighth below the top, at y = 8 + 25.
    GainReductionHistory history;
    history.push (0.0f, 0.0f, -6.0f);
    const auto image = paintAt (history, 400, 216);
    EXPECT_EQ (image.getPixelAt (300, 33), juce::Colour (0xFFFFB347));
    EXPECT_NE (image.getPixelAt (300, 30), juce::Colour (0xFFFFB347));
}

TEST (GainReductionHistory, EachColumnShowsTheRingSlotOfItsAge)
{
    // 400 x 216: plot x 10..360, so entry j (oldest first) lies at
    // x = 10 + j * 350 / 299. Ticks 37 to 336 are on screen (the ring has
    // wrapped), entry j showing tick 37 + j; entries 100 to 199 reduce by
    // 24 dB, the full depth. One pixel above the plot's bottom the area spans
    // x(100) = 127.06 to x(199) = 242.94: columns 127 to 242 are red, 126 and
    // 243 not. A slot one off either way moves it by 1.17 px.
    GainReductionHistory history;
    for (int tick = 0; tick < 337; ++tick)
    {
        const int entry = tick - 37;
        history.push (0.0f, entry >= 100 && entry <= 199 ? 24.0f : 0.0f, -1.0f);
    }
    ASSERT_EQ (history.getWriteIndex(), 37);
    const auto image = paintAt (history, 400, 216);
    const int row = 206;
    for (int x : { 128, 185, 241 })
        EXPECT_TRUE (reddish (image.getPixelAt (x, row))) << "x " << x;
    EXPECT_TRUE (reddish (image.getPixelAt (242, row))) << "the newest reduced tick";
    EXPECT_FALSE (reddish (image.getPixelAt (243, row))) << "the tick after it";
    EXPECT_FALSE (reddish (image.getPixelAt (126, row))) << "the tick before the oldest reduced one";
}
