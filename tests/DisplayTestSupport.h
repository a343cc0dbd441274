#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace orvo::test
{
inline bool finite (juce::Point<float> p) { return std::isfinite (p.x) && std::isfinite (p.y); }

inline bool finite (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (! (std::isfinite (it.x1) && std::isfinite (it.y1) && std::isfinite (it.x2) && std::isfinite (it.y2)
               && std::isfinite (it.x3) && std::isfinite (it.y3)))
            return false;
    return true;
}

// The vertices of a path, in order (curves do not occur in the displays' paths).
inline std::vector<juce::Point<float>> vertices (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

// A software renderer that counts every shape handed to it with a
// coordinate that is not a finite number.
class FiniteCheckingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    using juce::LowLevelGraphicsSoftwareRenderer::fillRect;

    int nonFinite = 0;

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        note (test::finite (path) && finiteTransform (t));
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        note (finiteRect (r));
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (const auto& r : list)
            note (finiteRect (r));
        LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }
    void drawLine (const juce::Line<float>& line) override
    {
        note (test::finite (line.getStart()) && test::finite (line.getEnd()));
        LowLevelGraphicsSoftwareRenderer::drawLine (line);
    }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        note (finiteTransform (t));
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    void note (bool ok) { nonFinite += ok ? 0 : 1; }
    static bool finiteRect (const juce::Rectangle<float>& r)
    {
        return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
    }
    static bool finiteTransform (const juce::AffineTransform& t)
    {
        return std::isfinite (t.mat00) && std::isfinite (t.mat01) && std::isfinite (t.mat02)
            && std::isfinite (t.mat10) && std::isfinite (t.mat11) && std::isfinite (t.mat12);
    }
};

// Paints a component at the given size into an image; returns the number of
// non-finite shapes it drew.
inline int paintCountingNonFinite (juce::Component& component, int width, int height, juce::Image* out = nullptr)
{
    component.setBounds (0, 0, width, height);
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true, juce::SoftwareImageType());
    FiniteCheckingRenderer renderer (image);
    {
        juce::Graphics g (renderer);
        component.paint (g);
    }
    if (out != nullptr)
        *out = image;
    return renderer.nonFinite;
}

// The sizes every display must survive: nothing, a dot, a thumbnail, a
// short strip and a large panel.
inline const juce::Point<int> displaySizes[] { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 } };

// Writes an image as PNG beside the test executable's folder, for a person to look at.
inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getParentDirectory().getChildFile ("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

// A mouse event on a component, as the framework would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int clicks = 1,
                                 juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, clicks, false);
}
} // namespace orvo::test
