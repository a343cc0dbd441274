/*
 * Drives a plugin window from tests without the framework's usual message loop. The fixture builds
 * an editor on its own processor, embeds it in a desktop frame on request, and the input helpers
 * hand clicks and keys straight to the window's peer. Waiting goes through pumpMessages, so
 * callbacks run while a test waits. A test calls open before showOnDesktop, which dereferences the
 * editor.
 */
#include "WindowHarness.h"

#include <cstdlib>

namespace juce
{
// The framework's own dispatch step (used by its message loop); true when it
// handled something.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvo::uitest
{
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // The time limit is checked between messages, so a slow handler can overrun it; the 1 ms sleep
    // avoids spinning while the queue is empty.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool haveXdotool()
{
    return std::system ("command -v xdotool > /dev/null 2>&1") == 0;
}

bool xdotool (const juce::String& arguments)
{
    const auto command = "xdotool " + arguments;
    return std::system (command.toRawUTF8()) == 0;
}

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

void writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (ORVO_SNAPSHOT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // JUCE's output stream appends to an existing file, so an older snapshot has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    ASSERT_TRUE (stream.openedOk() && png.writeImageToStream (image, stream)) << file.getFullPathName();
}

::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Alpha is not compared. With tolerance 2, a red of 100 matches 102 but not 103.
    const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                      && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                      && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (false) << ", expected "
                                         << expected.toDisplayString (false) << " within " << tolerance;
}

void clickAt (juce::Component& window, juce::Point<int> position)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr) << "the window is not on the desktop";
    // The peer may belong to the enclosing frame, so the position is converted to that component's
    // coordinates.
    const auto at = peer->getComponent().getLocalPoint (&window, position).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    using Source = juce::MouseInputSource;
    // Move, press and release carry rising times; the first places the pointer with no button
    // held.
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure, Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            Source::defaultPressure, Source::defaultOrientation, time + 1);
    peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure, Source::defaultOrientation, time + 2);
}

void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr) << "the window is not on the desktop";
    peer->handleKeyPress (key);
}

void WindowTest::TearDown()
{
    close();
}

OrvoMasterEditor& WindowTest::open()
{
    editor = std::make_unique<OrvoMasterEditor> (processor);
    return *editor;
}

void WindowTest::showOnDesktop (juce::Point<int> topLeft)
{
    hostFrame = std::make_unique<juce::Component>();
    hostFrame->setBounds (juce::Rectangle<int> (topLeft.x, topLeft.y, editor->getWidth(), editor->getHeight()));
    hostFrame->addAndMakeVisible (*editor);
    hostFrame->addToDesktop (0);
    hostFrame->setVisible (true);
    // Gives the display about a second at most, 100 rounds of 10 ms, to show the window.
    for (int i = 0; i < 100 && ! editor->isShowing(); ++i)
        pumpMessages (10);
    pumpMessages (150);
}

void WindowTest::close()
{
    // The editor goes before its parent frame, which holds it as a child without owning it.
    editor.reset();
    hostFrame.reset();
    pumpMessages (0);
}
} // namespace orvo::uitest
