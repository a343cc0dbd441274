#pragma once

namespace orvo
{
// Placeholder until the engine lands.
struct LinearRamp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, rampSteps = 0;
};
} // namespace orvo
