/*
 * Draws knobs into small white images and judges the drawing by single pixels, mostly on the ring,
 * where the track, the value arc and the zero dot lie. The style builders supply a pure blue
 * accent, so an arc pixel can be told from grey track by its channels alone. One test leaves the
 * pixels aside and checks how a slider's range, properties and enabled state become a style. The
 * last one feeds sizes and numbers at or past the limits of what can be drawn.
 */
#include "framework/HardwareKnob.h"
#include "framework/QuarnHardware.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The framework's default rotary travel: from lower left, over the top, to lower right.
constexpr float startAngle = 1.2f * pi, endAngle = 2.8f * pi;
const juce::Colour background { 0xFFFFFFFF };
const juce::Colour blueAccent { 0xFF0000FF };

juce::Image paintKnob (float position, qv::ui::HardwareKnobStyle style, int size = 100)
{
    // The software image type keeps the pixels in plain memory on each platform. The false leaves
    // them uninitialised, so the clear must come before any drawing.
    juce::Image image (juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), background);
    juce::Graphics g (image);
    qv::ui::drawHardwareKnob (g, image.getBounds().toFloat(), position, startAngle, endAngle, style);
    return image;
}

// The pixel on the ring (radius 36 in a 100 px area) at a proportion of the travel.
juce::Colour ringPixel (const juce::Image& image, float proportion)
{
    // Angles run clockwise from the top, hence plus sine for x and minus cosine for y. The 0.5
    // turns a position into the index of the pixel centred there. Proportion 0.25 gives 1.6 pi, so
    // x = 50 - 34.2 - 0.5 and y = 50 - 11.1 - 0.5, which is pixel (15, 38).
    const float angle = startAngle + proportion * (endAngle - startAngle);
    return image.getPixelAt (juce::roundToInt (50.0f + 36.0f * std::sin (angle) - 0.5f),
                             juce::roundToInt (50.0f - 36.0f * std::cos (angle) - 0.5f));
}

// White and grey have equal channels and fail this, while a faded accent passes as long as its red
// stays more than 100 below its blue.
bool isBlue (juce::Colour c) { return c.getBlue() > c.getRed() + 100; }

qv::ui::HardwareKnobStyle unipolar()
{
    qv::ui::HardwareKnobStyle style;
    style.accent = blueAccent;
    return style;
}

// Leaves zeroPosition at the style's default, which the tests below rely on being the middle, 0.5.
qv::ui::HardwareKnobStyle bipolarAroundMiddle()
{
    auto style = unipolar();
    style.bipolar = true;
    return style;
}

TEST (HardwareKnob, UnipolarArcFillsFromTheStartToTheValue)
{
    const auto atMinimum = paintKnob (0.0f, unipolar());
    for (const float p : { 0.05f, 0.25f, 0.5f, 0.75f, 0.95f })
    {
        EXPECT_FALSE (isBlue (ringPixel (atMinimum, p))) << "minimum, at " << p;
        EXPECT_NE (ringPixel (atMinimum, p), background) << "the track is drawn at " << p;
    }

    const auto atMaximum = paintKnob (1.0f, unipolar());
    for (const float p : { 0.05f, 0.25f, 0.5f, 0.75f, 0.95f })
        EXPECT_TRUE (isBlue (ringPixel (atMaximum, p))) << "maximum, at " << p;

    // The arc covers 0 to 0.25 of the travel, so 0.1 lies on it and 0.4 on bare track.
    const auto atQuarter = paintKnob (0.25f, unipolar());
    EXPECT_TRUE (isBlue (ringPixel (atQuarter, 0.1f)));
    EXPECT_FALSE (isBlue (ringPixel (atQuarter, 0.4f)));

    // Positions outside the travel draw at its ends.
    EXPECT_EQ (paintKnob (-3.0f, unipolar()).getPixelAt (50, 14), atMinimum.getPixelAt (50, 14));
    // The top of the ring is the middle of the travel. It shows track at position 0 and accent at
    // 1, so this one pixel tells which end was drawn.
    EXPECT_EQ (paintKnob (7.0f, unipolar()).getPixelAt (50, 14), atMaximum.getPixelAt (50, 14));
}

TEST (HardwareKnob, BipolarArcRunsFromTheZeroDot)
{
    const juce::Colour zeroDot = qv::hw::col::legendDim;

    // At zero the arc has no length, so the samples on both sides of the dot must show no accent.
    const auto atZero = paintKnob (0.5f, bipolarAroundMiddle());
    for (const float p : { 0.1f, 0.3f, 0.45f, 0.55f, 0.7f, 0.9f })
        EXPECT_FALSE (isBlue (ringPixel (atZero, p))) << "no arc at zero, at " << p;
    const auto dot = atZero.getPixelAt (50, 14); // the top of the ring, the middle of the travel
    EXPECT_NEAR (dot.getRed(), zeroDot.getRed(), 4);
    EXPECT_NEAR (dot.getBlue(), zeroDot.getBlue(), 4);

    // The pointer sits at the top of the cap.
    EXPECT_LT (atZero.getPixelAt (50, 29).getRed(), 0x40);

    // The arc spans 0.5 to 0.625: 0.58 lies inside, 0.42 is on the wrong side of zero and 0.7 is
    // past the value. The case below mirrors this with 0.375 to 0.5.
    const auto above = paintKnob (0.625f, bipolarAroundMiddle());
    EXPECT_TRUE (isBlue (ringPixel (above, 0.58f)));
    EXPECT_FALSE (isBlue (ringPixel (above, 0.42f)));
    EXPECT_FALSE (isBlue (ringPixel (above, 0.7f)));
    EXPECT_EQ (above.getPixelAt (50, 14), dot) << "the dot lies over the arc";

    const auto below = paintKnob (0.375f, bipolarAroundMiddle());
    EXPECT_TRUE (isBlue (ringPixel (below, 0.42f)));
    EXPECT_FALSE (isBlue (ringPixel (below, 0.58f)));
    EXPECT_FALSE (isBlue (ringPixel (below, 0.3f)));

    // Without the bipolar flag there is no dot.
    EXPECT_NE (paintKnob (0.5f, unipolar()).getPixelAt (50, 14), dot);
}

TEST (HardwareKnob, DisabledKnobIsFainter)
{
    auto disabled = unipolar();
    disabled.enabled = false;
    const auto lit = ringPixel (paintKnob (1.0f, unipolar()), 0.5f);
    const auto faint = ringPixel (paintKnob (1.0f, disabled), 0.5f);
    EXPECT_TRUE (isBlue (faint));
    // Blending blue into a light ground raises red, so red measures the fading. With blue at 255,
    // red may reach 154 before isBlue fails.
    EXPECT_GT (faint.getRed(), lit.getRed() + 80);

    // The pointer is half transparent over a washed cap.
    EXPECT_GT (paintKnob (0.5f, disabled).getPixelAt (50, 29).getRed(), 0x70);
}

TEST (HardwareKnob, StyleFollowsTheSlidersRange)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);

    slider.setRange (-24.0, 24.0);
    auto style = qv::ui::hardwareKnobStyleFor (slider, blueAccent);
    EXPECT_TRUE (style.bipolar);
    EXPECT_FLOAT_EQ (style.zeroPosition, 0.5f);
    EXPECT_EQ (style.accent, blueAccent);
    EXPECT_FLOAT_EQ (style.sizeRatio, 0.74f);
    EXPECT_TRUE (style.enabled);

    // Skew 2: proportion = ((0 + 60) / 72)^2.
    slider.setRange (-60.0, 12.0);
    slider.setSkewFactor (2.0);
    style = qv::ui::hardwareKnobStyleFor (slider, blueAccent);
    EXPECT_TRUE (style.bipolar);
    EXPECT_NEAR (style.zeroPosition, (60.0f / 72.0f) * (60.0f / 72.0f), 1.0e-5f);

    // The slider is reused, so the skew has to go back to 1 before the next range. Here zero is
    // the minimum itself, with no travel below it, and the arc is unipolar.
    slider.setSkewFactor (1.0);
    slider.setRange (0.0, 100.0);
    style = qv::ui::hardwareKnobStyleFor (slider, blueAccent);
    EXPECT_FALSE (style.bipolar);

    // The property overrides the range: the arc starts from the middle, 0.5, although the slider's
    // value there is 50.
    slider.getProperties().set ("bipolar", true);
    style = qv::ui::hardwareKnobStyleFor (slider, blueAccent);
    EXPECT_TRUE (style.bipolar);
    EXPECT_FLOAT_EQ (style.zeroPosition, 0.5f);

    juce::Component parent;
    parent.addAndMakeVisible (slider);
    // The slider's own flag stays on. A component counts as enabled only if its parents are too,
    // and the style follows that.
    parent.setEnabled (false);
    EXPECT_FALSE (qv::ui::hardwareKnobStyleFor (slider, blueAccent).enabled);
    parent.removeChildComponent (&slider);
}

TEST (HardwareKnob, SmallDegenerateAndNonFiniteInputsDrawSafely)
{
    auto unchanged = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != background)
                    return false;
        return true;
    };

    // A 10 px area gives a knob of 7.4 px and an 11 px area one of 8.14 px, on either side of the
    // 8 px limit.
    EXPECT_TRUE (unchanged (paintKnob (0.5f, unipolar(), 10))) << "below 8 / 0.74 px nothing is drawn";
    EXPECT_FALSE (unchanged (paintKnob (0.5f, unipolar(), 11)));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto nanZero = bipolarAroundMiddle();
    nanZero.zeroPosition = nan;
    // Neither the position nor the zero point is a number, yet the knob must still appear.
    EXPECT_FALSE (unchanged (paintKnob (nan, nanZero)));

    // The calls below carry no expectation; the test only requires that they return. They cover an
    // empty area, one under the size limit, a NaN coordinate and a NaN start angle.
    juce::Image image (juce::Image::ARGB, 4, 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (const auto& area : { juce::Rectangle<float>(), juce::Rectangle<float> (1.0f, 1.0f),
                              juce::Rectangle<float> (nan, 0.0f, 50.0f, 50.0f) })
        qv::ui::drawHardwareKnob (g, area, 0.5f, startAngle, endAngle, bipolarAroundMiddle());
    qv::ui::drawHardwareKnob (g, { 0.0f, 0.0f, 50.0f, 50.0f }, 0.5f, nan, endAngle, unipolar());
}
} // namespace
