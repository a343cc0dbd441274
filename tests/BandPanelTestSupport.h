#pragma once

#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "framework/QuarnHardware.h"
#include "ui/Knob.h"
#include "ui/ModulePanel.h"
#include "ui/displays/CrossoverDisplay.h"
#include "ui/theme/LookAndFeel.h"

#include <gtest/gtest.h>

namespace orvo::test
{
// Sets a parameter from its plain value.
inline void setPlain (OrvoMasterProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Turns a knob to 37 % of its travel and checks that exactly the parameter
// named writes follows it.
inline void expectKnobDrives (OrvoMasterProcessor& processor, Knob& knob, const juce::String& id)
{
    SCOPED_TRACE (id.toStdString());
    ASSERT_NE (knob.attachment, nullptr);
    const double before = processor.apvts.getRawParameterValue (id)->load();
    knob.slider.setValue (knob.slider.proportionOfLengthToValue (0.37), juce::sendNotificationSync);
    EXPECT_NE (knob.slider.getValue(), before);
    EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), knob.slider.getValue(), 1e-3);
}

// Crosses a display's edges as far as their ranges allow: the low one at
// 2 kHz, the high one at 500 Hz.
inline void crossEdges (OrvoMasterProcessor& processor, const juce::String& lowId, const juce::String& highId)
{
    setPlain (processor, lowId, 2000.0f);
    setPlain (processor, highId, 500.0f);
}

// Paints a panel and its display at a size through the checking renderer;
// returns the number of non-finite shapes.
inline int paintPanelCountingNonFinite (ModulePanel& panel, CrossoverDisplay& display, int width, int height)
{
    int nonFinite = paintCountingNonFinite (panel, width, height);
    nonFinite += paintCountingNonFinite (display, display.getWidth(), display.getHeight());
    // Then everything, children included, as the window would.
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    juce::Graphics g (image);
    panel.paintEntireComponent (g, false);
    return nonFinite;
}

// Paints a panel at each size, first with its display's edges in order and
// then crossed, and expects only finite shapes.
inline void expectFiniteAtEverySize (OrvoMasterProcessor& processor, ModulePanel& panel, CrossoverDisplay& display,
                                     const juce::String& lowId, const juce::String& highId,
                                     std::initializer_list<juce::Point<int>> sizes)
{
    for (bool crossed : { false, true })
    {
        if (crossed)
            crossEdges (processor, lowId, highId);
        for (auto size : sizes)
            EXPECT_EQ (paintPanelCountingNonFinite (panel, display, size.x, size.y), 0)
                << size.x << " x " << size.y << (crossed ? " crossed" : "");
    }
}

// The display painted alone at its laid-out size.
inline juce::Image paintDisplay (CrossoverDisplay& display)
{
    juce::Image image;
    EXPECT_EQ (paintCountingNonFinite (display, display.getWidth(), display.getHeight(), &image), 0);
    return image;
}

// How far a pixel is from a colour, as the largest channel difference.
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// Writes the panel at 860 x 688 as the window shows it to the snapshots folder.
inline juce::Image snapshot (ModulePanel& panel, const juce::String& name)
{
    theme::LookAndFeel lookAndFeel;
    panel.setLookAndFeel (&lookAndFeel);
    panel.setBounds (0, 0, 860, 688);
    juce::Image image (juce::Image::ARGB, 860, 688, true);
    {
        juce::Graphics g (image);
        g.fillAll (qv::hw::col::body);
        panel.paintEntireComponent (g, false);
    }
    panel.setLookAndFeel (nullptr);
    EXPECT_TRUE (writeSnapshot (image, name).existsAsFile());
    return image;
}

// Plays the techno loop through a real processor running `module`, calling
// the panel's refresh as the window's timer would, then takes a snapshot.
inline juce::Image playAndSnapshot (EngineUnderTest& engine, int module, ModulePanel& panel, const juce::String& name)
{
    engine->singleModule.store (module);
    engine.prepare (48000.0, 512);
    playThrough (*engine, technoLoop (48000.0, 48000 * 2), [&] { panel.refresh(); });
    return snapshot (panel, name);
}
} // namespace orvo::test
