/*
 * Benchmarks two modules on synthetic music, with one shared routine, runBenchmark, doing the work
 * for all the registered functions. It sets parameters on a fresh processor, prepares it, renders
 * ten seconds of programme and then loops over that in blocks. Depending on the scope, a block
 * goes to the module's own process call or to processBlock. Only that call is timed by BlockTimer,
 * so generating and copying the input does not affect its figures.
 */
#include "PluginProcessor.h"
#include "Identifiers.h"

#include <benchmark/benchmark.h>

#include "BlockTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

// The Equalizer and the Maximizer, alone (the module's own processing of a
// block) and through the whole processBlock (gains, meters, capture and
// listening mix included), with the engine's share measured on its own.
// Arguments: sample rate, block size, and for the
// Maximizer the true-peak quality (0 = 4x, 2 = 16x).
namespace
{
using orvo::OrvoMasterProcessor;

// Takes a value in the parameter's own units, such as -12 dB, and converts it to the 0 to 1 range
// that setValueNotifyingHost expects. The id has to exist, since getParameter returns null for an
// unknown one.
void setParameter (OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Ten seconds of a techno-like programme around -10 dBFS (kick, bass, bright
// hats), so that limiters limit and dynamic bands move.
struct Programme
{
    std::vector<float> left, right;

    explicit Programme (double rate)
    {
        // A beat at 128 BPM: 48000 * 60 / 128 = 22500 samples at 48 kHz, or 90000 at 192 kHz.
        const size_t length = (size_t) (10.0 * rate), beat = (size_t) (rate * 60.0 / 128.0);
        left.resize (length);
        right.resize (length);
        std::mt19937 rng (1);
        std::normal_distribution<float> gauss (0.0f, 0.2f);
        double kickPhase = 0.0;
        float previous = 0.0f;
        for (size_t t = 0; t < length; ++t)
        {
            const double sinceKick = (double) (t % beat) / rate;
            // The kick's pitch falls from 165 Hz at the hit towards 45 Hz. Adding up the phase
            // sample by sample keeps the sine continuous while its frequency changes.
            kickPhase += 2.0 * 3.14159265358979 * (45.0 + 120.0 * std::exp (-sinceKick * 30.0)) / rate;
            const float kick = 0.5f * (float) (std::exp (-sinceKick * 6.0) * std::sin (kickPhase));
            // A sawtooth: fmod gives the position within a 55 Hz cycle from 0 to 1, which is
            // stretched to -1 to 1 and scaled.
            const float bass = 0.15f * (float) (2.0 * std::fmod (55.0 * (double) t / rate, 1.0) - 1.0);
            const float white = gauss (rng);
            // The difference between neighbouring noise samples favours high frequencies. Its
            // envelope restarts every half beat, so there are two hats to each kick.
            const float hat = (white - previous) * (float) std::exp (-(double) (t % (beat / 2)) / rate * 40.0);
            previous = white;
            // The hat enters left and right with opposite signs and cancels in their sum, while
            // kick and bass are equal in both. This gives the stereo signal both a mid and a side
            // part.
            left[t] = kick + bass + 0.3f * hat + 0.05f * gauss (rng);
            right[t] = kick + bass - 0.3f * hat + 0.05f * gauss (rng);
        }
    }
};

// Switches on all eight bands from one of two tables. The fixed set uses all five types; the
// dynamic set has only shelves and bells, with gains of 1 dB either way.
void configureEqualizer (OrvoMasterProcessor& p, bool dynamic)
{
    using orvo::id::eq;
    struct Band { int type; float freq, gain, q; };
    // Type numbers: 0 bell, 1 low shelf, 2 high shelf, 3 low cut, 4 high cut.
    const Band fixedBands[8] = { { 3, 30, 0, 0.71f }, { 1, 100, 2, 0.7f }, { 0, 250, -2, 1.2f }, { 0, 800, 1, 0.9f },
                                 { 0, 2500, -1.5f, 2 }, { 0, 5000, 2, 1 }, { 2, 10000, 1.5f, 0.7f }, { 4, 19000, 0, 0.71f } };
    const Band dynamicBands[8] = { { 1, 80, 1, 0.7f }, { 0, 200, -1, 1 }, { 0, 500, 1, 1.5f }, { 0, 1200, -1, 1 },
                                   { 0, 3000, 1, 2 }, { 0, 6000, -1, 1.5f }, { 0, 9000, 1, 1 }, { 2, 12000, 1, 0.7f } };
    for (int b = 0; b < 8; ++b)
    {
        const auto& band = dynamic ? dynamicBands[b] : fixedBands[b];
        setParameter (p, eq (b, "on"), 1.0f);
        setParameter (p, eq (b, "type"), (float) band.type);
        setParameter (p, eq (b, "chan"), 0.0f);
        setParameter (p, eq (b, "freq"), band.freq);
        setParameter (p, eq (b, "gain"), band.gain);
        setParameter (p, eq (b, "q"), band.q);
        setParameter (p, eq (b, "dyn"), dynamic ? 1.0f : 0.0f);
        // Thresholds inside the programme's band levels keep the gains moving.
        setParameter (p, eq (b, "thresh"), -40.0f);
        // Threshold and range are written for the fixed set too, where dyn is 0.
        setParameter (p, eq (b, "range"), -6.0f);
    }
}

void configureMaximizer (OrvoMasterProcessor& p, int quality, int character)
{
    // Tied to preGain in runBenchmark, which uses the same 12 dB. Change both together, or the
    // module alone is driven at a different level.
    setParameter (p, orvo::id::maxThreshold, -12.0f);
    setParameter (p, orvo::id::maxCeiling, -1.0f);
    setParameter (p, orvo::id::maxRelease, 100.0f);
    setParameter (p, orvo::id::maxMode, (float) character);
    setParameter (p, orvo::id::maxTruePeak, 1.0f);
    setParameter (p, orvo::id::maxQuality, (float) quality);
}

// The Maximizer in Clean, or in Punch, a clipping character (soft clip and
// the top-band filter in front of the limiter).
enum class Module { equalizer, dynamicEqualizer, maximizer, clippingMaximizer, none };
// moduleAlone calls the module's processing directly, wholeBlock goes through processBlock.
enum class Scope { moduleAlone, wholeBlock };

void runBenchmark (benchmark::State& state, Module module, Scope scope)
{
    const double rate = (double) state.range (0);
    const int block = (int) state.range (1);
    const int quality = (int) state.range (2);

    auto processor = std::make_unique<OrvoMasterProcessor>();
    auto& p = *processor;
    const bool limits = module == Module::maximizer || module == Module::clippingMaximizer;
    if (limits)
        configureMaximizer (p, quality, module == Module::clippingMaximizer ? 1 : 0);
    else if (module == Module::none)
        for (int b = 0; b < 8; ++b)
            setParameter (p, orvo::id::eq (b, "on"), 0.0f);
    else
        configureEqualizer (p, module == Module::dynamicEqualizer);
    // 6 selects the Maximizer and 0 the Equalizer. The baseline also uses 0, with its eight bands
    // switched off above.
    p.singleModule = limits ? 6 : 0;
    // Comes after the parameters and the module choice. In the moduleAlone scope processBlock
    // never runs, so any setup the module gets must happen before the loop.
    p.prepareToPlay (rate, block);

    const Programme programme (rate);
    // The module alone gets the threshold's pre-gain applied beforehand.
    const float preGain = (limits && scope == Scope::moduleAlone) ? std::pow (10.0f, 12.0f / 20.0f) : 1.0f;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::ScopedNoDenormals noDenormals;

    size_t position = 0;
    BlockTimer timer (block / rate);
    for (auto _ : state)
    {
        // Goes back to the start when a whole block no longer fits. At 48 kHz with blocks of 512,
        // 937 blocks reach sample 479744 of 480000, and the last 256 are left out.
        if (position + (size_t) block > programme.left.size())
            position = 0;
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        for (int t = 0; t < block; ++t)
        {
            // Rewritten on each pass because processing changes the buffer. For the limiter alone
            // preGain is 10^(12 / 20), about 3.98; otherwise it is 1.
            left[t] = preGain * programme.left[position + (size_t) t];
            right[t] = preGain * programme.right[position + (size_t) t];
        }
        position += (size_t) block;

        timer.time ([&] {
            if (scope == Scope::wholeBlock)
                p.processBlock (buffer, midi);
            else if (limits)
                p.maximizer.process (left, right, block);
            else
                p.processEqualizer (left, right, block);
        });
        benchmark::ClobberMemory();
    }
    timer.report (state);
}

// One named function per module and scope, since BENCHMARK registers functions and reports them by
// name.
void equalizerAlone (benchmark::State& s) { runBenchmark (s, Module::equalizer, Scope::moduleAlone); }
void equalizerBlock (benchmark::State& s) { runBenchmark (s, Module::equalizer, Scope::wholeBlock); }
void dynamicEqualizerAlone (benchmark::State& s) { runBenchmark (s, Module::dynamicEqualizer, Scope::moduleAlone); }
void dynamicEqualizerBlock (benchmark::State& s) { runBenchmark (s, Module::dynamicEqualizer, Scope::wholeBlock); }
// The engine's own share: the Equalizer with every band off, through processBlock.
void engineBaseline (benchmark::State& s) { runBenchmark (s, Module::none, Scope::wholeBlock); }
void maximizerAlone (benchmark::State& s) { runBenchmark (s, Module::maximizer, Scope::moduleAlone); }
void maximizerBlock (benchmark::State& s) { runBenchmark (s, Module::maximizer, Scope::wholeBlock); }
void clippingMaximizerAlone (benchmark::State& s) { runBenchmark (s, Module::clippingMaximizer, Scope::moduleAlone); }
void clippingMaximizerBlock (benchmark::State& s) { runBenchmark (s, Module::clippingMaximizer, Scope::wholeBlock); }

void equalizerSizes (benchmark::internal::Benchmark* b)
{
    // The last 0 is a filler: runBenchmark reads range(2) in every run, but only the Maximizer
    // setup uses it.
    b->Args ({ 48000, 512, 0 })->Args ({ 48000, 32, 0 })->Args ({ 192000, 32, 0 });
}

void maximizerSizes (benchmark::internal::Benchmark* b)
{
    // Two qualities times three sizes, six runs for each Maximizer benchmark.
    for (int quality : { 0, 2 })
        b->Args ({ 48000, 512, quality })->Args ({ 48000, 32, quality })->Args ({ 192000, 32, quality });
}
} // namespace

BENCHMARK (equalizerAlone)->Apply (equalizerSizes);
BENCHMARK (equalizerBlock)->Apply (equalizerSizes);
BENCHMARK (dynamicEqualizerAlone)->Apply (equalizerSizes);
BENCHMARK (dynamicEqualizerBlock)->Apply (equalizerSizes);
BENCHMARK (engineBaseline)->Apply (equalizerSizes);
BENCHMARK (maximizerAlone)->Apply (maximizerSizes);
BENCHMARK (maximizerBlock)->Apply (maximizerSizes);
BENCHMARK (clippingMaximizerAlone)->Apply (maximizerSizes);
BENCHMARK (clippingMaximizerBlock)->Apply (maximizerSizes);
