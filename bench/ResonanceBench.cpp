#include "../plugin/dsp/ResonanceTamer.h"
#include "BlockTimer.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// The resonance tamer alone, cutting: default settings with amount 75 %,
// noise with a tone in the range, both channels processed. A frame's work is
// spread over the following hop; besides x_realtime (audio seconds per CPU
// second) and the worst and 99th-percentile block as fractions of their
// duration, hop_block reports the mean duration of the blocks in which a hop
// ends (where the whole frame would fall if it were not spread), and
// steady_worst_block the slowest position of a block within the hop, each
// position timed by its fastest run over all hops: the worst block the
// processing itself causes, free of the preemptions and interrupts of a busy
// machine, which inflate worst_block. The cases with 32-sample blocks are the
// real-time check: at every rate the worst block should stay within 25 % of
// its duration and the p99 within 15 %.
// resonanceInProcessBlock measures the same through the processor's whole
// processBlock with Resonance selected (gains, meters, mapping, mid/side).
namespace
{
// The fastest time seen at each block position within the hop, from the
// third hop on: before it, some hops carry no frame's work yet.
class HopPositions
{
public:
    HopPositions (int hopSize, int blockSize)
        : hop (hopSize), block (blockSize), fastest ((size_t) std::max (1, hopSize / blockSize), 1.0e9)
    {
    }

    void add (long long samplesDone, double seconds)
    {
        if (samplesDone < 2 * (long long) hop)
            return;
        auto& slot = fastest[(size_t) ((samplesDone / block) % (long long) fastest.size())];
        slot = std::min (slot, seconds);
    }

    double slowest() const { return *std::max_element (fastest.begin(), fastest.end()); }

private:
    int hop, block;
    std::vector<double> fastest;
};

void setUp (orvo::ResonanceTamer& t)
{
    // What the parameter mapping sets for amount 75 %, the other controls at 50 %.
    t.amount = 0.75f;
    t.sensitivityOffsetDb = 5.5f;
    t.focus = std::pow (2.0f, 0.6f - 0.45f * 0.5f);
    const double releaseMs = 400.0 * std::pow (0.05, 0.5);
    const double hopMs = t.hopSize * 1000.0 / t.sampleRate;
    t.releaseCoeff = (float) std::exp (-hopMs / releaseMs);
    t.attackCoeff = (float) std::exp (-hopMs / std::max (0.1 * releaseMs, 4.0));
    t.lowHz = 200.0f;
    t.highHz = 12000.0f;
    t.processFirst = t.processSecond = true;
}

void resonanceTamer (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    orvo::ResonanceTamer tamer;
    tamer.prepare (rate);
    setUp (tamer);

    const int sourceLength = static_cast<int> (rate);
    std::vector<float> sourceFirst (static_cast<size_t> (sourceLength)), sourceSecond (sourceFirst.size());
    std::mt19937 rng (1);
    std::normal_distribution<float> dist (0.0f, 0.1f);
    for (size_t i = 0; i < sourceFirst.size(); ++i)
    {
        const float tone = 0.3f * std::sin (2.0f * 3.14159265f * 1500.0f * (float) i / (float) rate);
        sourceFirst[i] = dist (rng) + tone;
        sourceSecond[i] = 0.6f * sourceFirst[i] + 0.4f * dist (rng);
    }

    std::vector<float> first (static_cast<size_t> (block)), second (first.size());
    int position = 0;
    const double blockSeconds = block / rate;
    BlockTimer timer (blockSeconds);
    HopPositions positions (tamer.hopSize, block);
    long long samplesDone = 0, hopBlocks = 0;
    double hopSeconds = 0.0;

    for (auto _ : state)
    {
        if (position + block > sourceLength)
            position = 0;
        std::copy_n (sourceFirst.begin() + position, block, first.begin());
        std::copy_n (sourceSecond.begin() + position, block, second.begin());
        position += block;

        const double seconds = timer.time ([&] { tamer.process (first.data(), second.data(), block); });
        positions.add (samplesDone, seconds);

        benchmark::DoNotOptimize (first.data());
        benchmark::DoNotOptimize (second.data());
        const bool heldFrame = samplesDone / tamer.hopSize != (samplesDone + block) / tamer.hopSize;
        if (heldFrame)
        {
            hopSeconds += seconds;
            ++hopBlocks;
        }
        samplesDone += block;
    }

    timer.report (state);
    state.counters["hop_block"] = hopBlocks > 0 ? hopSeconds / static_cast<double> (hopBlocks) / blockSeconds : 0.0;
    state.counters["steady_worst_block"] = positions.slowest() / blockSeconds;
    state.counters["fft_size"] = tamer.fftSize;
}
void resonanceInProcessBlock (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    orvo::OrvoMasterProcessor processor;
    auto setPlain = [&] (const char* id, float plain)
    {
        auto& p = *processor.apvts.getParameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    };
    setPlain ("res_amount", 75.0f);
    processor.singleModule = 8;
    processor.prepareToPlay (rate, block);
    const int hop = processor.resonanceTamer.hopSize;

    const int sourceLength = static_cast<int> (rate);
    juce::AudioBuffer<float> source (2, sourceLength);
    std::mt19937 rng (1);
    std::normal_distribution<float> dist (0.0f, 0.1f);
    for (int i = 0; i < sourceLength; ++i)
    {
        const float tone = 0.3f * std::sin (2.0f * 3.14159265f * 1500.0f * (float) i / (float) rate);
        source.setSample (0, i, dist (rng) + tone);
        source.setSample (1, i, 0.6f * source.getSample (0, i) + 0.4f * dist (rng));
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int position = 0;
    const double blockSeconds = block / rate;
    BlockTimer timer (blockSeconds);
    HopPositions positions (hop, block);
    long long samplesDone = 0, hopBlocks = 0;
    double hopSeconds = 0.0;

    for (auto _ : state)
    {
        if (position + block > sourceLength)
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, block);
        position += block;

        const double seconds = timer.time ([&] { processor.processBlock (buffer, midi); });
        positions.add (samplesDone, seconds);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        if (samplesDone / hop != (samplesDone + block) / hop)
        {
            hopSeconds += seconds;
            ++hopBlocks;
        }
        samplesDone += block;
    }

    timer.report (state);
    state.counters["hop_block"] = hopBlocks > 0 ? hopSeconds / static_cast<double> (hopBlocks) / blockSeconds : 0.0;
    state.counters["steady_worst_block"] = positions.slowest() / blockSeconds;
}

void sizes (benchmark::internal::Benchmark* b)
{
    b->Args ({ 48000, 512 })->Args ({ 44100, 32 })->Args ({ 48000, 32 })->Args ({ 96000, 32 })->Args ({ 192000, 32 });
    b->ArgNames ({ "rate", "block" })->MinTime (2.0);
}
} // namespace

BENCHMARK (resonanceTamer)->Apply (sizes);
BENCHMARK (resonanceInProcessBlock)->Apply (sizes);
