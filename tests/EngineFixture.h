#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>
#include <functional>
#include <memory>

// A processor driven the way a host drives it, with a few shortcuts for tests.
struct EngineUnderTest
{
    std::unique_ptr<orvo::OrvoMasterProcessor> processor = std::make_unique<orvo::OrvoMasterProcessor>();
    juce::MidiBuffer midi;

    orvo::OrvoMasterProcessor& operator*() { return *processor; }
    orvo::OrvoMasterProcessor* operator->() { return processor.get(); }

    // Sets a parameter from its plain value; returns the raw value it now holds.
    float set (const juce::String& identifier, float plainValue)
    {
        auto* parameter = processor->apvts.getParameter (identifier);
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "no parameter " << identifier;
            return 0.0f;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        return processor->apvts.getRawParameterValue (identifier)->load();
    }

    void prepare (double rate, int block) { processor->prepareToPlay (rate, block); }

    void process (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); }

    // Processes the buffer in consecutive host blocks whose sizes come from nextSize.
    void processInBlocks (juce::AudioBuffer<float>& buffer, const std::function<int()>& nextSize)
    {
        for (int start = 0; start < buffer.getNumSamples();)
        {
            const int n = juce::jmin (nextSize(), buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            process (block);
            start += n;
        }
    }

    void processInBlocks (juce::AudioBuffer<float>& buffer, int blockSize)
    {
        processInBlocks (buffer, [blockSize] { return blockSize; });
    }
};

// Seeded noise plus a sine, at about -12 dBFS, different in the two channels.
inline juce::AudioBuffer<float> testSignal (int numSamples, int seed = 1, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.15f * (random.nextFloat() * 2.0f - 1.0f)
                                         + 0.1f * std::sin (0.031f * (float) i * (float) (ch + 1)));
    return buffer;
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels = 2)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < channels; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Index of the first sample where the two buffers differ, or -1.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                return i;
    return -1;
}

constexpr int numModules = 12;
// Module indices to run, including one outside the table (gains only).
constexpr int modulesAndOutside[] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
