/*
 * Holds the parts of the cache that do not depend on the paint callback: painting what lies behind
 * an opaque component, finding which pixels of a transparent picture are worth blending, and
 * copying those to the screen. contentOf runs once for each new transparent picture, and drawPart
 * then uses its rectangles on every draw. The backdrop and the placement both rest on the same
 * list of ancestors, so a move is measured against the ancestor where the backdrop starts.
 */
#include "PictureCache.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
namespace
{
// The ancestors that paint under a component, from the nearest opaque one
// (or the top) down to its parent.
juce::Array<juce::Component*> ancestorsUnder (juce::Component& component)
{
    juce::Array<juce::Component*> under;
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        // Inserting at the front gives painting order: for a display in a panel in an opaque
        // window, the list is window, panel.
        under.insert (0, c);
        if (c->isOpaque())
            break;
    }
    return under;
}
} // namespace

void PictureCache::paintBackdrop (juce::Graphics& g, juce::Component& component)
{
    const auto under = ancestorsUnder (component);
    // An opaque picture has no alpha, so its pixels need a colour even where no ancestor is sure
    // to fill them.
    if (under.isEmpty() || ! under.getFirst()->isOpaque())
        g.fillAll (qv::hw::col::body);
    for (auto* ancestor : under)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Moves the origin to the ancestor's corner: for a component at (40, 30) in it, that is
        // (-40, -30). The saved state undoes this before the next ancestor.
        g.setOrigin (component.getLocalPoint (ancestor, juce::Point<int>()));
        // Painting the children too would paint the component itself and come back here.
        ancestor->paint (g);
    }
}

juce::RectangleList<int> PictureCache::contentOf (const juce::Image& image)
{
    // Most of an overlay is clear, and blending its clear pixels over the
    // picture under it costs as much as drawing them.
    constexpr int bandRows = 16;
    juce::RectangleList<int> content;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    jassert (pixels.pixelFormat == juce::Image::ARGB);
    for (int top = 0; top < pixels.height; top += bandRows)
    {
        const int bottom = juce::jmin (top + bandRows, pixels.height);
        // An inverted span stands for an empty band; if every row is clear, last stays below first
        // and nothing is added.
        int first = pixels.width, last = -1;
        for (int y = top; y < bottom; ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
            int x = 0, end = pixels.width - 1;
            while (x <= end && row[x].getAlpha() == 0)
                ++x;
            while (end > x && row[end].getAlpha() == 0)
                --end;
            if (x <= end)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, end);
            }
        }
        // Pixels in columns 3 to 10 of the second band give { 3, 16, 8, 16 }. Bands never overlap,
        // so merging is not needed.
        if (last >= first)
            content.addWithoutMerging ({ first, top, last - first + 1, bottom - top });
    }
    return content;
}

void PictureCache::drawPart (juce::Rectangle<int> part, juce::Graphics& g, float scale) const
{
    // An image is drawn at the opacity of the current colour.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    for (const auto& holding : content)
    {
        // Both rectangles are in image pixels; the transform goes back to component units. At
        // scale 2, a piece at pixel (100, 40) is drawn at (50, 20).
        const auto piece = holding.getIntersection (part);
        if (! piece.isEmpty())
            g.drawImageTransformed (image.getClippedImage (piece),
                                    juce::AffineTransform::translation ((float) piece.getX(), (float) piece.getY())
                                        .scaled (1.0f / scale));
    }
}

std::array<int, 6> PictureCache::placeInWindow (juce::Component& component)
{
    const auto under = ancestorsUnder (component);
    if (under.isEmpty())
        return {};
    auto* window = under.getFirst();
    const auto place = window->getLocalArea (&component, component.getLocalBounds());
    // The ancestor's size counts too, since its painting can change with it while the component
    // stays in place.
    return { place.getX(), place.getY(), place.getWidth(), place.getHeight(), window->getWidth(), window->getHeight() };
}
} // namespace orvo
