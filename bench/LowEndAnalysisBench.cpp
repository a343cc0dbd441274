#include "ui/displays/LowEndAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
// One window tick of the Low End panel: the whole 16384-sample output ring
// through the transform, the kick search and the four correlation filters.
void lowEndAnalysisTick (benchmark::State& state)
{
    auto ring = std::make_unique<orvo::ScopeBuffer>();
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        const float kick = 0.5f * std::sin (2.0f * 3.14159265f * 52.0f * (float) i / 48000.0f);
        ring->left[i] = kick + noise (rng);
        ring->right[i] = kick + noise (rng);
    }

    orvo::LowEndAnalysis analysis;
    for (auto _ : state)
    {
        analysis.update (*ring, 48000.0, 1.0f);
        benchmark::DoNotOptimize (analysis.kickHz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (lowEndAnalysisTick)->Unit (benchmark::kMillisecond);
} // namespace
