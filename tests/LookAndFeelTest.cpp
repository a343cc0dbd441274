/*
 * Tests the theme's look-and-feel by asking it for colours, fonts and label bounds, and by calling
 * its draw methods directly on small in-memory images, with no window open. The drawing tests set
 * state on a control, paint it onto a white image and judge single pixels by rough colour rather
 * than exact value. Within a test the control keeps its toggle state, properties and colours from
 * one step to the next, so the order of the steps matters. Sample points follow from the sizes
 * painted, so a change in layout can move a shape away from its pixel.
 */
#include "ui/theme/LookAndFeel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvo;

// White is the one background that passes neither colour check: its sum of 765 is far above the
// keycap limit and its blue of 255 is too high for orange. A spot left unpainted therefore fails
// instead of passing by chance. The image is created uncleared because the fill covers it all.
juce::Image blank (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}

int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }
// The green range keeps out pure red (green 0) and yellow or white (green 255), while the blue
// limit keeps out pale tints.
bool isOrange (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 60 && c.getGreen() < 190 && c.getBlue() < 90; }
// Compares the sum of the channels with 144, an average of 48 per channel, so hue and alpha play
// no part.
bool isDarkKeycap (juce::Colour c) { return brightness (c) < 3 * 0x30; }

struct LookAndFeelTest : ::testing::Test
{
    theme::LookAndFeel lookAndFeel;
};

TEST_F (LookAndFeelTest, ColourTable)
{
    // Colours are compared as full ARGB, so alpha counts too: the popup highlight must keep its
    // alpha of 0xD9, not just its orange.
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, theme::bg },
        { juce::Slider::textBoxTextColourId, theme::text },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::rotarySliderFillColourId, theme::accent },
        { juce::Slider::rotarySliderOutlineColourId, theme::outline },
        { juce::Label::textColourId, theme::text },
        { juce::ComboBox::backgroundColourId, theme::chromeMid },
        { juce::ComboBox::outlineColourId, juce::Colours::black },
        { juce::ComboBox::textColourId, juce::Colours::white },
        { juce::ComboBox::arrowColourId, theme::textInk },
        { juce::PopupMenu::backgroundColourId, theme::panelHi },
        { juce::PopupMenu::textColourId, theme::text },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xD9FF7A1A) },
        { juce::PopupMenu::highlightedTextColourId, theme::textInk },
        { juce::TextButton::buttonColourId, theme::chromeMid },
        { juce::TextButton::buttonOnColourId, theme::accent },
        { juce::TextButton::textColourOffId, juce::Colours::white },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::ToggleButton::textColourId, theme::text },
        { juce::ToggleButton::tickColourId, theme::accent },
        { juce::TextEditor::backgroundColourId, theme::panelHi },
        { juce::TextEditor::outlineColourId, theme::outline },
        { juce::ProgressBar::foregroundColourId, theme::accent },
        { juce::ProgressBar::backgroundColourId, theme::panelHi },
    };

    for (const auto& [id, colour] : table)
    {
        // Checked first because findColour returns black for an id that was never set, which would
        // match the black combo box outline.
        EXPECT_TRUE (lookAndFeel.isColourSpecified (id)) << std::hex << id;
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), colour.getARGB()) << std::hex << id;
    }
}

TEST_F (LookAndFeelTest, Fonts)
{
    juce::TextButton button;
    // Font height does not grow in proportion to the button: 20 px gives 11, but 40 px gives 14
    // rather than 22.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 20).getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, 40).getHeight(), 14.0f);
    EXPECT_TRUE (lookAndFeel.getTextButtonFont (button, 20).isBold());

    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), theme::font (14.0f, false));

    // A bold label is drawn plain at its own height; a combo box's label gets
    // the bold 13 px font, which the label drawing then sets plain.
    juce::Label label;
    label.setFont (theme::font (15.0f, true));
    EXPECT_EQ (lookAndFeel.getLabelFont (label), theme::font (15.0f, false));

    juce::ComboBox box;
    box.setSize (120, 24);
    juce::Label boxLabel;
    lookAndFeel.positionComboBoxText (box, boxLabel);
    // In a 120 by 24 box this leaves 6 px on the left, 1 px above and below, and 24 px on the
    // right, a strip as wide as the box is high.
    EXPECT_EQ (boxLabel.getBounds(), juce::Rectangle<int> (6, 1, 90, 22));
    EXPECT_EQ (boxLabel.getFont(), theme::font (13.0f, true));
    EXPECT_EQ (lookAndFeel.getLabelFont (boxLabel), theme::font (13.0f, false));
}

struct ButtonProbe
{
    // A juce::Image is a reference-counted handle, so the probe can be returned by value and still
    // refer to the painted pixels.
    juce::Image image;
    juce::Colour middle() const { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
};

TEST_F (LookAndFeelTest, ButtonsAreKeycapsUntilLit)
{
    juce::TextButton button;
    button.setSize (80, 30);
    button.setLookAndFeel (&lookAndFeel);

    auto paint = [&] (bool highlighted, bool down)
    {
        ButtonProbe probe { blank (80, 30) };
        juce::Graphics g (probe.image);
        // The red passed in would fail both checks: its sum of 255 is above the keycap limit and
        // its green of 0 is below the orange range. The colour must therefore come from the
        // button's state.
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return probe;
    };

    EXPECT_TRUE (isDarkKeycap (paint (false, false).middle())) << "unlit: a keycap";

    button.getProperties().set ("accent", true);
    const auto accented = paint (false, false).middle();
    EXPECT_TRUE (isOrange (accented)) << "accent property lights it in the theme's accent";

    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    EXPECT_TRUE (isOrange (paint (false, false).middle())) << "untoggled accent ignores its on colour";

    button.setToggleState (true, juce::dontSendNotification);
    const auto onColour = paint (false, false).middle();
    EXPECT_GT (onColour.getBlue(), onColour.getRed() + 100) << "toggled: its own on colour";

    // Without its own on colour the button, still toggled, falls back to the look-and-feel's
    // accent, the baseline for the comparisons below.
    button.removeColour (juce::TextButton::buttonOnColourId);
    const auto normal = paint (false, false).middle();
    EXPECT_GT (brightness (paint (true, false).middle()), brightness (normal));
    // Pressed wins over highlighted: with both set the key is darker than normal, though highlight
    // alone makes it brighter.
    EXPECT_LT (brightness (paint (true, true).middle()), brightness (normal));

    button.setEnabled (false);
    const auto disabled = paint (false, false).middle();
    EXPECT_LT (disabled.getSaturation(), normal.getSaturation() * 0.5f);
    EXPECT_LT (disabled.getBrightness(), normal.getBrightness());

    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, TogglesAndPowerSwitches)
{
    juce::ToggleButton toggle ("Mono");
    toggle.setSize (70, 26);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::blue);

    auto paint = [&] (int w, int h)
    {
        // drawToggleButton takes no size, so the control itself must match the image.
        toggle.setSize (w, h);
        auto image = blank (w, h);
        juce::Graphics g (image);
        lookAndFeel.drawToggleButton (g, toggle, false, false);
        return image;
    };

    // Sample left of the centred text.
    EXPECT_TRUE (isDarkKeycap (paint (70, 26).getPixelAt (5, 13))) << "off: a seated keycap";
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto pill = paint (70, 26).getPixelAt (5, 13);
    EXPECT_GT (pill.getBlue(), pill.getRed() + 100) << "on: a pill in the tick colour";

    // Without text: a power switch whose well takes the tick colour when on.
    toggle.setButtonText ({});
    const auto onWell = paint (40, 40).getPixelAt (23, 23);
    EXPECT_GT (onWell.getBlue(), onWell.getRed() + 20);
    toggle.setToggleState (false, juce::dontSendNotification);
    const auto offWell = paint (40, 40).getPixelAt (23, 23);
    // On needs blue more than 20 above red, off needs the two less than 20 apart, so no pixel can
    // satisfy both.
    EXPECT_LT (std::abs (offWell.getBlue() - offWell.getRed()), 20);
    EXPECT_LT (brightness (offWell), brightness (onWell));
}

TEST_F (LookAndFeelTest, ProgressBarFillsOnlyForProgressUpToOne)
{
    double progressValue = 0.0;
    juce::ProgressBar bar (progressValue);
    bar.setLookAndFeel (&lookAndFeel);

    auto paint = [&] (double progress)
    {
        auto image = blank (200, 12);
        juce::Graphics g (image);
        lookAndFeel.drawProgressBar (g, bar, 200, 12, progress, {});
        return image;
    };

    // Half of 200 px ends at x = 100, so the samples at 95 and 105 sit 5 px either side of the
    // edge.
    const auto half = paint (0.5);
    EXPECT_TRUE (isOrange (half.getPixelAt (50, 6)));
    EXPECT_TRUE (isOrange (half.getPixelAt (95, 6)));
    EXPECT_FALSE (isOrange (half.getPixelAt (105, 6)));
    EXPECT_LT (brightness (half.getPixelAt (150, 6)), 3 * 0x80) << "dark track";

    // Zero, negative and above-one values leave the bar unfilled, while exactly 1.0 still fills
    // it.
    for (const double none : { 0.0, -1.0, 1.5 })
        EXPECT_FALSE (isOrange (paint (none).getPixelAt (50, 6))) << none;
    EXPECT_TRUE (isOrange (paint (1.0).getPixelAt (190, 6)));
    bar.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ComboBoxAndKnob)
{
    juce::ComboBox box;
    auto image = blank (120, 24);
    {
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box);
    }
    EXPECT_TRUE (isDarkKeycap (image.getPixelAt (30, 12)));
    // Well (x 101.5..117.5, y 4.5..19.5); triangle around its centre.
    EXPECT_TRUE (isOrange (image.getPixelAt (109, 11)));

    // The knob takes its arc colour from the slider's fill colour.
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    // The default rotary range runs clockwise through the top, so at position 1.0 the value arc
    // covers the pixel sampled there.
    const auto params = slider.getRotaryParameters();
    auto knob = [&]
    {
        auto picture = blank (104, 104);
        juce::Graphics g (picture);
        lookAndFeel.drawRotarySlider (g, 0, 0, 104, 104, 1.0f, params.startAngleRadians, params.endAngleRadians, slider);
        return picture.getPixelAt (51, 15); // top of the ring, radius 36 around (52, 52)
    };
    EXPECT_TRUE (isOrange (knob()));
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
    EXPECT_GT (knob().getBlue(), knob().getRed() + 100);
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, EmptyAndTinyControlsDrawSafely)
{
    juce::TextButton button ("Go");
    juce::ToggleButton textToggle ("On"), power;
    juce::ComboBox box;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    double progressValue = 0.5;
    juce::ProgressBar bar (progressValue);
    button.getProperties().set ("accent", true);

    // Mostly checks that drawing completes at degenerate sizes. The image stays 8 by 8 because the
    // controls, not the canvas, are what shrink.
    for (const int size : { 0, 1, 2, 7 })
    {
        auto image = blank (8, 8);
        juce::Graphics g (image);
        for (juce::Component* c : { (juce::Component*) &button, (juce::Component*) &textToggle,
                                    (juce::Component*) &power, (juce::Component*) &box })
            c->setSize (size, size);
        lookAndFeel.drawButtonBackground (g, button, {}, true, false);
        // One flip per pass alternates the pairing: the highlighted draw is untoggled at sizes 0
        // and 2 and toggled at 1 and 7, the pressed draw the reverse.
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        lookAndFeel.drawButtonBackground (g, button, {}, false, true);
        lookAndFeel.drawToggleButton (g, textToggle, false, false);
        lookAndFeel.drawToggleButton (g, power, true, false);
        lookAndFeel.drawProgressBar (g, bar, size, size, 0.5, {});
        lookAndFeel.drawComboBox (g, size, size, false, 0, 0, 0, 0, box);
        lookAndFeel.drawRotarySlider (g, 0, 0, size, size, 0.5f, 0.0f, 1.0f, slider);
        juce::Label label;
        // The label is 30 px narrower than a 120 px box; taking that from 7 would give -23, yet
        // the width must not end below zero.
        lookAndFeel.positionComboBoxText (box, label);
        EXPECT_GE (label.getWidth(), 0);
    }
}
} // namespace
