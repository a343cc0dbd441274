#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "ListeningGains.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <future>
#include <limits>
#include <thread>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

using orvo::LinearRamp;

namespace
{
constexpr double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };

void processSilence (EngineUnderTest& engine, double rate, double seconds, int blockSize = 512)
{
    juce::AudioBuffer<float> silence (2, (int) (rate * seconds));
    silence.clear();
    engine.processInBlocks (silence, blockSize);
}

// The latency a host sees for each module, written out. The oversampled
// modules give their half-band filters' delay in whole samples, measured
// once: 4 at twice the rate (Exciter, Tape), 6 at four times (Clipper). The
// Maximizer gives its look-ahead w = max(round(0.006 x rate), 8) plus 5, the
// Resonance tamer its FFT size plus one hop, a quarter of it. Every other
// module adds no delay.
struct LatencyRow
{
    double rate;
    int samples[numModules];
};
// Worked from the formulas above at 44100 Hz: 0.006 x 44100 = 264.6 rounds to 265, and 265 + 5
// gives the Maximizer's 270. The Resonance figure of 2560 is an FFT of 2048 plus a hop of 512.
// Columns are indexed by module number, so a reordering of modules must be matched here.
constexpr LatencyRow latencyTable[] {
    //          EQ LE Dy Ex Im Cl  Max MEq   Res Tr Ta VC
    { 44100.0, { 0, 0, 0, 4, 0, 6, 270, 0, 2560, 0, 4, 0 } },
    { 48000.0, { 0, 0, 0, 4, 0, 6, 293, 0, 2560, 0, 4, 0 } },
    { 96000.0, { 0, 0, 0, 4, 0, 6, 581, 0, 5120, 0, 4, 0 } },
    { 192000.0, { 0, 0, 0, 4, 0, 6, 1157, 0, 10240, 0, 4, 0 } },
};

// Gives the expected latency without asking the engine, so a test never compares the engine with
// itself. A module index outside the columns yields 0, matching an engine that then applies only
// its gains.
int tableLatency (double rate, int module)
{
    // The exact comparison of doubles works because callers pass the same literals that the rows
    // hold, never a computed rate.
    for (const auto& row : latencyTable)
        if (row.rate == rate)
            return module >= 0 && module < numModules ? row.samples[module] : 0;
    // Records a failure but does not stop the test; the -1 returned after it cannot equal a valid
    // latency, so comparisons that use it fail too.
    ADD_FAILURE() << "no latency row for " << rate << " Hz";
    return -1;
}

// In Original mode an impulse comes out `latency` samples later.
void expectOriginalDelayedBy (EngineUnderTest& engine, int latency, int module)
{
    // The output position is fixed at 9000 and the impulse is moved back by the latency. With 2560
    // samples of delay it goes in at 6440. The latency must lie between 0 and 9000 to keep the
    // write inside the buffer. The long silent lead also lets the engine settle after a module
    // change before the impulse arrives.
    juce::AudioBuffer<float> buffer (2, 10000);
    buffer.clear();
    buffer.setSample (0, 9000 - latency, 1.0f);
    buffer.setSample (1, 9000 - latency, 1.0f);
    engine.processInBlocks (buffer, 256);
    EXPECT_EQ (buffer.getSample (0, 9000), 1.0f) << "module " << module;
    EXPECT_EQ (buffer.getSample (1, 9000), 1.0f) << "module " << module;
}

// The flush-to-zero and denormals-are-zero bits of the floating-point control.
unsigned floatingPointMode()
{
#if defined(__SSE__) || defined(_M_X64)
    return _mm_getcsr() & 0x8040u;
#elif defined(__aarch64__)
    uint64_t fpcr = 0;
    // The volatile qualifier keeps the compiler from reusing an earlier reading, which matters
    // because the register is read both before and after a block.
    asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
    return (unsigned) (fpcr & (1u << 24));
#else
    // No control register is read on other processors, so two readings are equal there by
    // construction.
    return 0;
#endif
}

// The identifiers are not in module-index order, which is harmless because the list is only walked
// from end to end. Do not index it with a module number.
const char* const powerSwitches[] { "eq_on", "dyn_on", "exc_on", "img_on", "max_on", "le_on",
                                    "clip_on", "match_on", "res_on", "tr_on", "tape_on", "vc_on" };
} // namespace

//==============================================================================
TEST (LinearRamp, RampLengthIsTheFlooredProductOfTimeAndRate)
{
    struct Case { double rate, seconds; int steps; };
    // The last two cases separate flooring from rounding up: 44100 x 0.0001 = 4.41 gives 4 steps,
    // and 1000 x 0.0005 = 0.5 gives 0, a ramp with no length at all.
    const Case cases[] { { 48000.0, 0.05, 2400 }, { 44100.0, 0.05, 2205 }, { 44100.0, 0.12, 5292 },
                         { 192000.0, 0.3, 57600 }, { 44100.0, 0.0001, 4 }, { 1000.0, 0.0005, 0 } };
    for (const auto& c : cases)
    {
        LinearRamp ramp;
        ramp.reset (c.rate, c.seconds);
        EXPECT_EQ (ramp.rampSteps, c.steps) << c.rate << " Hz, " << c.seconds << " s";
    }
}

TEST (LinearRamp, MovesLinearlyAndLandsExactlyOnTheTarget)
{
    LinearRamp ramp;
    ramp.reset (1000.0, 0.1); // 100 steps
    ramp.setCurrentAndTarget (0.25f);
    // One third has no exact float form, so adding up increments would probably miss it by a
    // rounding error. The exact comparison on the hundredth step therefore requires the ramp to
    // finish on the stored target itself.
    const float target = 1.0f / 3.0f;
    ramp.setTarget (target);

    // The first call already returns a moved value, 1/100 of the way, and not the starting value.
    // Steps 1 to 99 must still report ramping; only the hundredth ends it.
    for (int i = 1; i < 100; ++i)
    {
        const float value = ramp.next();
        EXPECT_NEAR (value, 0.25 + (target - 0.25) * i / 100.0, 1.0e-6) << "step " << i;
        EXPECT_TRUE (ramp.isRamping());
    }
    EXPECT_EQ (ramp.next(), target); // bit-exact on the last step
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.next(), target);
}

TEST (LinearRamp, NewTargetMidRampStartsFromTheCurrentValue)
{
    LinearRamp ramp;
    ramp.reset (1000.0, 0.1);
    ramp.setCurrentAndTarget (0.0f);
    ramp.setTarget (1.0f);
    for (int i = 0; i < 50; ++i)
        ramp.next();
    // A change of target restarts the full 100 steps from wherever the ramp stands, here 0.5 after
    // 50 steps. The next value is then 0.5 - 0.005 = 0.495, with no jump back to 0 or on to 1.
    ramp.setTarget (0.0f);
    EXPECT_NEAR (ramp.next(), 0.5 - 0.5 / 100.0, 1.0e-6);
    // One step has been taken above and 98 more are taken here, so the call after the loop is the
    // hundredth and must give the target exactly.
    for (int i = 1; i < 99; ++i)
        ramp.next();
    EXPECT_EQ (ramp.next(), 0.0f);
    EXPECT_FALSE (ramp.isRamping());
}

TEST (LinearRamp, TargetsEqualUpToRoundingStartNoRamp)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float from, to; bool ramps; };
    // Equality has to be decided relative to the size of the values, with an absolute floor near
    // zero. Infinities need care as well: subtracting two equal ones gives NaN, so a test on the
    // difference alone would not recognise them as equal.
    const Case cases[] {
        { 1.0f, 1.0f, false },
        { 1.0f, std::nextafter (1.0f, 2.0f), false }, // one step of 2^-23 relative
        { 4.0f, 4.0f + 4.0f * 1.0e-7f, false },
        { 1.0f, 1.001f, true },
        { 0.0f, 1.0e-39f, false }, // below the smallest normal float
        { 0.0f, 1.0e-30f, true },
        { inf, inf, false },
        { 1.0f, inf, true },
        { nan, nan, true }, // NaN never equals itself
    };
    for (const auto& c : cases)
    {
        LinearRamp ramp;
        ramp.reset (1000.0, 0.1);
        ramp.setCurrentAndTarget (c.from);
        ramp.setTarget (c.to);
        EXPECT_EQ (ramp.isRamping(), c.ramps) << c.from << " -> " << c.to;
    }
}

TEST (LinearRamp, WithoutARampLengthTheTargetIsTakenAtOnce)
{
    LinearRamp ramp; // constructed: no ramp length
    // With zero steps there is no increment to divide out, so the target must become the current
    // value inside setTarget, before any call to next.
    ramp.setTarget (0.7f);
    EXPECT_FALSE (ramp.isRamping());
    EXPECT_EQ (ramp.current, 0.7f);
    EXPECT_EQ (ramp.next(), 0.7f);
}

//==============================================================================
// Host block size must not change the sound: ramps, the dry ring and module
// states run on across piece and block boundaries.
TEST (AudioEngine, OutputDoesNotDependOnHostBlockSize)
{
    constexpr int total = 8000;
    const auto input = testSignal (total, 7);
    const int blockSizes[] { 1, 31, 32, 33, 512, 4096, 0 }; // 0: a new size every block

    // Builds a fresh engine for each run so that no state carries over, and works on a copy of the
    // input. Module and mode are chosen before preparation. The reference of 3000 samples is
    // shorter than the 8000 processed, so playback in mode 2 also has to wrap at the same sample
    // whatever the block size.
    auto run = [&] (int module, int mode, int preparedBlock, const std::function<int()>& nextSize)
    {
        EngineUnderTest engine;
        engine->singleModule = module;
        engine->listenMode = mode;
        engine.prepare (48000.0, preparedBlock);
        engine->referencePlayback = testSignal (3000, 99); // after the preparation, which rebuilds the copy
        // Changed after preparation, so every gain ramps across the first boundaries.
        engine.set ("input_gain", 6.0f);
        engine.set ("output_gain", -4.0f);
        engine.set ("max_threshold", -3.0f);

        auto buffer = input;
        engine.processInBlocks (buffer, nextSize);
        return buffer;
    };

    for (int module : modulesAndOutside)
        for (int mode : { 0, 1, 2 })
        {
            // The yardstick is a single block of 8000 samples from an engine prepared for exactly
            // that size; the other runs must match it bit for bit.
            const auto whole = run (module, mode, total, [] { return total; });
            for (int blockSize : blockSizes)
            {
                // The seed is derived from the module and the block size, so the random sizes are
                // the same on each run and a failure can be repeated.
                juce::Random sizes (blockSize + 17 * module);
                const auto pieces = blockSize > 0
                                        ? run (module, mode, blockSize, [blockSize] { return blockSize; })
                                        : run (module, mode, 512, [&sizes] { return 1 + sizes.nextInt (3000); });
                EXPECT_EQ (firstDifference (whole, pieces), -1)
                    << "module " << module << ", listen mode " << mode << ", blocks of " << blockSize;
            }
        }
}

//==============================================================================
TEST (AudioEngine, HostSeesTheLatencyOfTheModuleTable)
{
    for (const auto& row : latencyTable)
        for (int module : modulesAndOutside)
        {
            EngineUnderTest engine;
            engine->singleModule = module;
            engine.prepare (row.rate, 512);
            EXPECT_EQ (engine->getLatencySamples(), tableLatency (row.rate, module))
                << "module " << module << " at " << row.rate << " Hz";
            // The engine keeps its own copy of the latency next to the one the host reads. If the
            // two differed, the host would compensate for one delay while the engine worked with
            // another.
            EXPECT_EQ (engine->reportedLatency.load(), engine->getLatencySamples());
        }
}

// The Clipper at a low level passes its oversampler unclipped: the phase
// delay of a low tone through processBlock is the latency it reports.
TEST (AudioEngine, ClipperLatencyIsItsMeasuredDelay)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        EngineUnderTest engine;
        engine->singleModule = 5;
        engine.prepare (rate, 512);

        // Analysis starts at sample 8192 so that the filters' start-up is left out of the phase
        // measurement.
        constexpr int length = 16384, from = 8192;
        // The low frequency keeps the phase unambiguous. At 48000 Hz, w is about 0.0262 radians
        // per sample, so a delay of 6 samples turns the phase by only 0.157, and delays up to 60
        // samples fit before the angle wraps.
        const double freq = 200.0, w = 2.0 * juce::MathConstants<double>::pi * freq / rate;
        juce::AudioBuffer<float> buffer (2, length);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.05f * (float) std::sin (w * i));
        engine.processInBlocks (buffer, 512);

        // Correlates the output with a complex tone of the same frequency, which isolates the
        // phase of the 200 Hz component. A delay of d samples lowers that phase by w x d, so
        // dividing by w below turns it back into samples.
        std::complex<double> out = 0.0;
        for (int i = from; i < length; ++i)
            out += (double) buffer.getSample (0, i) * std::polar (1.0, -w * i);
        // The input's own term is 0.05 sin(w i), whose phase is -pi/2.
        const double delay = -(std::arg (out) + juce::MathConstants<double>::halfPi) / w;
        EXPECT_NEAR (delay, engine->getLatencySamples(), 0.5) << rate;
    }
}

// Original mode is the raw input delayed by the reported latency, bit for
// bit, untouched by the input and output gains.
TEST (AudioEngine, OriginalImpulseArrivesExactlyAtTheReportedLatency)
{
    for (double rate : rates)
        for (int module : modulesAndOutside)
        {
            EngineUnderTest engine;
            engine->singleModule = module;
            engine->listenMode = 1;
            engine.set ("input_gain", 7.0f);
            engine.set ("output_gain", -5.0f);
            engine.prepare (rate, 512);
            processSilence (engine, rate, 0.2); // lets the 120 ms listening fade finish

            const int latency = tableLatency (rate, module);
            EXPECT_EQ (engine->getLatencySamples(), latency) << "module " << module << " at " << rate << " Hz";
            // The extra 1500 samples leave room for the later impulse, which comes out at 301 +
            // latency, and for a stretch of silence after it.
            juce::AudioBuffer<float> buffer (2, latency + 1500);
            buffer.clear();
            // The channels get different positions, signs and sizes, so swapped or mixed channels
            // are noticed. Both values are exact in binary, which makes the bit-for-bit comparison
            // fair.
            buffer.setSample (0, 300, 0.5f);
            buffer.setSample (1, 301, -0.25f);
            engine.processInBlocks (buffer, 512);

            // Mismatches are counted and reported once per case, since a delay that is off would
            // otherwise print a failure for several samples in each combination.
            int wrong = 0;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                wrong += buffer.getSample (0, i) != (i == 300 + latency ? 0.5f : 0.0f);
                wrong += buffer.getSample (1, i) != (i == 301 + latency ? -0.25f : 0.0f);
            }
            EXPECT_EQ (wrong, 0) << "module " << module << " at " << rate << " Hz, latency " << latency;
        }
}

// The window selects a module and reports its latency; Original follows at once.
TEST (AudioEngine, ReportedLatencyAfterModuleSelectionDelaysOriginal)
{
    EngineUnderTest engine;
    engine->listenMode = 1;
    engine.prepare (48000.0, 256);
    processSilence (engine, 48000.0, 0.2);

    // At 48000 Hz the latencies are 293, 2560, 6 and 0, so the delay both grows and shrinks
    // without the engine being prepared again.
    for (int module : { 6, 8, 5, 0 })
    {
        engine->singleModule = module;
        // Storing the module number comes first, because the report must be worked out from the
        // new selection.
        engine->reportLatency();
        const int latency = tableLatency (48000.0, module);
        EXPECT_EQ (engine->getLatencySamples(), latency) << "module " << module;
        expectOriginalDelayedBy (engine, latency, module);
    }
}

// A restored state that selects another module: once the messages the
// restore posted have been handled, the host sees that module's latency and
// Original is delayed by it.
TEST (AudioEngine, RestoreThatSelectsAnotherModuleReportsItsLatency)
{
    for (int module : { 6, 8, 3, 0 })
    {
        // The saved bytes live outside the inner scope, so the engine that wrote them is gone
        // before another one reads them; nothing but the state itself can carry the module over.
        juce::MemoryBlock saved;
        {
            EngineUnderTest source;
            source->singleModule = module;
            source->getStateInformation (saved);
        }

        EngineUnderTest engine;
        // The starting module always differs from the restored one. Restoring module 0 begins from
        // module 6, so the latency must fall from 293 to 0 instead of being right by chance.
        engine->singleModule = module == 0 ? 6 : 0;
        engine->listenMode = 1;
        engine.prepare (48000.0, 256);
        processSilence (engine, 48000.0, 0.2);

        engine->setStateInformation (saved.getData(), (int) saved.getSize());
        // Runs the pending asynchronous update on this thread at once, in place of the message
        // loop that would normally deliver it.
        engine->handleUpdateNowIfNeeded();
        const int latency = tableLatency (48000.0, module);
        EXPECT_EQ (engine->getLatencySamples(), latency) << "module " << module;
        expectOriginalDelayedBy (engine, latency, module);
    }
}

// A restore that selects another module: the host and Original get its latency
// at once, before any message is dispatched (a host may render first).
TEST (AudioEngine, RestoredModuleLatencyHoldsBeforeAnyMessage)
{
    EngineUnderTest saved;
    saved->singleModule = 6;
    juce::MemoryBlock state;
    saved->getStateInformation (state);

    EngineUnderTest engine;
    engine->listenMode = 1;
    engine.prepare (48000.0, 256);
    processSilence (engine, 48000.0, 0.2);
    // Makes sure the delay starts at zero; without this the later checks could pass on a latency
    // that was there before the restore.
    ASSERT_EQ (engine->getLatencySamples(), 0);

    engine->setStateInformation (state.getData(), (int) state.getSize());
    const int latency = tableLatency (48000.0, 6);
    EXPECT_EQ (engine->singleModule.load(), 6);
    EXPECT_EQ (engine->getLatencySamples(), latency);
    EXPECT_EQ (engine->reportedLatency.load(), latency);

    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    buffer.setSample (0, 100, 1.0f);
    engine.processInBlocks (buffer, 256);
    // The impulse enters at 100 and must leave at 100 + 293 = 393. The magnitude check that
    // follows covers samples 0 to 392, so it also rules out an undelayed copy.
    EXPECT_EQ (buffer.getSample (0, 100 + latency), 1.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 100 + latency), 0.0f);
    // The test deliberately dispatches no messages, so an update left over from the restore is
    // withdrawn before the engine is destroyed.
    engine->cancelPendingUpdate();
}

// A host block far longer than the ring a short block would need.
TEST (AudioEngine, OriginalStaysExactForHugeBlocks)
{
    for (int module : { 8, 6 })
    {
        EngineUnderTest engine;
        engine->singleModule = module;
        engine->listenMode = 1;
        constexpr int hugeBlock = 1 << 18;
        engine.prepare (44100.0, hugeBlock);
        processSilence (engine, 44100.0, 0.2);

        const int latency = engine->getLatencySamples();
        juce::AudioBuffer<float> buffer (2, hugeBlock);
        buffer.clear();
        // The last impulse is placed so that its delayed copy falls on the final sample. For
        // module 8 at 44100 Hz that is 262144 - 2560 - 1 = 259583, coming out at 262143. The first
        // and last together show that one block is delayed correctly from end to end.
        const int impulses[] { 10, 100000, hugeBlock - latency - 1 };
        for (int at : impulses)
            buffer.setSample (0, at, 0.75f);
        engine.process (buffer);

        for (int at : impulses)
            EXPECT_EQ (buffer.getSample (0, at + latency), 0.75f) << "module " << module << ", impulse at " << at;
        EXPECT_EQ (buffer.getMagnitude (0, 0, latency), 0.0f);
    }
}

//==============================================================================
// Dither, the module power switches and the module order are stored but
// never heard.
TEST (AudioEngine, ParametersWithoutEffectLeaveTheOutputBitIdentical)
{
    const auto input = testSignal (2048, 3);
    for (int module : modulesAndOutside)
    {
        EngineUnderTest plain, changed;
        // The two engines are set up identically and get the same input, so any difference in the
        // output can only come from the parameters changed on one of them.
        for (auto* engine : { &plain, &changed })
        {
            (*engine)->singleModule = module;
            engine->prepare (48000.0, 512);
        }

        auto a = input, b = input;
        // Each switch is inverted from its present value, so repeated calls really toggle it
        // whatever its default is. Moving a module on each call likewise keeps changing the order
        // instead of setting it once.
        auto flipAll = [&changed]
        {
            for (auto* identifier : powerSwitches)
                changed.set (identifier, changed->apvts.getRawParameterValue (identifier)->load() > 0.5f ? 0.0f : 1.0f);
            changed.set ("dither_on", changed->apvts.getRawParameterValue ("dither_on")->load() > 0.5f ? 0.0f : 1.0f);
            changed.set ("dither_bits", 2.0f);
            changed.set ("dither_shape", 1.0f);
            changed->moveModule (7, 1);
        };

        int block = 0;
        // The size callback doubles as a hook between blocks. It skips the first block because
        // flipAll has just been called directly; a second call there would undo the switches
        // before any sound was processed.
        auto nextSize = [&] { if (block++ > 0) flipAll(); return 512; };
        flipAll();
        changed.processInBlocks (b, nextSize);
        plain.processInBlocks (a, 512);
        EXPECT_TRUE (identical (a, b)) << "module " << module;
    }
}

// Module index 12 is outside the table: only the gains act on the signal.
TEST (AudioEngine, ModuleOutsideTheTableAppliesTheGainsOnly)
{
    EngineUnderTest engine;
    engine->singleModule = 12;
    // The value returned by set is used for the expected gain, not the value requested. With 6 and
    // -2.5 dB the sum is 3.5 dB, a factor of about 1.496. Both are set before preparation, so the
    // very first sample must already have the full gain.
    const float inDb = engine.set ("input_gain", 6.0f);
    const float outDb = engine.set ("output_gain", -2.5f);
    engine.set ("max_threshold", -6.0f); // the maximizer's pre-gain only acts on the maximizer
    engine.prepare (48000.0, 512);

    const auto input = testSignal (4096, 5);
    auto output = input;
    engine.processInBlocks (output, 512);

    const double gain = std::pow (10.0, (inDb + outDb) / 20.0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * gain, 1.0e-6) << ch << ", " << i;
}

//==============================================================================
TEST (AudioEngine, BuffersOtherThanStereo)
{
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);

    // The third argument is the number of channels, so this is one channel, and further down the
    // same seed with four channels feeds the quad engine.
    auto mono = testSignal (512, 2, 1);
    const auto monoBefore = mono;
    engine.process (mono);
    EXPECT_TRUE (identical (mono, monoBefore, 1)) << "a mono buffer comes back as it came";

    // A block with two channels but no samples only has to return without touching anything.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);

    EngineUnderTest stereoEngine, quadEngine;
    stereoEngine.prepare (48000.0, 512);
    quadEngine.prepare (48000.0, 512);
    auto stereo = testSignal (512, 4);
    auto quad = testSignal (512, 4, 4);
    stereoEngine.process (stereo);
    quadEngine.process (quad);
    EXPECT_TRUE (identical (stereo, quad));
    // The channels beyond the first two are cleared, not passed through.
    EXPECT_EQ (quad.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_EQ (quad.getMagnitude (3, 0, 512), 0.0f);
}

TEST (AudioEngine, BlockBeforeAnyPreparationPassesUntouched)
{
    EngineUnderTest engine;
    auto buffer = testSignal (256, 3);
    const auto before = buffer;
    engine.process (buffer);
    EXPECT_TRUE (identical (buffer, before));
}

TEST (AudioEngine, RecoversFromNonFiniteAndExtremeInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Kind { const char* name; std::function<float (int)> sample; float inputGainDb = 0.0f; };
    const Kind kinds[] {
        { "NaN", [=] (int i) { return i % 3 == 0 ? nan : 0.1f; } },
        { "infinity", [=] (int i) { return i % 2 == 0 ? inf : -inf; } },
        { "denormal", [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f; } },
        { "silence", [] (int) { return 0.0f; } },
        { "full-scale square", [] (int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; } },
        // Finite, but sums and filters overflow near the float limit (an upstream plug-in blowing up).
        { "+-3e38 square", [] (int i) { return (i / 24) % 2 == 0 ? 3.0e38f : -3.0e38f; } },
        // The input gain itself overflows.
        { "+-3e37 square at +24 dB", [] (int i) { return (i / 24) % 2 == 0 ? 3.0e37f : -3.0e37f; }, 24.0f },
    };

    for (int module : modulesAndOutside)
        for (const auto& kind : kinds)
        {
            EngineUnderTest engine;
            engine->singleModule = module;
            engine.set ("input_gain", kind.inputGainDb);
            engine.prepare (48000.0, 512);
            const int latency = engine->getLatencySamples();

            juce::AudioBuffer<float> bad (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    bad.setSample (ch, i, kind.sample (i));
            engine.process (bad);
            // The capture rings the window draws saw the signal after the gains.
            const auto ringsFinite = [] (const orvo::ScopeBuffer& scope)
            {
                return std::all_of (std::begin (scope.left), std::end (scope.left), [] (float x) { return std::isfinite (x); })
                       && std::all_of (std::begin (scope.right), std::end (scope.right), [] (float x) { return std::isfinite (x); });
            };
            EXPECT_TRUE (ringsFinite (engine->inputScope) && ringsFinite (engine->outputScope))
                << "module " << module << ", " << kind.name;
            // ... and so did the peaks the meters show: a sample that overflowed went on as silence.
            EXPECT_TRUE (std::all_of (std::begin (engine->peakHolds), std::end (engine->peakHolds),
                                      [] (const auto& peak) { return std::isfinite (peak.load()); }))
                << "module " << module << ", " << kind.name;

            auto good = testSignal (latency + 2048, 11);
            engine.processInBlocks (good, 512);

            // Non-finite samples enter as silence, so nothing non-finite ever leaves.
            auto allFinite = [] (const juce::AudioBuffer<float>& b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < b.getNumSamples(); ++i)
                        if (! std::isfinite (b.getSample (ch, i)))
                            return false;
                return true;
            };
            EXPECT_TRUE (allFinite (bad)) << "module " << module << ", " << kind.name;
            EXPECT_TRUE (allFinite (good)) << "module " << module << " after " << kind.name;
            // ... and no state is left broken, which would leave the output silent.
            EXPECT_GT (good.getMagnitude (good.getNumSamples() - 1024, 1024), 0.05f)
                << "module " << module << " silent after " << kind.name;
        }
}

// Every module at rates far from the usual ones, in all listening modes:
// nothing is read or written outside its buffers (shown under
// AddressSanitizer), nothing is sized from an overflowed count, and the
// output stays finite.
TEST (AudioEngine, RunsAtEveryPositiveRate)
{
    // The extremes press on sizes computed from the rate: at 0.001 Hz time spans shrink to less
    // than one sample, while at 1e300 Hz a sample count goes far beyond what an int can hold and
    // must be limited before conversion.
    for (double rate : { 1.0e-3, 1.0, 1000.0, 2000.0, 2916.0, 8000.0, 768000.0, 1.0e12, 1.0e300 })
        for (int module : modulesAndOutside)
        {
            EngineUnderTest engine;
            engine->singleModule = module;
            engine.prepare (rate, 256);
            EXPECT_GE (engine->getLatencySamples(), 0) << rate << " Hz, module " << module;

            for (int mode = 0; mode < 3; ++mode)
            {
                // The mode changes on a running engine without a new preparation, so each mode
                // starts from the state the previous one left.
                engine->listenMode = mode;
                auto buffer = testSignal (1000, mode + 1);
                engine.processInBlocks (buffer, 256);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << rate << " Hz, module " << module;
            }
        }
}

TEST (AudioEngine, FlushesDenormalsAndRestoresTheFloatingPointMode)
{
    EngineUnderTest engine;
    engine->singleModule = 12;
    engine.prepare (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, 1.0e-40f);
        buffer.setSample (1, i, -3.0e-39f);
    }
    // The mode belongs to the calling thread, so processBlock has to put back whatever it found
    // there, even though it flushes tiny values while it runs.
    const auto modeBefore = floatingPointMode();
    engine.process (buffer);
    EXPECT_EQ (floatingPointMode(), modeBefore);

    int subnormals = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            subnormals += std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL;
    EXPECT_EQ (subnormals, 0);
}

//==============================================================================
TEST (AllocationCounter, SeesNewAndMalloc)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' malloc is not counted";
#endif
    allocation::CountingScope scope;
    // This line makes two allocations, the vector object and its storage, and the HeapBlock makes
    // the third. The count must not drop on delete, or the total would fall short of three.
    auto* numbers = new std::vector<int> (100);
    delete numbers;
    juce::HeapBlock<float> block (1000);
    EXPECT_GE (scope.allocations(), 3u);
}

// Everything the audio thread needs is sized in preparation: no module, rate,
// block size, listening mode, module switch or parameter change allocates.
TEST (AudioEngine, ProcessBlockAllocatesNothing)
{
    const int blockSizes[] { 1, 32, 512, 4096 };
    for (double rate : rates)
        for (int blockSize : blockSizes)
            for (int module : modulesAndOutside)
            {
                EngineUnderTest engine;
                engine->singleModule = module;
                engine->referenceFileLufs = -12.0f;
                engine->levelMatch = true;
                engine->streamingService = 1;
                engine.prepare (rate, blockSize);
                engine->referencePlayback = testSignal (4000, 8); // after the preparation, which rebuilds the copy

                auto buffer = testSignal (blockSize, 9);
                auto longer = testSignal (3 * blockSize + 7, 10);
                std::size_t allocations = 0;
                // The counting scope surrounds only the process call. Setting parameters and
                // building test signals may allocate, and they stay outside it.
                auto processCounted = [&] (juce::AudioBuffer<float>& b)
                {
                    allocation::CountingScope scope;
                    engine.process (b);
                    allocations += scope.allocations();
                };

                // Six steps visit each listening mode twice and give max_mode the values 0 to 5.
                // The parameters change after each block, so the next one has to take them in
                // while allocations are counted; the longer block below picks up the last set.
                for (int step = 0; step < 6; ++step)
                {
                    engine->listenMode = step % 3;
                    engine->referenceSeek = step == 4 ? 0.5f : -1.0f;
                    processCounted (buffer);
                    // Changes that make the mapping redesign filters in the next block.
                    engine.set ("eq3_gain", (float) step);
                    engine.set ("le_freq", 80.0f + 10.0f * (float) step);
                    engine.set ("tape_speed", (float) (step % 3));
                    engine.set ("max_quality", (float) (step % 3));
                    engine.set ("max_mode", (float) step);
                }
                // At a block size of 512 this is 1543 samples, three full blocks and a remainder,
                // so scratch memory sized for one block has to be reused in pieces.
                processCounted (longer); // longer than the prepared block

                // The modulus of 13 lets the index reach 12, outside the table: module 7 moves to
                // 12, and module 12 to 4. No preparation takes place in between, so the other
                // module's memory must already exist.
                engine->singleModule = (module + 5) % 13; // another module, then back
                processCounted (buffer);
                engine->singleModule = module;
                processCounted (buffer);

                EXPECT_EQ (allocations, 0u) << "module " << module << " at " << rate << " Hz, blocks of " << blockSize;
            }
}

// While the message thread holds every lock the processor owns, a block still
// completes; the reference simply stays out and its seek request stays pending.
TEST (AudioEngine, TakesNoBlockingLock)
{
    EngineUnderTest engine;
    engine->singleModule = 7;
    engine->listenMode = 2;
    engine->levelMatch = true;
    engine->streamingService = 1;
    engine.prepare (48000.0, 512);
    engine->referencePlayback = testSignal (4000, 8); // after the preparation, which rebuilds the copy
    engine->referenceSeek = 0.5f;

    auto buffer = testSignal (4096, 12);
    // It is also declared after the engine and the buffer, so it is destroyed first. The
    // destructor of a future from std::async waits for its task, which keeps both objects alive
    // for as long as the task uses them.
    std::future<void> done; // outlives the locks, so a blocked task can finish once they are released
    {
        const juce::SpinLock::ScopedLockType playback (engine->referencePlaybackLock);
        const juce::ScopedLock audio (engine->referenceAudioLock);
        const juce::SpinLock::ScopedLockType staging (engine->matchEq.stagingLock);
        const juce::ScopedLock saved (engine->savedStateLock);

        // Processing has to run on another thread: a JUCE critical section can be entered again by
        // the thread that holds it, so a call from here would pass those locks without waiting.
        done = std::async (std::launch::async, [&] { engine.processInBlocks (buffer, 512); });
        const bool finished = done.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        EXPECT_TRUE (finished) << "processBlock waited on a lock";
        // Leaves before the checks below, because a task that is still running could be writing
        // the same fields.
        if (! finished)
            return;
    }
    EXPECT_EQ (engine->referencePlayPos, 0);
    EXPECT_EQ (engine->referenceSeek.load(), 0.5f);
}

//==============================================================================
TEST (AudioEngine, ReferenceSeekStartsPlaybackAtTheRequestedPlace)
{
    constexpr int length = 10000;
    struct Case { float seek; int startsAt; };
    // A seek is a fraction of the length, so 0.5 starts at 5000. A value of 1.0 would point one
    // past the end and is held to 9999, the last sample.
    const Case cases[] { { 0.5f, 5000 }, { 1.0f, 9999 }, { 0.0f, 0 }, { 0.25f, 2500 } };

    for (const auto& c : cases)
    {
        EngineUnderTest engine;
        engine->listenMode = 2;
        engine.prepare (48000.0, 512);
        // The reference holds its own sample index, so the output shows where playback started.
        // Set after the preparation, which rebuilds the copy.
        engine->referencePlayback.setSize (2, length);
        // Values start at 1, so the first reference sample can be told from silence, and whole
        // numbers up to 10000 are exact in a float.
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                engine->referencePlayback.setSample (ch, i, (float) (i + 1));
        engine->referenceSeek = c.seek;

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        engine.process (buffer);

        // The fade takes longer than this block, since 512 samples are only about 11 ms, so the
        // gain is still on its way. Reading the ramp's present value lets the last sample be
        // converted back to a reference position.
        const float gain = engine->referenceRamp.current; // after the block's last sample
        // Playback wraps around. Starting at 9999, the last sample of the block is (9999 + 511)
        // mod 10000 = 510, and the next block would begin at 511.
        const int last = (c.startsAt + 511) % length;
        EXPECT_NEAR (buffer.getSample (0, 511), gain * (float) (last + 1), 1.0e-3f * (float) (last + 1)) << c.seek;
        EXPECT_EQ (engine->referencePlayPos, (c.startsAt + 512) % length) << c.seek;
        EXPECT_FLOAT_EQ (engine->referencePosition.load(), (float) ((c.startsAt + 512) % length) / (float) length);
        // The value -1 means that no seek is waiting; the request must be used up once it has been
        // carried out.
        EXPECT_EQ (engine->referenceSeek.load(), -1.0f);
    }
}

TEST (AudioEngine, SeekRequestWaitsWhileTheMixDoesNotRun)
{
    EngineUnderTest engine;
    engine.prepare (48000.0, 512);
    engine->referencePlayback = testSignal (4000, 8); // after the preparation, which rebuilds the copy
    engine->referenceSeek = 0.5f;
    auto buffer = testSignal (2048, 1);
    engine.processInBlocks (buffer, 512); // plain master: the mix is skipped
    EXPECT_EQ (engine->referenceSeek.load(), 0.5f);
    EXPECT_EQ (engine->referencePlayPos, 0);
}

//==============================================================================
TEST (ListeningGains, LevelMatchTable)
{
    struct Case
    {
        const char* what;
        float inputShortTerm, inputGainDb, outputShortTerm, referenceLufs;
        float masterBefore, referenceBefore, masterAfter, referenceAfter;
    };
    // The input is measured after its gain, so the gain is taken off first: -14 - 3 = -17. The
    // master then needs -17 + 9 = -8 dB, and a reference at -12 needs -5 dB. The quiet input row
    // falls below the limit the same way, -58 - 3 = -61. An output of exactly -60 already counts
    // as too quiet.
    const Case cases[] {
        { "input -14 after +3 dB, output -9", -14.0f, 3.0f, -9.0f, -100.0f, 1.0f, 2.0f, -8.0f, 2.0f },
        { "output at -60 keeps the master gain", -14.0f, 3.0f, -60.0f, -100.0f, 1.5f, 2.0f, 1.5f, 2.0f },
        { "output below -60 keeps it", -14.0f, 3.0f, -75.0f, -100.0f, 1.5f, 2.0f, 1.5f, 2.0f },
        { "-50 dB is limited to -36", -15.0f, 0.0f, 35.0f, -100.0f, 0.0f, 0.0f, -36.0f, 0.0f },
        { "+10 dB is limited to +6", -20.0f, 0.0f, -30.0f, -100.0f, 0.0f, 0.0f, 6.0f, 0.0f },
        { "reference at -12", -14.0f, 3.0f, -9.0f, -12.0f, 0.0f, 0.0f, -8.0f, -5.0f },
        { "no reference loaded keeps its gain", -14.0f, 3.0f, -9.0f, -100.0f, 0.0f, -4.0f, -8.0f, -4.0f },
        { "reference at -70 keeps its gain", -14.0f, 3.0f, -9.0f, -70.0f, 0.0f, -4.0f, -8.0f, -4.0f },
        { "quiet input keeps both", -58.0f, 3.0f, -9.0f, -12.0f, 1.0f, 2.0f, 1.0f, 2.0f },
        { "NaN input keeps both", std::nanf (""), 0.0f, -9.0f, -12.0f, 1.0f, 2.0f, 1.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        // Both gains are passed in and changed in place, so they start from the row's earlier
        // values; a case that should keep its gain is one where these come back unchanged.
        float master = c.masterBefore, reference = c.referenceBefore;
        orvo::listening::updateMatchGains (master, reference, c.inputShortTerm, c.inputGainDb, c.outputShortTerm,
                                           c.referenceLufs);
        EXPECT_FLOAT_EQ (master, c.masterAfter) << c.what;
        EXPECT_FLOAT_EQ (reference, c.referenceAfter) << c.what;
    }
}

TEST (ListeningGains, StreamingPreviewTable)
{
    // The true peak is handed over as a linear amplitude, so the table's decibels are converted:
    // -3 dBTP becomes about 0.708. A linear 0 stands for no measurement and sets no limit.
    const auto dbtp = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    struct Case
    {
        const char* what;
        float target;
        bool turnsQuietUp;
        float integrated, shortTerm, truePeak, gainDb;
    };
    // The gain is the target minus the loudness, so -14 + 8 = -6 dB. Raising is capped by the room
    // below -1 dBTP: a peak at -3 allows 2 dB of the wanted 6. A peak already above -1 gives 0,
    // not a cut.
    const Case cases[] {
        { "louder master, quiet-raising service", -14.0f, true, -8.0f, -8.0f, dbtp (-0.1f), -6.0f },
        { "louder master, other service", -14.0f, false, -8.0f, -8.0f, dbtp (-0.1f), -6.0f },
        { "quiet master raised to the -1 dBTP headroom", -14.0f, true, -20.0f, -20.0f, dbtp (-3.0f), 2.0f },
        { "quiet master raised fully", -14.0f, true, -20.0f, -20.0f, dbtp (-9.0f), 6.0f },
        { "no headroom", -14.0f, true, -20.0f, -20.0f, dbtp (-0.5f), 0.0f },
        { "no true peak measured", -14.0f, true, -20.0f, -20.0f, 0.0f, 6.0f },
        { "service that does not raise", -14.0f, false, -20.0f, -20.0f, dbtp (-9.0f), 0.0f },
        { "short-term until integrated exists", -14.0f, false, -100.0f, -10.0f, dbtp (-1.0f), -4.0f },
        { "nothing measured", -14.0f, true, -100.0f, -70.0f, 0.0f, 0.0f },
        { "at the target", -16.0f, true, -16.0f, -12.0f, dbtp (-1.0f), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (orvo::listening::streamingGainDb (c.target, c.turnsQuietUp, c.integrated, c.shortTerm, c.truePeak),
                     c.gainDb, 1.0e-4f)
            << c.what;
}

TEST (AudioEngine, StreamingServiceOutsideTheTableChangesNothing)
{
    const auto input = testSignal (4096, 6);
    EngineUnderTest off;
    off.prepare (48000.0, 512);
    auto expected = input;
    off.processInBlocks (expected, 512);

    // Services are numbered from 1, so the table's size plus one is the first number past its end.
    // With the negative and the very large value, both sides of the range are covered.
    for (int service : { -1, (int) orvo::OrvoMasterProcessor::streamingServices().size() + 1, 1000 })
    {
        EngineUnderTest engine;
        engine->streamingService = service;
        engine.prepare (48000.0, 512);
        auto output = input;
        engine.processInBlocks (output, 512);
        EXPECT_TRUE (identical (expected, output)) << "service " << service;
        EXPECT_EQ (engine->streamingGainDb.load(), 0.0f);
    }
}

// Offline rendering always plays the processed master at unity, whatever the
// window asks for.
TEST (AudioEngine, OfflineRenderPlaysThePlainMaster)
{
    const auto input = testSignal (8192, 13);
    // The yardstick is a realtime engine left at its default listening settings.
    EngineUnderTest live;
    live.prepare (48000.0, 512);
    auto expected = input;
    live.processInBlocks (expected, 512);

    for (int mode : { 1, 2 })
    {
        EngineUnderTest offline;
        offline->setNonRealtime (true);
        offline->listenMode = mode;
        offline->levelMatch = true;
        // A gain already in place would lower the output by 5 dB if it were applied, so the
        // bit-identical result shows that it is ignored, not merely zero.
        offline->masterMatchDb = -5.0f;
        offline->streamingService = 1;
        offline.prepare (48000.0, 512);
        offline->referencePlayback = testSignal (3000, 4); // after the preparation, which rebuilds the copy
        auto output = input;
        offline.processInBlocks (output, 512);
        EXPECT_TRUE (identical (expected, output)) << "listen mode " << mode;
        EXPECT_EQ (offline->listenGainDb.load(), 0.0f);
    }
}

TEST (AudioEngine, PeakHoldsAndCapturesDescribeTheMaster)
{
    EngineUnderTest engine;
    engine->singleModule = 12;
    engine->listenMode = 1; // what the user hears does not matter
    const float inDb = engine.set ("input_gain", 6.0f);
    const float outDb = engine.set ("output_gain", -12.0f);
    engine.prepare (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    buffer.setSample (0, 100, 0.5f);
    buffer.setSample (1, 200, -0.25f);
    // A NaN must neither become the held peak nor stop later peaks from being recorded, so the
    // expected hold for this channel stays at the 0.5 impulse.
    buffer.setSample (0, 300, std::nanf (""));
    engine.processInBlocks (buffer, 512);

    // Holds 0 and 1 are taken after the input gain, holds 2 and 3 after both gains. With 6 and -12
    // dB, the 0.5 impulse reads about 0.998 going in and 0.251 coming out.
    const float in = std::pow (10.0f, inDb / 20.0f), out = std::pow (10.0f, (inDb + outDb) / 20.0f);
    EXPECT_NEAR (engine->peakHolds[0].load(), 0.5f * in, 1.0e-5f);
    EXPECT_NEAR (engine->peakHolds[1].load(), 0.25f * in, 1.0e-5f);
    EXPECT_NEAR (engine->peakHolds[2].load(), 0.5f * out, 1.0e-5f);
    EXPECT_NEAR (engine->peakHolds[3].load(), 0.25f * out, 1.0e-5f);

    EXPECT_EQ (engine->outputScope.totalWritten.load(), 1000u);
    EXPECT_EQ (engine->outputScope.writePos.load(), 1000);
    // Nothing was captured before and module 12 adds no delay, so the index in the ring equals the
    // sample's position in the buffer.
    EXPECT_NEAR (engine->outputScope.left[100], 0.5f * out, 1.0e-5f);
    EXPECT_NEAR (engine->inputScope.right[200], -0.25f * in, 1.0e-5f);

    // The window takes a peak with an exchange; a quieter block does not bring the old one back.
    engine->peakHolds[0].exchange (0.0f);
    juce::AudioBuffer<float> quiet (2, 64);
    quiet.clear();
    quiet.setSample (0, 3, 0.01f);
    engine.process (quiet);
    EXPECT_NEAR (engine->peakHolds[0].load(), 0.01f * in, 1.0e-6f);
}

//==============================================================================
// Level match and streaming preview through the real meters. A 997 Hz sine of
// amplitude A in both channels measures 20 log10 A LUFS.
namespace
{
juce::AudioBuffer<float> sine997 (double rate, double seconds, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, (int) (rate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / rate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

float lastBlockPeak (const juce::AudioBuffer<float>& buffer)
{
    // Looks at the final 4800 samples, 0.1 seconds at 48000 Hz, when the meters and gain ramps
    // have had time to settle. The buffer must be at least that long. The range covers both
    // channels.
    return buffer.getMagnitude (0, buffer.getNumSamples() - 4800, 4800);
}
} // namespace

TEST (AudioEngine, LevelMatchBringsTheMasterBackToTheInputLoudness)
{
    EngineUnderTest engine;
    engine->singleModule = 12;
    engine->levelMatch = true;
    engine->referenceFileLufs = -14.0f;
    const float inDb = engine.set ("input_gain", 6.0f);
    const float outDb = engine.set ("output_gain", -4.0f);
    engine.prepare (48000.0, 512);

    // Four seconds is longer than the three-second window of short-term loudness, so the meters
    // hold only the steady tone by the end.
    auto audio = sine997 (48000.0, 4.0, 0.1f); // -20 LUFS
    engine.processInBlocks (audio, 512);

    // Input -20 LUFS before its gain, master at -20 + 6 - 4 = -18: played 2 dB lower.
    EXPECT_NEAR (engine->masterMatchDb, -20.0f - (-20.0f + inDb + outDb), 0.1f);
    EXPECT_NEAR (engine->listenGainDb.load(), engine->masterMatchDb, 1.0e-6f);
    EXPECT_NEAR (lastBlockPeak (audio), 0.1f, 0.002f);
    // The reference at -14 LUFS would play 6 dB lower.
    EXPECT_NEAR (engine->referenceMatchDb, -6.0f, 0.1f);
}

TEST (AudioEngine, StreamingPreviewFollowsTheMeasuredMaster)
{
    const auto& services = orvo::OrvoMasterProcessor::streamingServices();
    auto serviceNamed = [&] (const char* name)
    {
        // Services are looked up by name so that a reordered table does not break the cases. The
        // result is the index plus one, which leaves 0 free to mean not found.
        for (size_t i = 0; i < services.size(); ++i)
            if (juce::String (services[i].name) == name)
                return (int) i + 1;
        return 0;
    };

    struct Case { const char* service; float levelLufs; float gainDb; };
    const Case cases[] {
        { "Spotify", -8.0f, -6.0f },     // turned down to -14
        { "YouTube", -8.0f, -6.0f },
        { "Spotify", -4.0f, -10.0f },
        { "Spotify", -20.0f, 6.0f },     // raised to -14; the true peak of -20 dBTP leaves room
        { "Apple Music", -20.0f, 4.0f }, // raised to -16
        { "Spotify", -14.5f, 0.5f },     // would peak at -14 dBTP: room enough
        { "YouTube", -20.0f, 0.0f },     // does not raise quiet masters
    };

    for (const auto& c : cases)
    {
        const int service = serviceNamed (c.service);
        ASSERT_GT (service, 0) << c.service;
        EngineUnderTest engine;
        engine->singleModule = 12;
        engine->streamingService = service;
        engine.prepare (48000.0, 512);

        const float amplitude = std::pow (10.0f, c.levelLufs / 20.0f);
        auto audio = sine997 (48000.0, 4.0, amplitude);
        engine.processInBlocks (audio, 512);

        EXPECT_NEAR (engine->streamingGainDb.load(), c.gainDb, 0.15f) << c.service << " at " << c.levelLufs << " LUFS";
        // The level heard must agree with the published gain. At -8 LUFS the amplitude is about
        // 0.398, and -6 dB brings the peak to about 0.2. The tolerance scales with the amplitude,
        // so quiet cases are held to the same relative accuracy.
        EXPECT_NEAR (lastBlockPeak (audio), amplitude * std::pow (10.0f, c.gainDb / 20.0f), 0.02f * amplitude)
            << c.service << " at " << c.levelLufs << " LUFS";
    }
}

// Switching what the user hears crossfades linearly over 120 ms: 5760 samples
// at 48 kHz. With no module and the output gain at -6 dB, the master of a
// steady 1.0 is g = 10^(-6/20) and Original is 1.0, so sample i after the
// switch is g + (1 - g) (i + 1) / 5760 on the way there, and back alike.
TEST (AudioEngine, ListeningModesCrossfadeOverOneHundredAndTwentyMilliseconds)
{
    EngineUnderTest engine;
    engine->singleModule = 12; // no module: the master is the gained input
    engine.set ("output_gain", -6.0f);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    engine.prepare (48000.0, 480);

    auto steady = [&] (int samples) {
        juce::AudioBuffer<float> buffer (2, samples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, samples);
        engine.processInBlocks (buffer, 480);
        return buffer;
    };
    steady (9600);

    constexpr int fade = 5760;
    struct Switch { int mode; float from, to; };
    for (const auto s : { Switch { 1, g, 1.0f }, Switch { 0, 1.0f, g } })
    {
        engine->listenMode = s.mode;
        const auto heard = steady (9600);
        for (int i : { 0, 575, 1439, 2879, 4319, fade - 2, fade - 1, fade, 9599 })
        {
            const float expected = s.from + (s.to - s.from) * (float) std::min (i + 1, fade) / (float) fade;
            EXPECT_NEAR (heard.getSample (0, i), expected, 1.0e-4f) << "mode " << s.mode << ", sample " << i;
            EXPECT_NEAR (heard.getSample (1, i), expected, 1.0e-4f) << "mode " << s.mode << ", sample " << i;
        }
    }
}
