/*
 * Lays out real JUCE controls over hand-painted hardware pieces in one component, renders it
 * offscreen at double scale and writes the image to disk. The constructor places the child
 * controls at fixed coordinates, and paint() draws the background, pockets, knobs and colour
 * swatches; JUCE paints children after their parent, so each control lands on top of the pocket
 * drawn at its place. The two sets of coordinates are tied only by their numbers and must be moved
 * together. The test checks that a PNG of plausible size was written, while the appearance is left
 * to the eye.
 */
#include "framework/HardwareKnob.h"
#include "framework/QuarnHardware.h"
#include "ui/theme/LookAndFeel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A sheet of the theme's pieces for a person to look at: the body with its
// grain, pockets, keycaps, knobs at several values and controls drawn by the
// look-and-feel. Written as snapshots/theme-sample-sheet.png beside the test
// executable.
namespace
{
using namespace orvo;

struct SampleSheet : juce::Component
{
    SampleSheet()
    {
        // Children without a look-and-feel of their own take their parent's, so this one call
        // covers every control added below.
        setLookAndFeel (&lookAndFeel);

        addButton ("Unlit", false, false, { 20, 200, 90, 28 });
        addButton ("Toggled", true, false, { 120, 200, 90, 28 });
        addButton ("Accent", false, true, { 220, 200, 90, 28 });
        auto& disabled = addButton ("Disabled", true, false, { 320, 200, 90, 28 });
        disabled.setEnabled (false);

        addToggle ("Mono", false, { 20, 245, 80, 26 });
        addToggle ("Stereo", true, { 110, 245, 80, 26 });
        addToggle ({}, false, { 210, 240, 36, 36 });
        addToggle ({}, true, { 260, 240, 36, 36 });

        box.addItemList ({ "Spotify", "Apple Music", "YouTube" }, 1);
        // Item ids count from 1 because a combo box uses 0 for "nothing selected"; id 2 is
        // therefore the second entry.
        box.setSelectedId (2, juce::dontSendNotification);
        box.setBounds (320, 245, 150, 26);
        addAndMakeVisible (box);

        const double values[] = { 0.0, 0.3, 1.0 };
        for (int i = 0; i < 3; ++i)
            addSlider (0.0, 1.0, values[i], { 500 + 70 * i, 190, 64, 64 });
        // On a range of -24 to 24, the values 0, 6 and -6 lie at 0.5, 0.625 and 0.375 of the
        // travel, so the sheet shows the centre and both sides of it.
        addSlider (-24.0, 24.0, 0.0, { 710, 190, 64, 64 });
        addSlider (-24.0, 24.0, 6.0, { 780, 190, 64, 64 });
        // A colour set on the slider itself takes precedence over the look-and-feel's colour for
        // the same id.
        addSlider (-24.0, 24.0, -6.0, { 850, 190, 64, 64 }).setColour (juce::Slider::rotarySliderFillColourId,
                                                                       theme::moduleColours[2]);

        label.setText ("Label 15 bold set plain", juce::dontSendNotification);
        label.setFont (theme::font (15.0f, true));
        label.setBounds (500, 260, 260, 22);
        addAndMakeVisible (label);

        // Every child has fixed bounds and there is no resized(), so the sheet has to be large
        // enough for the lowest and rightmost piece: the big pocket ends at x 930 and y 300.
        setSize (940, 330);
    }

    ~SampleSheet() override
    {
        // Members are destroyed before the Component base, so the base would otherwise still point
        // at a look-and-feel that is gone.
        setLookAndFeel (nullptr);
    }

    // The vector owns the button through a pointer, so the returned reference stays valid when
    // later additions make the vector grow.
    juce::TextButton& addButton (const juce::String& text, bool on, bool accent, juce::Rectangle<int> bounds)
    {
        auto& b = *buttons.emplace_back (std::make_unique<juce::TextButton> (text));
        b.setClickingTogglesState (true);
        b.setToggleState (on, juce::dontSendNotification);
        // TextButton has no accent setting, so the flag travels as a named property on the
        // component.
        b.getProperties().set ("accent", accent);
        b.setBounds (bounds);
        addAndMakeVisible (b);
        return b;
    }

    void addToggle (const juce::String& text, bool on, juce::Rectangle<int> bounds)
    {
        auto& t = *toggles.emplace_back (std::make_unique<juce::ToggleButton> (text));
        t.setToggleState (on, juce::dontSendNotification);
        t.setBounds (bounds);
        addAndMakeVisible (t);
    }

    juce::Slider& addSlider (double lo, double hi, double value, juce::Rectangle<int> bounds)
    {
        auto& s = *sliders.emplace_back (
            std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox));
        // The range must come before the value: a new slider runs from 0 to 10 and setValue()
        // limits to the current range, so -6 would end up as 0.
        s.setRange (lo, hi);
        s.setValue (value, juce::dontSendNotification);
        s.setBounds (bounds);
        addAndMakeVisible (s);
        return s;
    }

    // Later calls draw over earlier ones: body colour, grain, pockets, then the pieces that sit in
    // them.
    void paint (juce::Graphics& g) override
    {
        const auto all = getLocalBounds().toFloat();
        g.fillAll (qv::hw::col::body);
        qv::hw::fillGrain (g, all, 1.0f);

        qv::hw::drawPocket (g, { 10, 10, 300, 170 });
        qv::hw::drawPocket (g, { 320, 10, 160, 80 });
        qv::hw::drawPocket (g, { 320, 100, 160, 80 });
        // This pocket lies under the text buttons, toggles and combo box; the next one holds the
        // painted knobs, the sliders and the label.
        qv::hw::drawPocket (g, { 10, 185, 480, 100 });
        qv::hw::drawPocket (g, { 490, 10, 440, 290 });

        qv::hw::drawKeycap (g, { 30, 30, 100, 32 }, false);
        qv::hw::drawKeycap (g, { 150, 30, 100, 32 }, true);
        qv::hw::drawKeycap (g, { 30, 80, 100, 20 }, false);
        qv::hw::drawKeycap (g, { 150, 80, 8, 8 }, false);
        qv::hw::drawKeycap (g, { 30, 120, 40, 40 }, false);

        // The knob angles 1.2 pi and 2.8 pi span 1.6 pi, or 288 degrees, with 2 pi exactly in the
        // middle.
        const float pi = juce::MathConstants<float>::pi;
        qv::ui::HardwareKnobStyle style;
        style.accent = theme::accent;
        for (int i = 0; i < 5; ++i)
            qv::ui::drawHardwareKnob (g, { 500.0f + 85.0f * (float) i, 20.0f, 80.0f, 80.0f },
                                      0.25f * (float) i, 1.2f * pi, 2.8f * pi, style);
        // One style object is changed between calls, so the order of these lines matters; enabled
        // and bipolar are put back before the two small knobs.
        style.bipolar = true;
        qv::ui::drawHardwareKnob (g, { 500, 100, 80, 80 }, 0.5f, 1.2f * pi, 2.8f * pi, style);
        qv::ui::drawHardwareKnob (g, { 585, 100, 80, 80 }, 0.8f, 1.2f * pi, 2.8f * pi, style);
        style.enabled = false;
        qv::ui::drawHardwareKnob (g, { 670, 100, 80, 80 }, 0.2f, 1.2f * pi, 2.8f * pi, style);
        style.enabled = true;
        style.bipolar = false;
        qv::ui::drawHardwareKnob (g, { 760, 120, 24, 24 }, 0.6f, 1.2f * pi, 2.8f * pi, style);
        qv::ui::drawHardwareKnob (g, { 800, 120, 12, 12 }, 0.6f, 1.2f * pi, 2.8f * pi, style);

        // The progress bar keeps a reference to this variable, so it is declared first and
        // outlives the bar. The drawn progress is passed to drawProgressBar() directly.
        double dummy = 0.0;
        juce::ProgressBar bar (dummy);
        // The bar is never added as a child and so inherits nothing; it is given the look-and-feel
        // by hand and released from it after the loop.
        bar.setLookAndFeel (&lookAndFeel);
        for (int i = 0; i < 3; ++i)
        {
            // setOrigin() adds to the current origin. Without restoring it each round, the second
            // bar would start at (680, 62) instead of (340, 42).
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (340, 20 + 22 * i);
            lookAndFeel.drawProgressBar (g, bar, 120, 12, i == 0 ? 0.0 : (i == 1 ? 0.5 : 1.0), {});
        }
        bar.setLookAndFeel (nullptr);

        g.setColour (theme::text);
        g.setFont (theme::font (12.0f, true));
        g.drawText ("theme::text 12 bold", 330, 110, 140, 16, juce::Justification::left);
        g.setColour (theme::textDim);
        g.setFont (theme::font (11.0f, false));
        g.drawText ("theme::textDim 11 plain", 330, 130, 140, 16, juce::Justification::left);
        // Swatches 10 px wide at a 12 px pitch leave gaps of 2 px; twelve of them end at x 472,
        // inside the pocket that ends at 480. The table needs at least twelve entries.
        for (int i = 0; i < 12; ++i)
        {
            g.setColour (theme::moduleColours[(size_t) i]);
            g.fillRect (330 + 12 * i, 152, 10, 10);
        }
        for (int i = 0; i < 8; ++i)
        {
            g.setColour (theme::bandColours[(size_t) i]);
            g.fillRect (330 + 12 * i, 166, 10, 10);
        }
    }

    // Declared before the controls so that it is destroyed after them.
    theme::LookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    juce::ComboBox box;
    juce::Label label;
};

TEST (ThemeSampleSheet, WritesPng)
{
    SampleSheet sheet;
    // Scale 2 turns the 940 x 330 component into an image of 1880 x 660 pixels.
    const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f);

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("snapshots");
    // This also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("theme-sample-sheet.png");
    // A FileOutputStream opens an existing file at its end, so an old picture left in place would
    // stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    // The stream buffers its writes and is still open here, so the size below could otherwise be
    // read too early.
    out.flush();
    EXPECT_GT (file.getSize(), 1000);
}
} // namespace
