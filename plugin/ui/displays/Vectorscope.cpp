/*
 * Plots pairs of samples as dots in a half-disc above a correlation bar. Both painting and the
 * areas reported for repainting take their layout from geometryFor and MeterRow, so they agree at
 * any size. In paint the still parts go through the picture cache first, the dots follow with the
 * meter track clipped out, and the bar and its value come last. Samples and correlation are read
 * from public fields as they stand.
 */
#include "Vectorscope.h"

#include "framework/QuarnHardware.h"
#include "ui/theme/Theme.h"

#include <cmath>

namespace orvo
{
namespace
{
constexpr float halfSqrt2 = 0.70710677f;
// sin and cos of 0.785 rad: where the outer spokes meet the circle.
constexpr float spokeSin = 0.7068252f, spokeCos = 0.7073882f;
} // namespace

namespace
{
// The correlation row: the track from x 82, and the value's column on the right.
struct MeterRow
{
    // tw is computed from mw, and members initialise in declared order, so mw must stay ahead of
    // it.
    float mw, mh, tw;

    MeterRow (float width, float meterHeight)
        : mw (juce::jmax (width - 24.0f, 0.0f)),
          mh (juce::jmax (meterHeight - 12.0f, 0.0f)),
          tw (juce::jmax (juce::jmax (mw - 70.0f, 0.0f) - 24.0f, 0.0f))
    {
    }
};
} // namespace

// An opaque component promises JUCE to cover its whole bounds, so paint must leave no pixel
// undrawn.
Vectorscope::Vectorscope (OrvoMasterProcessor& p) : processor (p) { setOpaque (true); }
Vectorscope::~Vectorscope() = default;

// Width or 1.6 times the height limits the radius, whichever is smaller. At 400 x 234 the meter
// takes 34, sw is 380 and sh 180, so the radius is 0.95 * 288 / 2 = 136.8 and the origin (200,
// 201.2), just below the meter's top at 200.
Vectorscope::Geometry Vectorscope::geometryFor (float width, float height)
{
    const float meterHeight = juce::jmin (height, 34.0f);
    const float scopeHeight = height - meterHeight;
    const float sw = juce::jmax (width - 20.0f, 0.0f);
    const float sh = juce::jmax (scopeHeight - 20.0f, 0.0f);
    const float radius = 0.95f * juce::jmin (sw, 1.6f * sh) / 2.0f;
    return { { 10.0f + sw / 2.0f, 10.0f + sh / 2.0f + 0.74f * radius }, radius, scopeHeight };
}

// A pair lies at most sqrt (2) times the peak from the origin, so the factor 0.7 keeps it within
// 0.99 of the radius. With radius 100, a peak of 0.5 gives 140 px per unit, and one of 0.25 or
// less gives 280.
float Vectorscope::scale (float radius) const
{
    float peak = 0.0001f;
    for (int i = 0; i < numSamples; ++i)
        peak = juce::jmax (peak, std::abs (left[i]), std::abs (right[i]));
    return 0.7f * radius / juce::jmax (peak, 0.25f);
}

// Equal samples give s = 0 and land straight above the origin; a left sample alone gives m = s,
// along the left spoke. (-0.5, 0) lands on the same dot as (0.5, 0), because a negative m flips
// both signs.
juce::Point<float> Vectorscope::dotFor (float l, float r, juce::Point<float> origin, float k)
{
    const float m = (l + r) * halfSqrt2;
    const float s = (l - r) * halfSqrt2;
    if (m >= 0.0f)
        return { origin.x - k * s, origin.y - k * m };
    return { origin.x + k * s, origin.y + k * m };
}

void Vectorscope::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto geometry = geometryFor (W, H);
    const auto O = geometry.origin;
    const float R = geometry.radius;

    // The dots stay inside the half-disc, above the meter row, so the rest
    // lies under nothing that moves.
    picture.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        qv::hw::drawPocket (p, { 0.0f, 0.0f, W, H });
        p.setColour (theme::outline);
        juce::Path arc;
        arc.addCentredArc (O.x, O.y, R, R, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        p.strokePath (arc, juce::PathStrokeType (1.0f));
        p.drawLine (O.x, O.y, O.x - spokeSin * R, O.y - spokeCos * R, 1.0f);
        p.drawLine (O.x, O.y, O.x, O.y - R, 1.0f);
        p.drawLine (O.x, O.y, O.x + spokeSin * R, O.y - spokeCos * R, 1.0f);

        p.setColour (theme::textDim);
        p.setFont (theme::font (10.5f, false));
        p.drawText ("L", juce::Rectangle<float> (O.x - 0.74f * R - 14.0f, O.y - 0.74f * R - 16.0f, 14.0f, 12.0f),
                    juce::Justification::centred, false);
        p.drawText ("R", juce::Rectangle<float> (O.x + 0.74f * R, O.y - 0.74f * R - 16.0f, 14.0f, 12.0f),
                    juce::Justification::centred, false);
        drawMeterTrack (p, W, geometry.meterTop, H - geometry.meterTop);
    });

    // Every second sample, as small squares straight into the context. A
    // wide, low scope reaches into the meter row, whose track stays on top.
    {
        juce::Graphics::ScopedSaveState saved (g);
        // This exclusion must end with the saved state: the correlation bar lies on the same track
        // and would be clipped away.
        g.excludeClipRegion (meterTrack (W, geometry.meterTop, H - geometry.meterTop).getSmallestIntegerContainer());
        const float k = scale (R);
        g.setColour (theme::moduleColours[4].withAlpha ((juce::uint8) 0x8C));
        for (int i = 0; i < numSamples; i += 2)
        {
            const auto dot = dotFor (left[i], right[i], O, k);
            // NaN coordinates fail these comparisons too, so such a dot is skipped.
            if (dot.y >= O.y - R - 2.0f && dot.x > O.x - R - 2.0f && dot.x < O.x + R + 2.0f)
                g.fillRect (dot.x, dot.y, 1.6f, 1.6f);
        }
    }

    drawCorrelationMeter (g, W, geometry.meterTop, H - geometry.meterTop);
}


juce::Rectangle<int> Vectorscope::dotArea() const
{
    // paint keeps the dots at or below O.y - R - 2 and within R + 2 of the
    // centre line; mirrored into the upper half, none reaches below O.y.
    const auto geometry = geometryFor ((float) getWidth(), (float) getHeight());
    const auto O = geometry.origin;
    const float R = geometry.radius;
    // Each square extends 1.6 px right and down from its dot, hence the room up to 4 px past the
    // radius and below the origin.
    return juce::Rectangle<float> (O.x - R - 2.0f, O.y - R - 2.0f, 2.0f * R + 6.0f, R + 6.0f)
        .getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

juce::Rectangle<int> Vectorscope::correlationArea() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto top = geometryFor (W, H).meterTop;
    const MeterRow row (W, H - top);
    // From the bar's track to the right edge of the value's text.
    return juce::Rectangle<float> (82.0f, top + 6.0f, juce::jmax (row.mw + 12.0f - 82.0f, row.tw), row.mh)
        .getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

juce::Rectangle<float> Vectorscope::meterTrack (float W, float top, float meterHeight)
{
    const MeterRow row (W, meterHeight);
    return { 82.0f, top + 6.0f, row.tw, row.mh };
}

void Vectorscope::drawMeterTrack (juce::Graphics& g, float W, float top, float meterHeight)
{
    const MeterRow row (W, meterHeight);
    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (meterTrack (W, top, meterHeight), 3.0f);
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawText ("Correlation", juce::Rectangle<float> (12.0f, top + 6.0f, 68.0f, row.mh), juce::Justification::centredLeft, true);
}

void Vectorscope::drawCorrelationMeter (juce::Graphics& g, float W, float top, float meterHeight) const
{
    const MeterRow row (W, meterHeight);
    const float xm = 82.0f + row.tw / 2.0f;
    // Maps -1 to +1 onto the track: with tw at 200, a correlation of 0.5 puts xc at 232 and the
    // middle xm at 182, a bar 50 px wide. Beyond that range the bar would leave the track.
    const float xc = 82.0f + (correlation + 1.0f) / 2.0f * row.tw;
    g.setColour (correlation < 0.0f ? theme::hot : theme::accent);
    g.fillRect (juce::jmin (xc, xm), top + 8.0f, std::abs (xc - xm), juce::jmax (row.mh - 4.0f, 0.0f));

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, false));
    g.drawText (juce::String (correlation, 2), juce::Rectangle<float> (row.mw - 18.0f, top + 6.0f, 30.0f, row.mh),
                juce::Justification::centredRight, true);
}
} // namespace orvo
