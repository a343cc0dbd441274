/*
 * Draws the standard JUCE controls in the theme's colours. The constructor registers default
 * colours by id, and JUCE then calls the overrides whenever a control needs painting, a font or a
 * text position. They keep no state of their own: each look follows from the control's size, its
 * toggle, hover and enabled state and the colours it reports. Unlit keycaps and knobs are handed
 * to the framework's hardware drawing, while lit plates, power switches and progress bars are
 * built here from vertical gradients.
 */
#include "LookAndFeel.h"

#include "Theme.h"
#include "framework/HardwareKnob.h"
#include "framework/QuarnHardware.h"

namespace orvo::theme
{
namespace
{
    // `bounds` reduced by `inset` on every side, never below zero size.
    juce::Rectangle<float> inset (juce::Rectangle<float> bounds, float by)
    {
        return { bounds.getX() + by, bounds.getY() + by,
                 juce::jmax (bounds.getWidth() - 2.0f * by, 0.0f), juce::jmax (bounds.getHeight() - 2.0f * by, 0.0f) };
    }

    // Both ends share x = 0, so the colour changes with y alone. topY and bottomY must differ,
    // which is why callers rule out empty shapes first.
    juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, float topY, float bottomY)
    {
        return juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false);
    }

    // Replaces the colour's own alpha rather than scaling it; 0xD9, for instance, is 217 / 255,
    // about 85 % opaque.
    juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }
} // namespace

// These are defaults: a colour set on a control itself wins where a method asks findColour, as for
// ticks and progress fills. Parts drawn straight from theme constants, such as the chrome disc and
// the combo box arrow, do not follow these ids.
LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, bg);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::rotarySliderFillColourId, accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, outline);
    setColour (juce::Label::textColourId, text);
    setColour (juce::ComboBox::backgroundColourId, chromeMid);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::arrowColourId, textInk);
    setColour (juce::PopupMenu::backgroundColourId, panelHi);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, alpha (accent, 0xD9));
    setColour (juce::PopupMenu::highlightedTextColourId, textInk);
    setColour (juce::TextButton::buttonColourId, chromeMid);
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::TextEditor::backgroundColourId, panelHi);
    setColour (juce::TextEditor::outlineColourId, outline);
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::ProgressBar::backgroundColourId, panelHi);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // Half a pixel in, so that the 1 px outline centred on this edge stays inside the button's
    // bounds.
    const auto r = inset (button.getLocalBounds().toFloat(), 0.5f);
    const bool on = button.getToggleState();
    const bool lit = on || static_cast<bool> (button.getProperties().getWithDefault ("accent", false));

    if (! lit)
    {
        // Raised while the mouse is over it, seated otherwise and while pressed.
        qv::hw::drawKeycap (g, r, ! highlighted || down);
        return;
    }

    if (r.isEmpty())
        return;

    // A toggled button takes its own on colour, one lit by the property alone the theme's accent.
    // Full alpha keeps what lies behind from showing through.
    auto base = (on ? button.findColour (juce::TextButton::buttonOnColourId) : accent).withAlpha ((juce::uint8) 0xFF);
    // Disabled outranks pressed, and pressed outranks hovered, so at most one change applies.
    if (! button.isEnabled())
        base = base.withMultipliedSaturation (0.3f).darker (0.4f);
    else if (down)
        base = base.darker (0.2f);
    else if (highlighted)
        base = base.brighter (0.12f);

    g.setGradientFill (vertical (base.brighter (0.35f), base.darker (0.3f), r.getY(), r.getBottom()));
    g.fillRoundedRectangle (r, 5.0f);

    g.setColour (alpha (juce::Colours::black, 0xBF));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    // The gloss line stays 5 px, the corner radius, off each side and so on the straight part of
    // the top edge. Buttons up to 11 px wide have no such part and get none.
    const float left = r.getX() + 5.0f, right = r.getRight() - 5.0f;
    if (right > left)
    {
        g.setColour (alpha (juce::Colours::white, 0x66));
        g.drawHorizontalLine (1, left, right);
    }
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Follows the button's height up to 14 px: a height of 20 gives 11, while 30 would give 16.5
    // and gets 14.
    return font (juce::jmin (0.55f * static_cast<float> (buttonHeight), 14.0f), true);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    if (button.getButtonText().isNotEmpty())
        drawTextToggle (g, button);
    else
        drawPowerSwitch (g, button, highlighted);
}

void LookAndFeel::drawTextToggle (juce::Graphics& g, juce::ToggleButton& button)
{
    const auto bounds = button.getLocalBounds();
    const auto r = inset (bounds.toFloat(), 1.0f);
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);

    if (button.getToggleState())
    {
        // A button too small for its plate still goes on to its text, hence no early return.
        if (! r.isEmpty())
        {
            g.setGradientFill (vertical (tick.brighter (0.35f), tick.darker (0.35f), r.getY(), r.getBottom()));
            g.fillRoundedRectangle (r, 5.0f);
            g.setColour (alpha (juce::Colours::black, 0xB2));
            g.drawRoundedRectangle (r, 5.0f, 1.0f);
        }
        g.setColour (textInk);
    }
    else
    {
        qv::hw::drawKeycap (g, r, true);
        g.setColour (alpha (juce::Colours::white, button.isEnabled() ? 0xD9 : 0x66));
    }

    g.setFont (font (12.5f, true));
    g.drawText (button.getButtonText(), bounds, juce::Justification::centred, true);
}

void LookAndFeel::drawPowerSwitch (juce::Graphics& g, juce::ToggleButton& button, bool highlighted)
{
    const float w = static_cast<float> (button.getWidth()), h = static_cast<float> (button.getHeight());
    // The disc fits the shorter side with 2 px to spare all round, and is centred: 40 x 24 gives s
    // = 24, d = 20 and a disc at (10, 2).
    const float s = juce::jmin (w, h);
    const float d = juce::jmax (s - 4.0f, 0.0f);
    if (d <= 0.0f)
        return; // no disc to draw, and its gradient would have no length

    const juce::Rectangle<float> disc ((w - s) / 2.0f + 2.0f, (h - s) / 2.0f + 2.0f, d, d);
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const bool on = button.getToggleState();

    // The chrome dims a little until the mouse comes over it.
    auto shade = [highlighted] (juce::Colour c) { return highlighted ? c : c.darker (0.1f); };

    // The steep drop from mid to low between 0.45 and 0.55 looks like a reflection's edge across
    // the middle of the disc.
    auto chrome = vertical (shade (chromeHi), shade (chromeLo), disc.getY(), disc.getBottom());
    chrome.addColour (0.45, shade (chromeMid));
    chrome.addColour (0.55, shade (chromeLo.brighter (0.25f)));
    chrome.addColour (0.85, shade (chromeMid.brighter (0.1f)));
    g.setGradientFill (chrome);
    g.fillEllipse (disc);

    g.setColour (alpha (juce::Colours::black, 0xB2));
    g.drawEllipse (disc, 1.0f);

    const float e = 0.16f * d;
    g.setColour (on ? alpha (tick, 0x40) : alpha (juce::Colours::black, 0x59));
    g.fillEllipse (inset (disc, e));

    // The power symbol: an open ring with its gap at the top, and a bar through the gap.
    const auto centre = disc.getCentre();
    const float q = 0.24f * d;
    // Radians left open on either side of the top, where JUCE's arc angles start and run
    // clockwise; the whole opening is 1.3 rad, about 74 degrees.
    constexpr float gap = 0.65f;
    juce::Path ring;
    ring.addCentredArc (centre.x, centre.y, q, q, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);

    g.setColour (on ? tick : alpha (textInk, 0xCC));
    g.strokePath (ring, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // With d = 20, q is 4.8 and the bar runs from 6 px to about 1 px above the centre, crossing
    // the ring's radius inside the gap.
    g.drawLine (centre.x, centre.y - 1.25f * q, centre.x, centre.y - 0.2f * q, 1.8f);
}

void LookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                   double progress, const juce::String&)
{
    const float w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (alpha (juce::Colours::black, 0x99));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    // A negative progress asks for an endless busy display: it shows no fill.
    const float innerHeight = juce::jmax (h - 2.0f, 0.0f);
    // Zero, NaN and values above 1 fail this test as well and leave the groove empty.
    if (progress > 0.0 && progress <= 1.0 && innerHeight > 0.0f)
    {
        const auto c = bar.findColour (juce::ProgressBar::foregroundColourId);
        // The fill keeps a 1 px margin: width 102 at progress 0.5 gives 50 of 100 px. JUCE limits
        // the corners to half a narrow fill's width, so small values still draw.
        const float fillWidth = juce::jmax (static_cast<float> (progress) * (w - 2.0f), 0.0f);
        g.setGradientFill (vertical (c.brighter (0.4f), c.darker (0.3f), 1.0f, 1.0f + innerHeight));
        g.fillRoundedRectangle (1.0f, 1.0f, fillWidth, innerHeight, innerHeight / 2.0f);
    }

    g.setColour (alpha (chromeMid, 0x80));
    g.drawRoundedRectangle (inset ({ w, h }, 0.5f), h / 2.0f, 0.8f);
}

juce::Font LookAndFeel::getPopupMenuFont() { return font (14.0f, false); }

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto r = inset ({ static_cast<float> (width), static_cast<float> (height) }, 0.5f);
    qv::hw::drawKeycap (g, r, true);

    // The button rectangle JUCE passes is ignored; the well is placed from the right edge. At 120
    // x 24, r ends at 119.5 and a is 22, so the well starts at x 100.5, 16 wide and 15 high.
    const float a = juce::jmin (r.getWidth(), 22.0f);
    const juce::Rectangle<float> well (r.getRight() - a + 3.0f, 4.5f,
                                       juce::jmax (a - 6.0f, 0.0f), juce::jmax (r.getHeight() - 8.0f, 0.0f));
    g.setColour (alpha (juce::Colours::black, 0x8C));
    g.fillRoundedRectangle (well, 3.0f);

    const auto m = well.getCentre();
    juce::Path arrow;
    arrow.addTriangle (m.x - 4.0f, m.y - 2.0f, m.x + 4.0f, m.y - 2.0f, m.x, m.y + 3.0f);
    g.setColour (accent);
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return font (13.0f, true); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Keeps the text clear of the arrow well: in a box 120 wide the label ends at 96 and the well
    // starts at 100.5. Change the two together.
    label.setBounds (6, 1, juce::jmax (box.getWidth() - 30, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
}

// Every label is set plain in the theme's typeface; only its own height is kept.
juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return font (label.getFont().getHeight(), false); }

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    // Asking the slider for its fill colour lets a single knob differ from the theme's accent.
    const auto style = qv::ui::hardwareKnobStyleFor (slider, slider.findColour (juce::Slider::rotarySliderFillColourId));
    const juce::Rectangle<float> area (static_cast<float> (x + 2), static_cast<float> (y + 2),
                                       static_cast<float> (juce::jmax (width - 4, 0)),
                                       static_cast<float> (juce::jmax (height - 4, 0)));
    qv::ui::drawHardwareKnob (g, area, position, startAngle, endAngle, style);
}
} // namespace orvo::theme
