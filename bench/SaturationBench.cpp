/*
 * Times saturation modules block by block along two parallel paths. One template drives a bare
 * module whose fields a setUp overload has filled; the other drives a whole processor limited to
 * one module by number. Both prepare for the rate and block size, build one second of partly
 * correlated stereo noise, then copy a block in outside the timed call and process it in place
 * inside it. BlockTimer gathers the times and writes the counters after the loop.
 */
#include "../plugin/dsp/BiquadCoeffs.h"
#include "../plugin/dsp/Clipper.h"
#include "../plugin/dsp/Exciter.h"
#include "../plugin/dsp/Tape.h"
#include "BlockTimer.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// The three oversampled modules, alone and through the whole processBlock,
// with every stage busy: all Exciter bands on, the Clipper driven into its
// knee, the Tape at its default settings. Reports x_realtime (audio seconds
// per CPU second) and the worst block as a fraction of the block's duration.
namespace
{
// Amplitude decibels, so 6 dB gives about 1.995 and -1 dB about 0.891.
float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

void setUp (orvo::Exciter& e)
{
    e.crossover.setFrequencies (200.0f, 5000.0f);
    // Three different modes, one per band, so a single run exercises more than one shaping path.
    const int modes[] = { 1, 2, 0 };
    for (int k = 0; k < 3; ++k)
    {
        e.amount[k] = 0.5f;
        e.driveGain[k] = dbToGain (6.0f);
        e.mode[k] = modes[k];
    }
    e.mix = 1.0f;
}

void setUp (orvo::Clipper& c)
{
    // Noise samples beyond about 0.447 (0.891 / 1.995) exceed the ceiling once multiplied by this
    // drive, roughly 1.8 deviations of the 0.25 noise source.
    c.driveGain = dbToGain (6.0f);
    c.ceilingGain = dbToGain (-1.0f);
    c.softness = 0.27f;
}

void setUp (orvo::Tape& t)
{
    using orvo::BiquadCoeffs;
    using orvo::EqType;
    // The filters are designed from t.sampleRate, so prepare must have run before this. The two
    // shelves differ only in the sign of their gain.
    for (auto& ch : t.channels)
    {
        ch.emphasis.coeffs = BiquadCoeffs::make (EqType::highShelf, t.sampleRate, 3500.0, 0.6, 2.8);
        ch.deEmphasis.coeffs = BiquadCoeffs::make (EqType::highShelf, t.sampleRate, 3500.0, 0.6, -2.8);
        ch.headBump.coeffs = BiquadCoeffs::make (EqType::bell, t.sampleRate, 62.0, 0.9, 1.2);
        ch.rollOff.coeffs = BiquadCoeffs::make (EqType::highCut, t.sampleRate, 19000.0, 0.6, 0.0);
    }
    // 0.16 * 30 is 4.8 dB, a gain of about 1.74.
    t.driveGain = dbToGain (0.16f * 30.0f);
    t.bias = 0.3f * 0.12f;
    t.mix = 1.0f;
}

// Module needs a default constructor, prepare (rate, block), an in-place process on two channel
// pointers, and a setUp overload.
template <typename Module>
void runModule (benchmark::State& state)
{
    // Flushes denormals to zero, since tiny values in decaying filter states could otherwise slow
    // the arithmetic and distort the timing.
    juce::ScopedNoDenormals noDenormals;
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    Module module;
    module.prepare (rate, block);
    setUp (module);

    // One second of music-like noise, cycled.
    const int sourceLength = static_cast<int> (rate);
    std::vector<float> sourceFirst (static_cast<size_t> (sourceLength)), sourceSecond (sourceFirst.size());
    std::mt19937 rng (1);
    std::normal_distribution<float> dist (0.0f, 0.25f);
    for (size_t i = 0; i < sourceFirst.size(); ++i)
    {
        sourceFirst[i] = dist (rng);
        sourceSecond[i] = 0.6f * sourceFirst[i] + 0.4f * dist (rng);
    }

    std::vector<float> first (static_cast<size_t> (block)), second (first.size());
    int position = 0;
    BlockTimer timer (block / rate);

    for (auto _ : state)
    {
        // Restarts instead of splitting a block: at 48000 and 512, 93 blocks fit and the last 384
        // samples stay unused.
        if (position + block > sourceLength)
            position = 0;
        // A fresh copy for every block, because process overwrites its input and would otherwise
        // saturate its own output again.
        std::copy_n (sourceFirst.begin() + position, block, first.begin());
        std::copy_n (sourceSecond.begin() + position, block, second.begin());
        position += block;

        timer.time ([&] { module.process (first.data(), second.data(), block); });

        benchmark::DoNotOptimize (first.data());
        benchmark::DoNotOptimize (second.data());
    }

    timer.report (state);
}

// The same settings through the host parameters, for processBlock.
void setParameter (orvo::OrvoMasterProcessor& processor, const char* identifier, float plainValue)
{
    // Hosts see values normalised to 0..1, hence the conversion; an unknown identifier changes
    // nothing.
    if (auto* parameter = processor.apvts.getParameter (identifier))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The template argument both selects the module and decides which parameters leave their defaults.
template <int module>
void runProcessBlock (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    orvo::OrvoMasterProcessor processor;
    processor.singleModule = module;
    if (module == 3)
        for (const char* id : { "exc1_amount", "exc2_amount", "exc3_amount" })
            setParameter (processor, id, 50.0f);
    if (module == 5)
    {
        setParameter (processor, "clip_drive", 6.0f);
        setParameter (processor, "clip_ceiling", -1.0f);
    }
    processor.prepareToPlay (rate, block);

    const int sourceLength = static_cast<int> (rate);
    juce::AudioBuffer<float> source (2, sourceLength);
    // Same seed and drawing order as in runModule, so both paths process the same noise.
    std::mt19937 rng (1);
    std::normal_distribution<float> dist (0.0f, 0.25f);
    for (int i = 0; i < sourceLength; ++i)
    {
        const float common = dist (rng);
        source.setSample (0, i, common);
        source.setSample (1, i, 0.6f * common + 0.4f * dist (rng));
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    int position = 0;
    BlockTimer timer (block / rate);

    for (auto _ : state)
    {
        if (position + block > sourceLength)
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, position, block);
        position += block;

        timer.time ([&] { processor.processBlock (buffer, midi); });

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    timer.report (state);
}

void sizes (benchmark::internal::Benchmark* b)
{
    // Block durations of about 10.7, 0.67 and 0.17 ms; fixed per-block costs weigh most in the
    // short ones.
    b->Args ({ 48000, 512 })->Args ({ 48000, 32 })->Args ({ 192000, 32 });
}
} // namespace

BENCHMARK_TEMPLATE (runModule, orvo::Exciter)->Apply (sizes)->Name ("Exciter");
BENCHMARK_TEMPLATE (runModule, orvo::Clipper)->Apply (sizes)->Name ("Clipper");
BENCHMARK_TEMPLATE (runModule, orvo::Tape)->Apply (sizes)->Name ("Tape");
BENCHMARK_TEMPLATE (runProcessBlock, 3)->Apply (sizes)->Name ("ProcessBlockExciter");
BENCHMARK_TEMPLATE (runProcessBlock, 5)->Apply (sizes)->Name ("ProcessBlockClipper");
// Number 10 matches neither parameter branch, so this case runs on defaults.
BENCHMARK_TEMPLATE (runProcessBlock, 10)->Apply (sizes)->Name ("ProcessBlockTape");
