#pragma once
#include <juce_core/juce_core.h>

namespace qv
{
// Placeholder until the link lands.
class QuarnLink
{
public:
    QuarnLink (const juce::String& productName, const juce::String& instanceId) : name (productName), id (instanceId) {}
    juce::String name, id;
};
} // namespace qv
