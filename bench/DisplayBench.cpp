#include "PluginProcessor.h"
#include "ui/displays/FrequencyAxis.h"
#include "ui/displays/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

// The window's spectrum work per 33 ms tick: one analyser update (both
// channels of a capture ring, transform, smoothing) and the path its display
// draws at a typical plot width; the Equalizer's display does this twice.
namespace
{
void fillRing (orvo::ScopeBuffer& ring, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        const float tone = 0.3f * std::sin (0.05f * (float) i);
        ring.left[i] = tone + noise (rng);
        ring.right[i] = tone + noise (rng);
    }
    ring.writePos.store (1234);
}

void analyserUpdateAndPath (benchmark::State& state)
{
    const int rings = (int) state.range (0);
    auto input = std::make_unique<orvo::ScopeBuffer>();
    auto output = std::make_unique<orvo::ScopeBuffer>();
    fillRing (*input, 1);
    fillRing (*output, 2);
    orvo::SpectrumAnalyzer inputAnalyzer, outputAnalyzer;
    const auto area = orvo::axis::plotArea ({ 0.0f, 0.0f, 800.0f, 420.0f });

    for (auto _ : state)
    {
        outputAnalyzer.update (*output, 48000.0);
        auto path = outputAnalyzer.createPath (area, -90.0f, 0.0f, false);
        benchmark::DoNotOptimize (path);
        if (rings == 2)
        {
            inputAnalyzer.update (*input, 48000.0);
            auto filled = inputAnalyzer.createPath (area, -90.0f, 0.0f, true);
            benchmark::DoNotOptimize (filled);
        }
    }
}
BENCHMARK (analyserUpdateAndPath)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
