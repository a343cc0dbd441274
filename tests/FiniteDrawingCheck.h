#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <utility>
#include <vector>

// Paints a component into an image through a software renderer that counts
// every fill, stroke, line, glyph and transform carrying a NaN or an
// infinity, so a display can be checked at awkward sizes.
class FiniteCheckingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
    using juce::LowLevelGraphicsSoftwareRenderer::fillRect;

    int nonFinite = 0;
    int drawCalls = 0;

    void fillRect (const juce::Rectangle<float>& r) override
    {
        check (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (const auto& r : list)
            check (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        checkTransform (t);
        for (juce::Path::Iterator it (path); it.next();)
            check (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void drawLine (const juce::Line<float>& line) override
    {
        check (line.getStartX(), line.getStartY(), line.getEndX(), line.getEndY());
        LowLevelGraphicsSoftwareRenderer::drawLine (line);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        checkTransform (t);
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        checkTransform (t);
        LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

private:
    template <typename... Values>
    void check (Values... values)
    {
        ++drawCalls;
        if (! (std::isfinite (values) && ...))
            ++nonFinite;
    }

    void checkTransform (const juce::AffineTransform& t)
    {
        check (t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12);
    }
};

struct FinitePaintResult
{
    juce::Image image;
    int nonFinite = 0;
    int drawCalls = 0;
};

// Sizes the component to w x h and calls its paint once, whatever the size.
inline FinitePaintResult paintChecked (juce::Component& component, int w, int h)
{
    component.setSize (w, h);
    FinitePaintResult result;
    result.image = juce::Image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true,
                                juce::SoftwareImageType());
    FiniteCheckingRenderer renderer (result.image);
    {
        juce::Graphics g (renderer);
        component.paint (g);
    }
    result.nonFinite = renderer.nonFinite;
    result.drawCalls = renderer.drawCalls;
    return result;
}

// The sizes every display must survive, from nothing to a large panel.
inline const std::vector<std::pair<int, int>>& awkwardDisplaySizes()
{
    static const std::vector<std::pair<int, int>> sizes { { 0, 0 }, { 1, 1 }, { 10, 10 }, { 240, 60 }, { 800, 648 } };
    return sizes;
}
