#pragma once
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "PluginProcessor.h"
#include "ui/PluginEditor.h"

namespace orvo::uitest
{
// Handles the messages and X events that are waiting, for about this long.
void pumpMessages (int milliseconds);

// Runs a command line of xdotool; false when it is not installed or fails.
bool xdotool (const juce::String& arguments);
bool haveXdotool();

// The whole window painted into an image, as the framework paints it.
juce::Image snapshot (juce::Component&);
// Writes the image as <build>/snapshots/<name>.png for a person to look at.
void writeSnapshot (const juce::Image&, const juce::String& name);

// Both colours within tolerance per channel.
::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance);

// Input through the window's peer, as the platform delivers it.
void clickAt (juce::Component& window, juce::Point<int> position);
void pressKey (juce::Component& window, const juce::KeyPress& key);

// A processor and its window. On the desktop the window sits inside a frame of
// its own, as a host embeds it: keys reach it only while it holds the focus.
class WindowTest : public ::testing::Test
{
protected:
    void TearDown() override;

    OrvoMasterEditor& open();
    // Puts the open window, in its frame, on the X display with its top left
    // corner there and waits until it is shown.
    void showOnDesktop (juce::Point<int> topLeft = { 40, 40 });
    void close();

    OrvoMasterProcessor processor;
    std::unique_ptr<OrvoMasterEditor> editor;
    std::unique_ptr<juce::Component> hostFrame;
};
} // namespace orvo::uitest
