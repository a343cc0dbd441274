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

    template <typename PaintPicture>
    void draw (juce::Graphics& g, int width, int height, const Key& key, PaintPicture&& paintPicture)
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
        }
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }

    // An opaque picture (one that fills every pixel) is kept without alpha.
    explicit PictureCache (bool opaque = false) : format (opaque ? juce::Image::RGB : juce::Image::ARGB) {}

private:
    juce::Image::PixelFormat format;
    juce::Image image;
    Key cachedKey {};
};
} // namespace orvo
