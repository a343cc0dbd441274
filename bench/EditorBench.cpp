#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <cmath>

// The window's cost on the message thread, which it shares with the host:
// opening it, one timer tick with moving published values, one full paint.
namespace
{
void editorOpen (benchmark::State& state)
{
    orvo::OrvoMasterProcessor processor;
    for (auto _ : state)
    {
        orvo::OrvoMasterEditor editor (processor);
        benchmark::DoNotOptimize (&editor);
    }
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);

void editorTimerTick (benchmark::State& state)
{
    orvo::OrvoMasterProcessor processor;
    processor.singleModule = (int) state.range (0);
    orvo::OrvoMasterEditor editor (processor);
    float phase = 0.0f;
    for (auto _ : state)
    {
        // What the audio thread would have published since the last tick
        phase += 0.05f;
        const float level = 0.5f + 0.4f * std::sin (phase);
        for (auto& peak : processor.peakHolds)
            peak.store (level);
        processor.maximizer.gainReductionDb.store (3.0f + 2.0f * std::sin (phase * 0.7f));
        processor.outputMeter.momentary.store (-9.0f + std::sin (phase));
        processor.outputMeter.integrated.store (-10.0f + 0.1f * std::sin (phase));
        processor.listenGainDb.store (1.5f * std::sin (phase));
        processor.levelMatch.store (true);
        editor.runTimerTicksForTest (1);
    }
}
// Each module's panel, since only the visible one is refreshed
BENCHMARK (editorTimerTick)->DenseRange (0, 11)->Unit (benchmark::kMicrosecond);

// afterResize 0: a paint at an unchanged size; 1: the first paint at a new
// size, which also draws the window's body
void editorFullPaint (benchmark::State& state)
{
    const bool afterResize = state.range (0) != 0;
    orvo::OrvoMasterProcessor processor;
    orvo::OrvoMasterEditor editor (processor);
    editor.runTimerTicksForTest (1);
    juce::Image image (juce::Image::ARGB, 1300, 800, true);
    for (auto _ : state)
    {
        if (afterResize)
            editor.resized();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
BENCHMARK (editorFullPaint)->ArgName ("afterResize")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
