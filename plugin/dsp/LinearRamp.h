#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orvo
{
// Linear gain smoother: a new target is reached in a fixed number of samples.
// Targets that differ from the current one only by float rounding start no ramp.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0; // samples left in the running ramp
    float step = 0.0f;
    int rampSteps = 0; // ramp length in samples

    void reset (double rate, double seconds) noexcept
    {
        rampSteps = (int) std::floor (seconds * rate);
        current = target;
        countdown = 0;
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (nearlyEqual (value, target))
            return;

        if (rampSteps <= 0)
        {
            setCurrentAndTarget (value);
            return;
        }

        target = value;
        countdown = rampSteps;
        step = (value - current) / (float) rampSteps;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        // The last step lands on the target exactly, whatever the rounding of the steps.
        if (--countdown == 0)
            current = target;
        else
            current += step;
        return current;
    }

    bool isRamping() const noexcept { return countdown > 0; }

    static bool nearlyEqual (float a, float b) noexcept
    {
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;

        const float difference = std::abs (a - b);
        return difference <= FLT_MIN || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
    }
};
} // namespace orvo
