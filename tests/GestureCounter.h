#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Counts what a parameter reports to its listeners (and so to the host).
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter* p) : parameter (p) { parameter->addListener (this); }
    // The parameter must outlive this object, because it is used again here.
    ~GestureCounter() override { parameter->removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++changes;
        if (begins - ends != 1)
            ++changesOutsideGesture;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            if (begins - ends > 0)
                ++nestedBegins;
            ++begins;
        }
        else
            ++ends;
    }

    juce::AudioProcessorParameter* parameter;
    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;
    // Begins that arrived while a gesture on the parameter was still open.
    int nestedBegins = 0;
};
