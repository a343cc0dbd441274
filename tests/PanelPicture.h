#pragma once

#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "framework/QuarnHardware.h"
#include "ui/ModulePanel.h"
#include "ui/theme/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvo::test
{
// A panel painted as the window shows it: with the window's look-and-feel,
// over the window body (panels draw no background of their own).
inline juce::Image paintPanel (juce::Component& panel)
{
    theme::LookAndFeel lookAndFeel;
    panel.setLookAndFeel (&lookAndFeel);
    juce::Image image (juce::Image::ARGB, juce::jmax (panel.getWidth(), 1), juce::jmax (panel.getHeight(), 1), true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (qv::hw::col::body);
        panel.paintEntireComponent (g, false);
    }
    panel.setLookAndFeel (nullptr);
    return image;
}

// Plays two seconds of the techno loop through the processor with `module`
// selected, calling `tick` every 33 ms of audio as the window's timer calls
// the panel, then paints the panel at its default size (860 x 688) and
// writes it as PNG.
inline juce::Image panelPicture (EngineUnderTest& engine, ModulePanel& panel, int module, const juce::String& name,
                                 const std::function<void()>& tick)
{
    engine->singleModule.store (module);
    engine.prepare (48000.0, 512);
    playThrough (*engine, technoLoop (48000.0, 48000 * 2), tick);

    panel.setSize (860, 688);
    auto image = paintPanel (panel);
    EXPECT_TRUE (writeSnapshot (image, name).existsAsFile());
    return image;
}
} // namespace orvo::test
