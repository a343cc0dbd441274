#include "Identifiers.h"
#include "PluginProcessor.h"
#include "BlockTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
// processBlock of the whole engine with one module selected: gains, both
// loudness meters, capture, mapping, preview and the module itself.
// Arguments: module index (12 runs no module), sample rate, block size.
void processBlockWithModule (benchmark::State& state)
{
    const int module = (int) state.range (0);
    const double rate = (double) state.range (1);
    const int blockSize = (int) state.range (2);

    orvo::OrvoMasterProcessor processor;
    processor.singleModule = module;
    processor.prepareToPlay (rate, blockSize);

    // The Match EQ does nothing until it learned a curve: give it one with
    // every correction band in use.
    if (module == 7)
    {
        float gains[orvo::MatchEq::numBands];
        for (int k = 0; k < orvo::MatchEq::numBands; ++k)
            gains[k] = (k % 2 == 0 ? 3.0f : -2.0f);
        processor.matchEq.stageGains (gains);
    }

    // One second of noise and a sine, played in a loop.
    const int sourceLength = (int) rate;
    juce::AudioBuffer<float> source (2, sourceLength);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < sourceLength; ++i)
            source.setSample (ch, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f) + 0.3f * std::sin (0.01f * (float) i));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    BlockTimer timer (blockSize / rate);

    for (auto _ : state)
    {
        if (position + blockSize > sourceLength)
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position += blockSize;

        timer.time ([&] { processor.processBlock (block, midi); });
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    timer.report (state);
    state.SetLabel (module < 12 ? orvo::module::names[(size_t) module] : "gains only");
}

void engineArguments (benchmark::internal::Benchmark* b)
{
    for (int module = 0; module <= 12; ++module)
    {
        b->Args ({ module, 48000, 32 });
        b->Args ({ module, 48000, 512 });
        b->Args ({ module, 192000, 32 });
    }
}
} // namespace

BENCHMARK (processBlockWithModule)->Apply (engineArguments)->ArgNames ({ "module", "rate", "block" });
