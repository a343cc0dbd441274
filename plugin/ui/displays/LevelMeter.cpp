#include "LevelMeter.h"

namespace orvo
{
LevelMeter::LevelMeter (juce::String caption) : name (std::move (caption))
{
    setName (name);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setLevels (float, float) {}
} // namespace orvo
