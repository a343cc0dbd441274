#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// Times each block of a benchmark loop by the clock and reports x_realtime
// (audio seconds per second spent in the timed calls) and worst_block (the
// slowest block as a fraction of its audio duration).
class BlockTimer
{
public:
    explicit BlockTimer (double secondsPerBlock) : blockSeconds (secondsPerBlock) {}

    // Runs process once and returns how long it took in seconds.
    template <typename Process>
    double time (Process&& process)
    {
        const auto start = std::chrono::steady_clock::now();
        process();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        worstSeconds = std::max (worstSeconds, seconds);
        totalSeconds += seconds;
        ++blocks;
        return seconds;
    }

    void report (benchmark::State& state) const
    {
        state.counters["x_realtime"] = totalSeconds > 0.0 ? static_cast<double> (blocks) * blockSeconds / totalSeconds : 0.0;
        state.counters["worst_block"] = worstSeconds / blockSeconds;
    }

private:
    double blockSeconds;
    double worstSeconds = 0.0, totalSeconds = 0.0;
    long long blocks = 0;
};
