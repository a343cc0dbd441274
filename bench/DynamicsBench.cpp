// Low End, Transients, Dynamics and Vintage Comp, each on its own and through
// the processor's whole processBlock, with settings that keep every path
// busy. x_realtime: audio seconds per second spent processing; worst_block: the slowest
// block as a fraction of its duration.

#include "../tests/DynamicsTestSupport.h"
#include "BlockTimer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace dyntest;

// The configure overloads let runModule find the settings by the module's type. Those taking orvo
// types must stay declared above runModule: at instantiation, argument-dependent lookup searches
// orvo for them and not this unnamed namespace.
void configure (orvo::LowEnd& m)
{
    LowEndSettings s;
    s.punch = 60.0f;
    s.sustain = -30.0f;
    s.sub = 3.0f;
    s.harm = 40.0f;
    apply (m, s);
}

void configure (orvo::Transients& m)
{
    TransientSettings s;
    for (int k = 0; k < 3; ++k)
    {
        s.attack[k] = 50.0f;
        s.sustain[k] = -20.0f;
    }
    apply (m, s);
}

void configure (orvo::MultibandDynamics& m)
{
    DynamicsSettings s;
    for (auto& b : s.band)
        b.thresh = -30.0f;
    s.mix = 80.0f;
    apply (m, s);
}

// Turns a model number into a type. runModule tells modules apart only by type, so each model gets
// its own benchmark around the same VintageComp, and configure reads the number back as the mode.
template <int model>
struct VintageModel
{
    orvo::VintageComp comp;
    void prepare (double rate) { comp.prepare (rate); }
    void process (float* a, float* b, int n) { comp.process (a, b, n); }
};

template <int model>
void configure (VintageModel<model>& m)
{
    VintageSettings s;
    s.mode = model;
    s.thresh = -30.0f;
    s.mix = 80.0f;
    apply (m.comp, s);
}

// A second of noise under a 2 Hz kick-like low burst.
std::vector<float> testSignal (double rate, unsigned seed)
{
    std::mt19937 gen (seed);
    std::normal_distribution<float> noise (0.0f, 0.05f);
    std::vector<float> x (static_cast<size_t> (rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Starts again at 0 every half second: at 48 kHz, sample 24000 gives t = 0. The burst has
        // then decayed to exp(-0.5 / 0.08), about 0.002 of its level, and the sine restarts from
        // zero, so the joint makes no step worth hearing.
        const double t = std::fmod (static_cast<double> (i) / rate, 0.5);
        x[i] = noise (gen) + static_cast<float> (0.6 * std::exp (-t / 0.08) * std::sin (2.0 * pi * 55.0 * t));
    }
    return x;
}

// Prepares and configures one module, then feeds it the looped signal block by block. Needs a
// module with prepare(rate), process(a, b, n) and a matching configure.
template <typename Module>
void runModule (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    juce::ScopedNoDenormals noDenormals;

    Module module;
    module.prepare (rate);
    configure (module);

    const auto left = testSignal (rate, 1), right = testSignal (rate, 2);
    std::vector<float> a (static_cast<size_t> (block)), b (static_cast<size_t> (block));
    // Cut to whole blocks so that no copy runs past the end: at 48000 samples and blocks of 512
    // this is 93 * 512 = 47616. The block may not be longer than the signal, or length becomes 0
    // and the modulo below divides by zero.
    const size_t length = left.size() - left.size() % static_cast<size_t> (block);
    size_t position = 0;
    // Seconds of audio in a block, the yardstick for all the reported figures: 512 / 48000 is
    // about 10.7 ms, 32 / 192000 about 0.17 ms.
    BlockTimer timer (block / rate);

    for (auto _ : state)
    {
        // The module gets writable buffers, so fresh input is copied in for each pass. The copies
        // stay outside timer.time and count only towards the library's own loop time, not the
        // BlockTimer figures.
        std::copy_n (left.begin() + static_cast<std::ptrdiff_t> (position), block, a.begin());
        std::copy_n (right.begin() + static_cast<std::ptrdiff_t> (position), block, b.begin());
        timer.time ([&] { module.process (a.data(), b.data(), block); });
        benchmark::DoNotOptimize (a.data());
        benchmark::DoNotOptimize (b.data());
        position = (position + static_cast<size_t> (block)) % length;
    }

    timer.report (state);
}

// processBlock with the module selected: mapping, gains, meters, capture,
// preview and the module. Arguments: module index, rate, block size.
void runProcessBlock (benchmark::State& state)
{
    const int module = static_cast<int> (state.range (0));
    const double rate = static_cast<double> (state.range (1));
    const int block = static_cast<int> (state.range (2));

    orvo::OrvoMasterProcessor processor;
    processor.singleModule = module;
    const std::pair<const char*, float> settings[] = {
        { "le_punch", 60.0f },   { "le_sustain", -30.0f }, { "le_sub", 3.0f },        { "le_harm", 40.0f },
        { "tr1_attack", 50.0f }, { "tr2_attack", 50.0f },  { "tr3_attack", 50.0f },   { "tr1_sustain", -20.0f },
        { "dyn1_thresh", -30.0f }, { "dyn2_thresh", -30.0f }, { "dyn3_thresh", -30.0f }, { "dyn_mix", 80.0f },
        { "vc_thresh", -30.0f }, { "vc_mix", 80.0f },
    };
    // The whole table is applied whichever module runs; singleModule decides which one is
    // measured. All parameters are in place before prepareToPlay.
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    // The fourth argument picks the Vintage Comp model; rows for other modules pass 0.
    setParameter (processor, "vc_mode", static_cast<float> (state.range (3)));
    processor.prepareToPlay (rate, block);

    const auto left = testSignal (rate, 1), right = testSignal (rate, 2);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const size_t length = left.size() - left.size() % static_cast<size_t> (block);
    size_t position = 0;
    BlockTimer timer (block / rate);

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, left.data() + position, block);
        buffer.copyFrom (1, 0, right.data() + position, block);
        timer.time ([&] { processor.processBlock (buffer, midi); });
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position = (position + static_cast<size_t> (block)) % length;
    }

    timer.report (state);
}

void configurations (benchmark::internal::Benchmark* b)
{
    b->Args ({ 48000, 512 })->Args ({ 48000, 32 })->Args ({ 192000, 32 });
}

// Low End (1), Dynamics (2), Transients (9), Vintage Comp (11) with each
// model, and no module (12) for the engine's own share.
void processorConfigurations (benchmark::internal::Benchmark* b)
{
    // Pairs of module index and vc_mode. Seven pairs times three rate and block combinations give
    // 21 runs.
    const int modules[][2] = { { 1, 0 }, { 2, 0 }, { 9, 0 }, { 11, 0 }, { 11, 1 }, { 11, 2 }, { 12, 0 } };
    for (const auto& m : modules)
        for (const auto& [rate, block] : { std::pair { 48000, 512 }, std::pair { 48000, 32 }, std::pair { 192000, 32 } })
            b->Args ({ m[0], rate, block, m[1] });
    // The names must keep the order of Args above, which is also the order in which
    // runProcessBlock reads range(0) to range(3).
    b->ArgNames ({ "module", "rate", "block", "vc_mode" });
}
} // namespace

BENCHMARK_TEMPLATE (runModule, orvo::LowEnd)->Apply (configurations);
BENCHMARK_TEMPLATE (runModule, orvo::Transients)->Apply (configurations);
BENCHMARK_TEMPLATE (runModule, orvo::MultibandDynamics)->Apply (configurations);
BENCHMARK_TEMPLATE (runModule, VintageModel<0>)->Apply (configurations);
BENCHMARK_TEMPLATE (runModule, VintageModel<1>)->Apply (configurations);
BENCHMARK_TEMPLATE (runModule, VintageModel<2>)->Apply (configurations);
BENCHMARK (runProcessBlock)->Apply (processorConfigurations);
