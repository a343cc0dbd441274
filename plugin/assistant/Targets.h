#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvo
{

// One mastering target: loudness, ceiling, tonal curve over the ten octave
// zones (dB relative to the middle zones) and the module settings of a style.
struct TechnoProfile
{
    juce::String name;
    juce::String bpmText;
    juce::String description;
    float lufs = 0.0f;
    float ceiling = -1.0f;
    float monoHz = 120.0f;
    float curve[10] {};
    float clipAmount = 0.0f;
    float clipSoft = 0.0f;
    float lePunch = 0.0f;
    float leSustain = 0.0f;
    float leHarm = 0.0f;
    float midWidth = 0.0f;
    float highWidth = 0.0f;
    float ratio = 1.0f;
    float exciterHighs = 0.0f;
    bool vinyl = false;
};

// The ten techno profiles, in list order; their count is the profile count.
const std::vector<TechnoProfile>& getTechnoProfiles();

} // namespace orvo
