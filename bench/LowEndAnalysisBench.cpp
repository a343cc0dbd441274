#include "PluginProcessor.h"
#include "ui/displays/LowEndDisplay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
void fillRing (orvo::ScopeBuffer& ring)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        const float kick = 0.5f * std::sin (2.0f * 3.14159265f * 52.0f * (float) i / 48000.0f);
        ring.left[i] = kick + noise (rng);
        ring.right[i] = kick + noise (rng);
    }
}

// One window tick of the Low End panel's analysis: the whole 16384-sample
// output ring through the transform, the kick search and the four
// correlation filters.
void lowEndAnalysisTick (benchmark::State& state)
{
    auto ring = std::make_unique<orvo::ScopeBuffer>();
    fillRing (*ring);
    orvo::LowEndAnalysis analysis;
    for (auto _ : state)
    {
        analysis.update (*ring, 48000.0, 1.0f);
        benchmark::DoNotOptimize (analysis.kickHz);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (lowEndAnalysisTick)->Unit (benchmark::kMillisecond);

// The analysis plus one paint of the display at its default size (860 x 448)
// in the software renderer: the panel's whole work per 33 ms tick.
void lowEndPanelTickWithPaint (benchmark::State& state)
{
    auto processor = std::make_unique<orvo::OrvoMasterProcessor>();
    fillRing (processor->outputScope);
    orvo::LowEndDisplay display (*processor);
    display.setSize (860, 448);
    juce::Image image (juce::Image::ARGB, 860, 448, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        display.analysis.update (processor->outputScope, 48000.0, 1.0f);
        juce::Graphics g (image);
        display.paint (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (lowEndPanelTickWithPaint)->Unit (benchmark::kMillisecond);
} // namespace
