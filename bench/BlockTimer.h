#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

// Times each block of a benchmark loop and reports x_realtime (audio seconds
// per second spent in the timed calls), worst_block and p99_block (the slowest
// block and the 99th percentile as fractions of a block's audio duration, by
// the clock), and worst_block_cpu (the slowest block by the thread's own CPU
// time, which a preemption by another process does not inflate).
class BlockTimer
{
public:
    explicit BlockTimer (double secondsPerBlock) : blockSeconds (secondsPerBlock) {}

    // Runs process once and returns how long it took in seconds.
    template <typename Process>
    double time (Process&& process)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        process();
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        worstCpuSeconds = std::max (worstCpuSeconds, threadCpuSeconds() - cpuStart);
        worstSeconds = std::max (worstSeconds, seconds);
        totalSeconds += seconds;
        blockTimes.push_back (seconds);
        return seconds;
    }

    void report (benchmark::State& state)
    {
        const auto blocks = blockTimes.size();
        state.counters["x_realtime"] = totalSeconds > 0.0 ? static_cast<double> (blocks) * blockSeconds / totalSeconds : 0.0;
        state.counters["worst_block"] = worstSeconds / blockSeconds;
        state.counters["worst_block_cpu"] = worstCpuSeconds / blockSeconds;
        if (blocks > 0)
        {
            const auto rank = blockTimes.begin() + static_cast<std::ptrdiff_t> ((blocks - 1) * 99 / 100);
            std::nth_element (blockTimes.begin(), rank, blockTimes.end());
            state.counters["p99_block"] = *rank / blockSeconds;
        }
    }

private:
    static double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    double blockSeconds;
    double worstSeconds = 0.0, worstCpuSeconds = 0.0, totalSeconds = 0.0;
    std::vector<double> blockTimes;
};
