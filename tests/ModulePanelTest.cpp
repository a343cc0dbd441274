/*
 * Checks how a module panel divides its area and hands the pieces to a subclass. ProbePanel
 * records the two rectangles it gets from layout and counts strip paints, so the tests can read
 * back what the base class did. Each test creates its own processor before the panel, because the
 * panel is constructed from it and must be destroyed first.
 */
#include "PluginProcessor.h"
#include "ui/ModulePanel.h"
#include "ui/theme/Theme.h"

#include <gtest/gtest.h>

namespace
{
// The smallest concrete panel: remembers what the frame handed it.
struct ProbePanel : orvo::ModulePanel
{
    using ModulePanel::ModulePanel;
    juce::Rectangle<int> controls, strip;
    int stripPaints = 0;

    void refresh() override {}
    void layout (juce::Rectangle<int> c, juce::Rectangle<int> s) override { controls = c; strip = s; }
    void paintStrip (juce::Graphics&, juce::Rectangle<int>) override { ++stripPaints; }
};
} // namespace

TEST (ModulePanelFrame, ZonesAtWindowSizesAndTinyPanels)
{
    orvo::OrvoMasterProcessor processor;
    ProbePanel panel (processor, orvo::theme::moduleColours[1], "Low end.", "le_chan");

    struct Case { int w, h; juce::Rectangle<int> controls, strip, box; };
    // In the two tall cases the strip takes the bottom 200 pixels, 8 stay free above it and the
    // controls start at 32: 688 - 200 - 8 - 32 = 448. At 300 x 220 only 12 rows remain above that
    // gap, so the controls get no height and the box shrinks to 8.
    for (auto c : { Case { 860, 688, { 0, 32, 860, 448 }, { 0, 488, 860, 200 }, { 740, 0, 120, 28 } },
                    Case { 800, 648, { 0, 32, 800, 408 }, { 0, 448, 800, 200 }, { 680, 0, 120, 28 } },
                    Case { 300, 220, { 0, 12, 300, 0 }, { 0, 20, 300, 200 }, { 180, 0, 120, 8 } },
                    Case { 100, 150, { 0, 0, 100, 0 }, { 0, 0, 100, 150 }, { 0, 0, 100, 0 } } })
    {
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.controls, c.controls) << c.w << "x" << c.h;
        EXPECT_EQ (panel.strip, c.strip) << c.w << "x" << c.h;
        EXPECT_EQ (panel.channelBox->getBounds(), c.box) << c.w << "x" << c.h;
    }
}

TEST (ModulePanelFrame, ChannelBoxIsBoundOnlyWhenThePanelHasAChannel)
{
    orvo::OrvoMasterProcessor processor;
    // 1.0 is a normalised value and picks the last choice. It is set before the panel exists, so
    // the box has to pick up the current value.
    processor.apvts.getParameter ("dyn_chan")->setValueNotifyingHost (1.0f);   // Side

    ProbePanel withChannel (processor, orvo::theme::moduleColours[2], "Dynamics.", "dyn_chan");
    ASSERT_NE (withChannel.channelBox, nullptr);
    EXPECT_TRUE (withChannel.channelBox->isVisible());
    EXPECT_EQ (withChannel.channelBox->combo.getNumItems(), 3);
    EXPECT_EQ (withChannel.channelBox->combo.getText(), "Side");
    EXPECT_TRUE (withChannel.channelBox->combo.getTooltip().startsWith ("Stereo: the whole signal."));

    // Item ids count from 1 and raw choice values from 0, so id 2 gives 1.0. The synchronous
    // notification changes the parameter before the next line reads it.
    withChannel.channelBox->combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("dyn_chan")->load(), 1.0f);
    withChannel.channelBox->combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("dyn_chan")->load(), 0.0f);

    ProbePanel without (processor, orvo::theme::moduleColours[0], "Equalizer.", "");
    EXPECT_EQ (without.channelBox, nullptr);
}

TEST (ModulePanelFrame, StripPocketIsPaintedOnlyWhenShown)
{
    orvo::OrvoMasterProcessor processor;
    ProbePanel panel (processor, orvo::theme::moduleColours[6], "Maximizer.", "");
    panel.setSize (400, 300);

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    EXPECT_EQ (panel.stripPaints, 1);
    // The header area is left transparent; the middle of the strip holds the pocket fill.
    EXPECT_EQ (image.getPixelAt (200, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 200).getAlpha(), 255);

    panel.showStrip = false;
    // Wipes the pocket left by the first pass, or the last alpha check would read old pixels.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
    }
    EXPECT_EQ (panel.stripPaints, 1);
    EXPECT_EQ (image.getPixelAt (200, 200).getAlpha(), 0);
}
