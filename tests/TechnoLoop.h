#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A few bars of a plain techno loop at 126 BPM: a kick falling onto 52 Hz,
// an off-beat bass on 98 Hz with a little width, closed hats, a chord and a
// quiet noise bed.
inline juce::AudioBuffer<float> technoLoop (double rate, int numSamples)
{
    constexpr double pi = 3.14159265358979323846;
    juce::AudioBuffer<float> out (2, numSamples);
    juce::Random random (126);
    const double beat = rate * 60.0 / 126.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = std::fmod ((double) i, beat) / rate;
        const double kickPhase = 2.0 * pi * (52.0 * t + 108.0 * 0.012 * (1.0 - std::exp (-t / 0.012)));
        const double kick = 0.7 * std::exp (-t / 0.18) * std::sin (kickPhase);

        const double offbeat = std::fmod ((double) i + beat / 2.0, beat) / rate;
        const double bassEnv = std::exp (-offbeat / 0.09);
        const double bassL = 0.3 * bassEnv * std::sin (2.0 * pi * 98.0 * i / rate);
        const double bassR = 0.3 * bassEnv * std::sin (2.0 * pi * 98.0 * i / rate + 0.5);

        const double hatEnv = std::exp (-std::fmod ((double) i + beat / 2.0, beat / 2.0) / rate / 0.015);
        const double hat = 0.06 * hatEnv * (random.nextFloat() * 2.0 - 1.0);

        const double chord = 0.08 * (std::sin (2.0 * pi * 220.0 * i / rate) + std::sin (2.0 * pi * 261.6 * i / rate)
                                     + std::sin (2.0 * pi * 329.6 * i / rate));
        const double bedL = 0.05 * (random.nextFloat() * 2.0 - 1.0), bedR = 0.05 * (random.nextFloat() * 2.0 - 1.0);
        out.setSample (0, i, (float) (kick + bassL + hat + chord + bedL));
        out.setSample (1, i, (float) (kick + bassR + 0.8 * hat + chord + bedR));
    }
    return out;
}

// Plays the loop through the processor in 512-sample blocks and calls
// `tick` after every 33 ms of audio, as the window's timer would.
template <typename Processor, typename Tick>
void playThrough (Processor& processor, const juce::AudioBuffer<float>& audio, Tick&& tick)
{
    juce::MidiBuffer midi;
    const int tickSamples = (int) (0.033 * processor.getSampleRate());
    int sinceTick = 0;
    for (int start = 0; start + 512 <= audio.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, 512);
        processor.processBlock (block, midi);
        sinceTick += 512;
        if (sinceTick >= tickSamples)
        {
            sinceTick -= tickSamples;
            tick();
        }
    }
}
