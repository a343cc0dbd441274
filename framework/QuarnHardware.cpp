/*
 * Paints the pieces of the hardware look straight into the caller's graphics context and keeps
 * nothing between calls except one grain image. drawPocket and drawKeycap lay their layers from
 * back to front, so the order of their fills and strokes is part of the result. fillGrain repeats
 * the image handed out by grainTile, which buildGrainTile computes from seeded noise. The drawing
 * functions first turn away rectangles with a NaN or infinite coordinate.
 */
#include "QuarnHardware.h"

#include <cmath>

namespace qv::hw
{
namespace
{
    const juce::Colour pocketRim { 0xFFADB2B8 };
    const juce::Colour capTop { 0xFF26282C };
    const juce::Colour capBottom { 0xFF17181B };
    const juce::Colour legendBar { 0xFF55595F };

    constexpr int grainSize = 256;

    // A NaN compares false with everything, so isEmpty() alone would let it through to the
    // rounding and path code.
    bool isFinite (juce::Rectangle<float> r)
    {
        return std::isfinite (r.getX()) && std::isfinite (r.getY())
            && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
    }

    const juce::PathStrokeType thinEdge { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };

    juce::Image buildGrainTile()
    {
        juce::Image tile (juce::Image::ARGB, grainSize, grainSize, true, juce::SoftwareImageType());
        // The fixed seed gives the same texture on every run.
        juce::Random random (24301);
        float line[grainSize];

        for (int y = 0; y < grainSize; ++y)
        {
            // Drawn before the row's noise: moving it would shift the random sequence and change
            // the texture.
            const float rowDraw = random.nextFloat();

            // Low-pass noise along the row; the first 256 steps only settle the filter.
            float a = 0.0f;
            for (int k = 0; k < 2 * grainSize; ++k)
            {
                // The weights 0.93 and 0.07 add up to 1, so a stays within -0.5 to 0.5 like its
                // input.
                a = a * 0.93f + (random.nextFloat() - 0.5f) * 0.07f;
                if (k >= grainSize)
                    line[k - grainSize] = a;
            }

            // Each row is lifted or lowered as a whole, which makes the brushing.
            const float offset = (rowDraw - 0.5f) * 0.9f;

            for (int x = 0; x < grainSize; ++x)
            {
                // line[x] * 6 can reach 3 either way, so the clamp keeps the alphas below in
                // range. A d of 0.5 gives white at 0.0275, a d of -0.5 black at 0.035.
                const float d = juce::jlimit (-1.0f, 1.0f, line[x] * 6.0f + offset);
                const auto colour = d > 0.0f ? juce::Colours::white.withAlpha (0.055f * d)
                                             : juce::Colours::black.withAlpha (0.07f * -d);
                tile.setPixelAt (x, y, colour);
            }
        }

        return tile;
    }
} // namespace

void drawPocket (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! isFinite (area))
        return;

    // Half a unit of inset keeps the rim stroke inside the area: for 0 to 10 the path runs from
    // 0.5 to 9.5 and its stroke covers 0 to 10. Sizes below 1 become 0, not negative.
    const juce::Rectangle<float> r (area.getX() + 0.5f, area.getY() + 0.5f,
                                    juce::jmax (area.getWidth() - 1.0f, 0.0f),
                                    juce::jmax (area.getHeight() - 1.0f, 0.0f));
    juce::Path path;
    path.addRoundedRectangle (r, 5.0f);

    g.setColour (col::pocket);
    g.fillPath (path);

    // Shifted down and right, the light line falls inside the top and left
    // edges and outside the bottom and right ones: a recess lit from above.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
    g.strokePath (path, thinEdge, juce::AffineTransform::translation (0.6f, 0.8f));

    g.setColour (pocketRim);
    g.strokePath (path, thinEdge);
}

const juce::Image& grainTile()
{
    static const juce::Image tile = buildGrainTile();
    return tile;
}

void fillGrain (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    // Written as a negated comparison so that a NaN opacity is turned away too.
    if (! isFinite (area) || area.isEmpty() || ! (opacity > 0.0f))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // Position and size are rounded separately: x 10.4 with width 20.4 clips to 10 to 30, although
    // the fill below reaches 30.8.
    g.reduceClipRegion (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                        juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()));
    g.setTiledImageFill (grainTile(), 0, 0, juce::jmin (opacity, 1.0f));
    g.fillRect (area);
}

// The shadow and the outline reach slightly beyond `r`, so a caller repainting a key needs a
// margin around it.
void drawKeycap (juce::Graphics& g, juce::Rectangle<float> r, bool seated)
{
    // An empty key has nothing to show, and its gradient would have no length.
    if (! isFinite (r) || r.isEmpty())
        return;

    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float corner = juce::jmin (0.5f * h, 5.0f);
    const float lift = seated ? 0.8f : 0.0f;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
    // The shadow shrinks as the key goes down: 1.4 shows below a raised cap, but a seated one is
    // lowered by 0.8 over a shadow at 0.92, leaving 0.12.
    g.fillRoundedRectangle (r.translated (0.0f, 1.4f - 0.6f * lift), corner);

    juce::Path cap;
    cap.addRoundedRectangle (x, y + lift, w, h, corner);
    g.setGradientFill (juce::ColourGradient (capTop, x, y + lift, capBottom, x, y + lift + h, false));
    g.fillPath (cap);

    const float highlightLeft = x + corner, highlightRight = x + w - corner;
    // A narrow key has no straight top edge: width 8 and height 10 give corner 5, so the line
    // would end before it starts.
    if (highlightRight > highlightLeft)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
        g.drawHorizontalLine (static_cast<int> (y + lift) + 1, highlightLeft, highlightRight);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.strokePath (cap, thinEdge);

    if (h >= 26.0f && w >= 30.0f)
    {
        // The bar grows with the key up to width 100, where 0.34 * w reaches the cap of 34.
        const float barWidth = juce::jmin (0.34f * w, 34.0f);
        g.setColour (legendBar);
        g.fillRoundedRectangle (x + w / 2.0f - barWidth / 2.0f, y + lift + 3.5f, barWidth, 2.0f, 1.0f);
    }
}
} // namespace qv::hw
