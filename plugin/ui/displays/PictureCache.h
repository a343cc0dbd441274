#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace orvo
{
// Keeps a picture that changes rarely (a pocket, a grid, a curve drawn from
// settings), so a component that repaints on every tick draws it with one
// image blit. The picture is drawn again only when the size, the display's
// pixel scale or one of the key's values changes.
class PictureCache
{
public:
    using Key = std::array<float, 4>;

    // Only the part of the picture within `within` (by default the clip's
    // bounds) is drawn: an image drawn whole under a small clip still costs
    // its whole height.
    template <typename PaintPicture>
    void draw (juce::Graphics& g, int width, int height, const Key& key, PaintPicture&& paintPicture,
               juce::Rectangle<int> within = {})
    {
        if (width <= 0 || height <= 0)
            return;
        const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const int pixelWidth = juce::roundToInt ((float) width * scale);
        const int pixelHeight = juce::roundToInt ((float) height * scale);
        if (image.getWidth() != pixelWidth || image.getHeight() != pixelHeight || key != cachedKey)
        {
            image = juce::Image (format, pixelWidth, pixelHeight, true);
            juce::Graphics picture (image);
            picture.addTransform (juce::AffineTransform::scale (scale));
            paintPicture (picture);
            cachedKey = key;
            content = format == juce::Image::RGB ? juce::RectangleList<int> (image.getBounds()) : contentOf (image);
        }
        if (within.isEmpty())
            within = g.getClipBounds();
        drawPart ((within.toFloat() * scale).getSmallestIntegerContainer(), g, scale);
    }

    // The picture of an opaque component, which its window no longer paints
    // under: it starts from what the window shows there (see paintBackdrop),
    // so whatever it leaves uncovered, such as the corners of a rounded
    // pocket, keeps the window's body. It is also drawn again when the
    // component moves in its window. Build the cache as PictureCache (true).
    template <typename PaintPicture>
    void drawOverBackdrop (juce::Graphics& g, juce::Component& component, const Key& key, PaintPicture&& paintPicture,
                           juce::Rectangle<int> within = {})
    {
        const auto place = placeInWindow (component);
        if (place != backdropPlace)
        {
            backdropPlace = place;
            image = {};
        }
        draw (g, component.getWidth(), component.getHeight(), key, [&] (juce::Graphics& picture) {
            paintBackdrop (picture, component);
            paintPicture (picture);
        }, within);
    }

    // Paints, in the component's coordinates, what its ancestors draw under
    // it: their own paint without their children, from the nearest opaque
    // ancestor down. Without an opaque ancestor it starts from the window's
    // body colour.
    static void paintBackdrop (juce::Graphics& g, juce::Component& component);

    // Makes the next draw paint the picture again, for a change its key does
    // not hold.
    void invalidate() { image = {}; }

    // An opaque picture (one that fills every pixel) is kept without alpha.
    explicit PictureCache (bool opaque = false) : format (opaque ? juce::Image::RGB : juce::Image::ARGB) {}

private:
    // The component's bounds in its nearest opaque ancestor, and that
    // ancestor's size.
    static std::array<int, 6> placeInWindow (juce::Component& component);

    // Where a transparent picture holds anything: for each band of rows, the
    // columns from its first pixel that is not clear to its last.
    static juce::RectangleList<int> contentOf (const juce::Image&);

    // Draws the picture's pixels within `part` that hold anything.
    void drawPart (juce::Rectangle<int> part, juce::Graphics&, float scale) const;

    juce::Image::PixelFormat format;
    juce::Image image;
    juce::RectangleList<int> content; // in the image's pixels
    Key cachedKey {};
    std::array<int, 6> backdropPlace {};
};
} // namespace orvo
