#include "PluginProcessor.h"
#include "ui/displays/ResonanceDisplay.h"
#include "framework/QuarnHardware.h"

#include <gtest/gtest.h>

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
