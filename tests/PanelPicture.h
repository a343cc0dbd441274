#pragma once

#include "framework/QuarnHardware.h"
#include "ui/theme/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace orvo::test
