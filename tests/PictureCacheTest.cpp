#include "PluginProcessor.h"
#include "ui/displays/PictureCache.h"
#include "ui/displays/ResonanceDisplay.h"
#include "framework/QuarnHardware.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::Colour leftColour { 0xFF802020 }, rightColour { 0xFF203080 }, markColour { 0xFF20A040 };

// A window whose body differs between its halves, so a picture shows where
// its backdrop was taken from.
struct TwoColourWindow : juce::Component
{
    TwoColourWindow() { setOpaque (true); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (leftColour);
        g.setColour (rightColour);
        g.fillRect (getLocalBounds().withTrimmedLeft (getWidth() / 2));
    }
};

// A transparent panel that paints a small mark at its own origin.
struct MarkedPanel : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (markColour);
        g.fillRect (0, 0, 3, 3);
    }
};

juce::Image paintAlone (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}
} // namespace

// An opaque display's picture keeps, in the corners its rounded pocket leaves
// free, what its window and panel paint under it, and takes it again when it
// moves within the window.
TEST (PictureCacheBackdrop, CornersShowWhatLiesUnderTheDisplay)
{
    orvo::OrvoMasterProcessor processor;
    TwoColourWindow window;
    MarkedPanel panel;
    orvo::ResonanceDisplay display (processor);
    window.setBounds (0, 0, 1000, 400);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 1000, 400);
    panel.addAndMakeVisible (display);
    ASSERT_TRUE (display.isOpaque());

    display.setBounds (0, 50, 400, 300);
    auto image = paintAlone (display);
    EXPECT_EQ (image.getPixelAt (399, 0), leftColour);
    EXPECT_EQ (image.getPixelAt (0, 299), leftColour);
    EXPECT_EQ (image.getPixelAt (200, 150).getARGB(), image.getPixelAt (200, 150).withAlpha (1.0f).getARGB());
    EXPECT_NE (image.getPixelAt (200, 150), leftColour);   // the pocket covers the rest

    // The same size in the other half of the window, and at the panel's mark.
    display.setBounds (600, 50, 400, 300);
    image = paintAlone (display);
    EXPECT_EQ (image.getPixelAt (399, 299), rightColour);
    display.setBounds (0, 0, 400, 300);
    image = paintAlone (display);
    EXPECT_EQ (image.getPixelAt (0, 0), markColour);
    EXPECT_EQ (image.getPixelAt (399, 0), leftColour);
}

// Without a window under it, an opaque display starts from the body colour.
TEST (PictureCacheBackdrop, AloneItStartsFromTheBodyColour)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonanceDisplay display (processor);
    display.setBounds (0, 0, 400, 300);
    const auto image = paintAlone (display);
    EXPECT_EQ (image.getPixelAt (0, 0), qv::hw::col::body);
    EXPECT_EQ (image.getPixelAt (399, 299), qv::hw::col::body);
}

// A transparent picture, such as an overlay of marks, draws every pixel it
// holds exactly as painting it directly would, wherever the marks lie, and
// nothing where it holds nothing.
TEST (PictureCacheOverlay, DrawsEveryPixelItHoldsAndOnlyThose)
{
    const int w = 300, h = 200;
    const auto paintMarks = [] (juce::Graphics& g) {
        g.setColour (markColour);
        g.fillRect (0, 0, 1, 1);
        g.fillRect (w - 1, h - 1, 1, 1);
        g.fillRect (w - 1, 17, 1, 1);
        g.setColour (rightColour.withAlpha (0.5f));
        g.drawLine (40.3f, 30.0f, 210.7f, 150.2f, 1.5f);
        g.fillEllipse (120.0f, 5.0f, 9.0f, 4.0f);
    };
    const auto withBackdrop = [&] (const std::function<void (juce::Graphics&)>& draw) {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (leftColour);
        draw (g);
        return image;
    };

    const auto direct = withBackdrop (paintMarks);
    orvo::PictureCache overlay;
    const auto cached = withBackdrop ([&] (juce::Graphics& g) { overlay.draw (g, w, h, {}, paintMarks); });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ (cached.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << ", " << y;

    // Under an area the marks do not reach, the picture leaves the backdrop.
    const auto aside = withBackdrop ([&] (juce::Graphics& g) {
        overlay.draw (g, w, h, {}, paintMarks, { 200, 20, 50, 50 });
    });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ (aside.getPixelAt (x, y), leftColour) << x << ", " << y;
}
