#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE runtime for the whole test run: processors start timers and
// post asynchronous updates, which need the message manager.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
