#pragma once
#include <atomic>

namespace orvo
{
// Placeholder until the meter lands.
class LoudnessMeter
{
public:
    std::atomic<float> momentary { -100.0f }, shortTerm { -100.0f }, integrated { -100.0f }, truePeak { 0.0f };
    std::atomic<bool> resetRequested { false };

    void prepare (double) {}
    void process (const float*, const float*, int) {}
};
} // namespace orvo
