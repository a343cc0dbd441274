/*
 * Runs the GoogleTest cases inside one JUCE GUI runtime that outlives them all.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "XErrorHandler.h"

int main (int argc, char** argv)
{
    orvo::uitest::installQuietXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
