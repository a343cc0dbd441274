#include "PluginProcessor.h"
#include "ui/EqPanel.h"
#include "ui/MaximizerPanel.h"
#include "ui/theme/LookAndFeel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

// One 33 ms window tick of a shown panel at its default size (860 x 688):
// its refresh (or the timer's feed, for the Maximizer) and a software-renderer
// paint of what that tick marks dirty (argument 0), or of the whole panel
// with its children (argument 1, an upper bound). Divided by 33 ms it is the
// share of one core the panel costs.
namespace
{
void fillRing (orvo::ScopeBuffer& ring, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        const float kick = 0.5f * std::sin (2.0f * 3.14159265f * 52.0f * (float) i / 48000.0f);
        ring.left[i] = kick + noise (rng);
        ring.right[i] = kick + noise (rng);
    }
}

template <typename Panel, typename Tick>
void panelTick (benchmark::State& state, juce::RectangleList<int> dirty, Tick&& tick)
{
    auto processor = std::make_unique<orvo::OrvoMasterProcessor>();
    fillRing (processor->inputScope, 1);
    fillRing (processor->outputScope, 2);
    orvo::theme::LookAndFeel lookAndFeel;
    Panel panel (*processor);
    panel.setLookAndFeel (&lookAndFeel);
    panel.setSize (860, 688);
    juce::Image image (juce::Image::ARGB, 860, 688, true, juce::SoftwareImageType());
    if (state.range (0) == 1)
        dirty = panel.getLocalBounds();
    for (auto _ : state)
    {
        tick (*processor, panel);
        juce::Graphics g (image);
        g.reduceClipRegion (dirty);
        panel.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
    panel.setLookAndFeel (nullptr);
}

void equalizerPanelTick (benchmark::State& state)
{
    // The display and the dynamic controls' part of the strip.
    juce::RectangleList<int> dirty { { 0, 32, 860, 448 } };
    dirty.add ({ 530, 542, 316, 136 });
    panelTick<orvo::EqPanel> (state, dirty, [] (orvo::OrvoMasterProcessor& p, orvo::EqPanel& panel) {
        p.eqDynamicGainDb[1].store (-2.0f);
        panel.refresh();
    });
}
BENCHMARK (equalizerPanelTick)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void maximizerPanelTick (benchmark::State& state)
{
    // The history and the strip.
    juce::RectangleList<int> dirty { { 0, 32, 860, 448 } };
    dirty.add ({ 0, 488, 860, 200 });
    int tick = 0;
    panelTick<orvo::MaximizerPanel> (state, dirty, [&tick] (orvo::OrvoMasterProcessor&, orvo::MaximizerPanel& panel) {
        panel.feedTick ((float) (tick % 40) * 0.2f, -3.0f - (float) (tick % 17), -1.0f);
        ++tick;
    });
}
BENCHMARK (maximizerPanelTick)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
