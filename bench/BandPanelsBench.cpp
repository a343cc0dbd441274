#include "PluginProcessor.h"
#include "ui/DynamicsPanel.h"
#include "ui/ExciterPanel.h"
#include "ui/TransientsPanel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
// One window tick of a three-band panel with its module's values published:
// refresh (holds, the analyser over the output ring) and one paint of its
// crossover display at the default size in the software renderer.
template <typename Panel>
void threeBandPanelTick (benchmark::State& state)
{
    auto processor = std::make_unique<orvo::OrvoMasterProcessor>();
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        processor->outputScope.left[i] = noise (rng);
        processor->outputScope.right[i] = noise (rng);
    }
    auto panel = std::make_unique<Panel> (*processor);
    panel->setSize (860, 688);
    juce::Image image (juce::Image::ARGB, 860, 448, true, juce::SoftwareImageType());
    float published = 1.0f;
    for (auto _ : state)
    {
        published = published > 8.0f ? 1.0f : published + 0.5f;
        for (int b = 0; b < 3; ++b)
        {
            processor->dynamics.gainReductionDb[b].store (published);
            processor->transients.activityDb[b].store (b == 1 ? -published : published);
        }
        panel->refresh();
        juce::Graphics g (image);
        panel->display.paint (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_TEMPLATE (threeBandPanelTick, orvo::DynamicsPanel)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (threeBandPanelTick, orvo::ExciterPanel)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (threeBandPanelTick, orvo::TransientsPanel)->Unit (benchmark::kMicrosecond);
} // namespace
