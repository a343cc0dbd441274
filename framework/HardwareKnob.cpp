/*
 * Paints a rotary knob from plain values: one function condenses a slider's range, properties and
 * enabled state into a style, the other draws from that style without touching the slider.
 * Painting runs back to front, from track, value arc and zero dot to shadow, side, cap, rim and
 * pointer, so the order of the calls decides what covers what. Sizes derive from the ring radius,
 * with lower limits that keep thin strokes and dots visible on small knobs.
 */
#include "HardwareKnob.h"

#include "QuarnHardware.h"

#include <cmath>

namespace qv::ui
{
namespace
{
    const juce::Colour track { 0xFF9AA0A7 };
    const juce::Colour sideLight { 0xFFC9CDD2 }, sideMid { 0xFFB3B8BE }, sideDark { 0xFF7D838A };
    const juce::Colour capLight { 0xFFF3F4F6 }, capMid { 0xFFDADDE1 }, capDark { 0xFFBFC4C9 };
    const juce::Colour rimEnd { 0xFF8D939A };
    // About half opaque, so the cap's shading still shows through when this is laid over it.
    const juce::Colour disabledWash { 0x80D6D9DD };
    const juce::Colour pointer { 0xFF2A2D31 };

    // The point at `angle` (0 up, clockwise) and `radius` around `centre`.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Screen y grows downwards, hence the minus: angle 0 lands above the centre, and pi / 2
        // with radius 10 lands 10 to the right.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float diameter)
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }

    // Uses the same angle convention as onCircle, so dots placed there sit on the arc. The rounded
    // ends reach half the thickness beyond `from` and `to`.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    bool allFinite (std::initializer_list<float> values)
    {
        for (const auto v : values)
            if (! std::isfinite (v))
                return false;
        return true;
    }
} // namespace

HardwareKnobStyle hardwareKnobStyleFor (juce::Slider& slider, juce::Colour accent)
{
    HardwareKnobStyle style;
    style.accent = accent;
    style.enabled = slider.isEnabled(); // false when any parent is disabled too

    // Both comparisons are strict, so a range that starts or ends at 0 falls through to the
    // property.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
    {
        style.bipolar = true;
        // A linear range of -60 to 12 gives 60 / 72, about 0.83.
        style.zeroPosition = static_cast<float> (slider.valueToProportionOfLength (0.0));
    }
    else
    {
        // zeroPosition keeps its default of 0.5 here; a slider without the property is not
        // bipolar.
        style.bipolar = static_cast<bool> (slider.getProperties().getWithDefault ("bipolar", false));
    }

    return style;
}

void drawHardwareKnob (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                       float startAngle, float endAngle, const HardwareKnobStyle& style)
{
    // Only the geometry can cancel the paint; a bad position or zero is replaced further down, so
    // the knob itself still appears.
    if (! allFinite ({ area.getX(), area.getY(), area.getWidth(), area.getHeight(), startAngle, endAngle, style.sizeRatio }))
        return;

    const float diameter = juce::jmin (area.getWidth(), area.getHeight()) * style.sizeRatio;
    // Written as a negation so that a NaN diameter returns as well.
    if (! (diameter >= 8.0f))
        return;

    const float k = style.enabled ? 1.0f : 0.45f;
    const auto centre = area.getCentre();
    const float ringRadius = diameter / 2.0f;
    const float arcRadius = ringRadius - 1.0f;
    // The lower limit applies up to a ring radius of about 22.9: a 60 pixel area gives a radius of
    // 22.2 and would otherwise get 1.55.
    const float thickness = juce::jmax (0.07f * ringRadius, 1.6f);

    // A position or zero that is not a number draws as the start of travel.
    const float position = std::isfinite (sliderPos) ? juce::jlimit (0.0f, 1.0f, sliderPos) : 0.0f;
    const float zeroProportion = std::isfinite (style.zeroPosition) ? juce::jlimit (0.0f, 1.0f, style.zeroPosition) : 0.0f;
    const float span = endAngle - startAngle;
    // With angles from -2.4 to 2.4, a zero at 0.5 and a position of 0.75, the arc runs from 0 to
    // 1.2. Without bipolar it starts at startAngle, whatever zeroPosition holds.
    const float zeroAngle = style.bipolar ? startAngle + zeroProportion * span : startAngle;
    const float valueAngle = startAngle + position * span;

    g.setColour (track.withAlpha (0.35f * k));
    strokeArc (g, centre, arcRadius, startAngle, endAngle, thickness);

    // Sorted because a value below zero lies before the zero angle; a negligible sweep is skipped,
    // leaving just the track at zero.
    const float lo = juce::jmin (valueAngle, zeroAngle), hi = juce::jmax (valueAngle, zeroAngle);
    if (hi - lo > 0.001f)
    {
        g.setColour (style.accent.withMultipliedAlpha (k));
        strokeArc (g, centre, arcRadius, lo, hi, thickness);
    }

    // Drawn after the arc and wider than it, so the dot stays visible where the arc begins.
    if (style.bipolar)
    {
        g.setColour (qv::hw::col::legendDim.withAlpha (k));
        g.fillEllipse (circle (onCircle (centre, arcRadius, zeroAngle), 1.4f * thickness));
    }

    // The body: a cap of radius B raised 0.11 B above the centre on a short
    // cylinder whose foot lies 0.11 B below it.
    const float b = 0.74f * ringRadius;
    const juce::Point<float> capCentre { centre.x, centre.y - 0.11f * b };
    const juce::Rectangle<float> cap (centre.x - b, centre.y - 1.11f * b, 2.0f * b, 2.0f * b);
    // Cap and foot together span 1.11 b above and below the centre, about 0.82 of the ring radius,
    // so the body stays inside the track.
    const auto side = cap.translated (0.0f, 0.22f * b);

    g.setColour (juce::Colours::black.withAlpha (0.07f * k));
    // Three overlapping faint ellipses, largest and furthest offset first, build a soft edge;
    // where all overlap the black reaches about 20 % when enabled.
    for (int i = 3; i >= 1; --i)
    {
        const float step = static_cast<float> (i) * b;
        g.fillEllipse (side.translated (0.05f * step, 0.07f * step).expanded (0.03f * step));
    }

    juce::Path cylinder;
    cylinder.addEllipse (side);
    // Joins the widest points of cap and foot, giving the cylinder straight sides between the two
    // ellipses.
    cylinder.addRectangle (centre.x - b, capCentre.y, 2.0f * b, 0.22f * b);
    juce::ColourGradient sideShade (sideLight, centre.x - b, 0.0f, sideDark, centre.x + b, 0.0f, false);
    sideShade.addColour (0.35, sideMid);
    g.setGradientFill (sideShade);
    g.fillPath (cylinder);
    g.setColour (juce::Colours::black.withAlpha (0.25f * k));
    g.drawEllipse (side.reduced (0.3f), 0.8f);

    // Lit from the upper left.
    juce::ColourGradient capShade (capLight, cap.getX() + 0.3f * b, cap.getY() + 0.2f * b,
                                   capDark, cap.getRight(), cap.getBottom(), true);
    // The radial gradient ends at the corner of the cap's bounding box, outside the circle, so the
    // cap's edge never quite reaches capDark.
    capShade.addColour (0.6, capMid);
    g.setGradientFill (capShade);
    g.fillEllipse (cap);

    // The cast picks the 0..255 overload of withAlpha: 9 of 255 is about 3.5 %.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x09));
    const float ringStep = juce::jmax (0.09f * b, 1.5f);
    // Ends because b is positive past the size check; the 1.5 pixel minimum step keeps the rings
    // from merging on small knobs.
    for (float q = 0.25f * b; q < 0.95f * b; q += ringStep)
        g.drawEllipse (circle (capCentre, 2.0f * q), 0.6f);

    juce::Path rim;
    rim.addEllipse (cap.reduced (0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.95f * k), cap.getX(), cap.getY(),
                                             rimEnd.withAlpha (k), cap.getRight(), cap.getBottom(), false));
    g.strokePath (rim, juce::PathStrokeType (juce::jmax (0.045f * b, 0.9f)));

    // Washed before the pointer is drawn, which therefore stays readable with its own reduced
    // alpha.
    if (! style.enabled)
    {
        g.setColour (disabledWash);
        g.fillEllipse (cap);
    }

    const float dot = juce::jmax (0.2f * b, 2.6f);
    // Measured from the raised cap's centre, not the ring's, but with the same angle as the arc's
    // end.
    const auto tip = onCircle (capCentre, 0.66f * b, valueAngle);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    // A pale copy 0.6 pixels lower goes first, leaving a light lower edge that makes the pointer
    // look recessed.
    g.fillEllipse (circle (tip.translated (0.0f, 0.6f), dot));
    g.setColour (style.enabled ? pointer : pointer.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (circle (tip, dot));
}
} // namespace qv::ui
