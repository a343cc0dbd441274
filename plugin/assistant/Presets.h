#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvo
{

struct TechnoProfile;

// A factory preset: the parameters it sets, as (identifier, plain value) pairs
// in the order they are applied. Everything it does not list is left at the
// default the program change gives it.
struct Preset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
    juce::String category; // empty for "Default"
};

// The 29 factory presets; the index is the host's program number.
// Built once, then shared read-only by every instance.
const std::vector<Preset>& getFactoryPresets();

// The preset a techno target profile stands for (its name, category
// "Techno targets" and the pairs derived from the profile's settings).
Preset presetFromProfile (const TechnoProfile& profile);

} // namespace orvo
