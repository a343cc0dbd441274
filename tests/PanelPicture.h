#pragma once

#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "framework/QuarnHardware.h"
#include "ui/ModulePanel.h"
#include "ui/theme/LookAndFeel.h"

#include <functional>

namespace orvo::test
{
// Plays two seconds of the techno loop through the processor with `module`
// selected, calling `tick` every 33 ms of audio as the window's timer calls
// the panel, then paints the panel at its default size (860 x 688) over the
// window body in the window's look-and-feel and writes it as PNG.
inline juce::Image panelPicture (EngineUnderTest& engine, ModulePanel& panel, int module, const juce::String& name,
                                 const std::function<void()>& tick)
{
    engine->singleModule.store (module);
    engine.prepare (48000.0, 512);
    playThrough (*engine, technoLoop (48000.0, 48000 * 2), tick);

    theme::LookAndFeel lookAndFeel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (860, 688);
    juce::Image image (juce::Image::ARGB, 860, 688, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (qv::hw::col::body);
        panel.paintEntireComponent (g, false);
    }
    panel.setLookAndFeel (nullptr);
    EXPECT_TRUE (writeSnapshot (image, name).existsAsFile());
    return image;
}
} // namespace orvo::test
