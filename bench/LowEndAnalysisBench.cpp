#include "PluginProcessor.h"
#include "ui/LowEndPanel.h"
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

// Notes the areas the display asks to repaint, as the window collects them.
struct RepaintedAreas : juce::CachedComponentImage
{
    explicit RepaintedAreas (juce::RectangleList<int>& list) : areas (list) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.add ({ 0, 0, 1 << 16, 1 << 16 }); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return false; }
    void releaseResources() override {}
    juce::RectangleList<int>& areas;
};

// One tick of the Low End panel as the window runs it with music playing: a
// new 33 ms of noise and kick in the ring, the panel's refresh, and a paint
// of only the areas that refresh asked to repaint.
void lowEndPanelMovingTick (benchmark::State& state)
{
    auto processor = std::make_unique<orvo::OrvoMasterProcessor>();
    fillRing (processor->outputScope);
    orvo::LowEndPanel panel (*processor);
    panel.setSize (860, 688);
    auto& display = panel.display;
    juce::RectangleList<int> areas;
    display.setCachedComponentImage (new RepaintedAreas (areas));
    juce::Image image (juce::Image::ARGB, 860, 448, true, juce::SoftwareImageType());

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    std::vector<float> left (1584), right (1584);
    int written = 0;
    double painted = 0.0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < left.size(); ++i, ++written)
        {
            const float kick = 0.5f * std::sin (2.0f * 3.14159265f * 52.0f * (float) written / 48000.0f);
            left[i] = kick + noise (rng);
            right[i] = kick + noise (rng);
        }
        processor->outputScope.write (left.data(), right.data(), (int) left.size());
        areas.clear();
        panel.refresh();
        areas.clipTo (display.getLocalBounds());
        for (const auto& r : areas)
            painted += (double) r.getWidth() * r.getHeight();
        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        display.paint (g);
        benchmark::ClobberMemory();
    }
    state.counters["repainted"] = painted / (double) state.iterations() / (860.0 * 448.0);
}
BENCHMARK (lowEndPanelMovingTick)->Unit (benchmark::kMillisecond);
} // namespace
