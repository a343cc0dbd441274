#pragma once

namespace orvo
{
// Placeholder until the detector lands.
class TruePeakDetector
{
public:
    int phaseCount = 4;
    void setPhases (int p) { phaseCount = p; }
};
} // namespace orvo
