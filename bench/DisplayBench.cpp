/*
 * Measures the cost of drawing without opening a window: each benchmark prepares its data first
 * and then times only the repeated work. fillRing supplies the tone and noise for the analyser and
 * EQ cases; the first calls update and createPath directly, the second paints a display whose
 * analysers were updated beforehand. The paint cases render into one reused in-memory software
 * image, so neither a screen nor a graphics card takes part.
 */
#include "PluginProcessor.h"
#include "ui/displays/EqDisplay.h"
#include "ui/displays/FrequencyAxis.h"
#include "ui/displays/GainReductionHistory.h"
#include "ui/displays/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

// The window's display work per 33 ms tick: one analyser update (both
// channels of a capture ring, transform, smoothing) and the path its display
// draws at a typical plot width (the Equalizer's display does this twice),
// and one paint of the EQ display and of the gain-reduction history.
namespace
{
void fillRing (orvo::ScopeBuffer& ring, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int i = 0; i < orvo::ScopeBuffer::size; ++i)
    {
        // Both channels share this tone, about 382 Hz at the 48 kHz passed to update (0.05 * 48000
        // / 2 pi), but each draws its own noise, so left and right are similar and not identical.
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
        // Argument 1 stops at the output ring; 2 adds the input ring, whose path is requested with
        // the last flag set.
        if (rings == 2)
        {
            inputAnalyzer.update (*input, 48000.0);
            auto filled = inputAnalyzer.createPath (area, -90.0f, 0.0f, true);
            benchmark::DoNotOptimize (filled);
        }
    }
}
BENCHMARK (analyserUpdateAndPath)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

void eqDisplayPaint (benchmark::State& state)
{
    orvo::OrvoMasterProcessor processor;
    fillRing (processor.inputScope, 1);
    fillRing (processor.outputScope, 2);
    orvo::EqDisplay display (processor);
    display.setSize (800, 420);
    // Updated once, outside the loop, to keep the analysis out of the paint time.
    display.inputAnalyzer.update (processor.inputScope, 48000.0);
    display.outputAnalyzer.update (processor.outputScope, 48000.0);
    juce::Image image (juce::Image::ARGB, 800, 420, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paint (g);
    }
}
BENCHMARK (eqDisplayPaint)->Unit (benchmark::kMicrosecond);

void gainReductionHistoryPaint (benchmark::State& state)
{
    orvo::GainReductionHistory history;
    // Pushes length entries whose first value swings between 0.1 and 0.9 and whose second swings
    // between 1 and 11, at different rates, so the curves vary along the plot.
    for (int i = 0; i < orvo::GainReductionHistory::length; ++i)
        history.push (0.5f + 0.4f * std::sin (0.1f * (float) i), 6.0f + 5.0f * std::sin (0.07f * (float) i), -1.0f);
    history.setSize (800, 420);
    juce::Image image (juce::Image::ARGB, 800, 420, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        history.paint (g);
    }
}
BENCHMARK (gainReductionHistoryPaint)->Unit (benchmark::kMicrosecond);
} // namespace
