/*
 * A generated stereo signal is played through a real processor, and after each block a callback
 * carries the processor's measurements into the display under test. The EQ display takes them from
 * the input and output scopes; the history takes peaks, gain reduction and the ceiling. Painting
 * comes only after playing has ended, so a display is drawn from what it gathered on the way. Each
 * display has one test that counts bad shapes over a list of sizes and one that also saves a
 * picture.
 */
#include "ui/displays/EqDisplay.h"
#include "ui/displays/GainReductionHistory.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

#include "DisplayTestSupport.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

// Every display painted at sizes from nothing to a large panel draws only
// finite shapes; a snapshot of each, fed by a real processor, is written to
// the build folder's snapshots/ for a person to look at.
namespace
{
using orvo::OrvoMasterProcessor;

// A techno-like programme: kick, saw bass, bright noise hats.
struct Programme
{
    // The fixed seed gives the same noise on every run with the same standard library.
    std::mt19937 rng { 3 };
    std::normal_distribution<float> gauss { 0.0f, 0.2f };
    double rate;
    long t = 0;
    double kickPhase = 0.0;
    // Kept between calls, as are t and kickPhase, so the signal runs on without a step where two
    // blocks meet.
    float previous = 0.0f;

    explicit Programme (double sampleRate) : rate (sampleRate) {}

    // Writes channels 0 and 1, so the block needs at least two.
    void fill (juce::AudioBuffer<float>& block)
    {
        // At 48 kHz a beat is 48000 x 60 / 128 = 22500 samples.
        const long beat = (long) (rate * 60.0 / 128.0);
        for (int i = 0; i < block.getNumSamples(); ++i, ++t)
        {
            const double sinceKick = (double) (t % beat) / rate;
            // The pitch falls from 165 Hz towards 45 Hz within each beat, so the phase is summed
            // sample by sample; multiplying the current frequency by the time would give a wrong
            // pitch.
            kickPhase += 2.0 * juce::MathConstants<double>::pi * (45.0 + 120.0 * std::exp (-sinceKick * 30.0)) / rate;
            const float kick = 0.5f * (float) (std::exp (-sinceKick * 6.0) * std::sin (kickPhase));
            const float bass = 0.12f * (float) (2.0 * std::fmod (55.0 * (double) t / rate, 1.0) - 1.0);
            const float white = gauss (rng);
            // The difference of neighbouring noise samples weakens the low frequencies. The decay
            // restarts every half beat, 11250 samples at 48 kHz.
            const float hat = (white - previous) * (float) std::exp (-(double) (t % (beat / 2)) / rate * 40.0);
            previous = white;
            block.setSample (0, i, kick + bass + 0.3f * hat + 0.02f * gauss (rng));
            // The hat has the opposite sign here, so it cancels in a mono sum while kick and bass
            // remain: the two channels differ.
            block.setSample (1, i, kick + bass - 0.3f * hat + 0.02f * gauss (rng));
        }
    }
};

// Runs the processor for `seconds` in 33 ms blocks, calling `tick` after each.
template <typename Tick>
void play (OrvoMasterProcessor& p, double seconds, Tick&& tick)
{
    constexpr double rate = 48000.0;
    const int blockSize = (int) (rate * 0.033);
    p.prepareToPlay (rate, blockSize);
    Programme programme (rate);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Only whole blocks are played, so the last may run past the end: 0.2 s is 9600 samples and
    // takes 7 blocks of 1584.
    for (int done = 0; done < (int) (seconds * rate); done += blockSize)
    {
        programme.fill (block);
        p.processBlock (block, midi);
        tick();
    }
}
} // namespace

TEST (DisplayPaint, EqDisplayDrawsOnlyFiniteShapesAtEverySize)
{
    OrvoMasterProcessor processor;
    orvo::EqDisplay display (processor);
    play (processor, 0.2, [&] {
        display.inputAnalyzer.update (processor.inputScope, processor.sampleRate);
        display.outputAnalyzer.update (processor.outputScope, processor.sampleRate);
    });
    // The same display is resized and repainted with the same data, starting at 0 x 0.
    for (const auto size : orvo::test::displaySizes)
        EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0) << size.x << "x" << size.y;
}

TEST (DisplayPaint, EqDisplaySnapshot)
{
    EngineUnderTest engine;
    auto& processor = *engine;
    using orvo::id::eq;
    struct Band
    {
        int band;
        bool on;
        int type, channel;
        float freq, gain, q;
    };
    for (const auto& b : { Band { 0, true, 3, 0, 30.0f, 0.0f, 0.71f }, Band { 1, true, 1, 0, 90.0f, 3.0f, 0.71f },
                           Band { 2, true, 0, 0, 300.0f, -4.0f, 1.2f }, Band { 4, true, 0, 1, 2500.0f, 5.0f, 1.5f },
                           Band { 6, true, 2, 0, 12000.0f, 2.0f, 0.71f } })
    {
        engine.set (eq (b.band, "on"), b.on ? 1.0f : 0.0f);
        engine.set (eq (b.band, "type"), (float) b.type);
        engine.set (eq (b.band, "chan"), (float) b.channel);
        engine.set (eq (b.band, "freq"), b.freq);
        engine.set (eq (b.band, "gain"), b.gain);
        engine.set (eq (b.band, "q"), b.q);
    }
    orvo::EqDisplay display (processor);
    // Band 4 is the one set to channel 1 above, so the picture shows a selected band that differs
    // from the others in its channel.
    display.selectedBand = 4;
    play (processor, 3.0, [&] {
        display.inputAnalyzer.update (processor.inputScope, processor.sampleRate);
        display.outputAnalyzer.update (processor.outputScope, processor.sampleRate);
    });
    juce::Image image;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 800, 420, &image), 0);
    EXPECT_TRUE (orvo::test::writeSnapshot (image, "EqDisplay").existsAsFile());
}

namespace
{
// The editor timer's part of the history feed, as it runs on every tick.
void feedHistory (OrvoMasterProcessor& p, orvo::GainReductionHistory& history)
{
    // The exchange reads and clears each hold, so a tick gets the peak since the tick before. A
    // second reader would take values away from this one.
    const float peak = std::max (p.peakHolds[2].exchange (0.0f), p.peakHolds[3].exchange (0.0f));
    const float reduction = p.maximizer.gainReductionDb.exchange (0.0f);
    history.push (peak, reduction, p.apvts.getRawParameterValue (orvo::id::maxCeiling)->load());
}
} // namespace

TEST (DisplayPaint, GainReductionHistoryDrawsOnlyFiniteShapesAtEverySize)
{
    EngineUnderTest engine;
    auto& processor = *engine;
    processor.singleModule.store (6);
    // The kick peaks near 0.5, about -6 dB, which lies above this threshold.
    engine.set (orvo::id::maxThreshold, -10.0f);
    orvo::GainReductionHistory history;
    play (processor, 1.0, [&] { feedHistory (processor, history); });
    for (const auto size : orvo::test::displaySizes)
        EXPECT_EQ (orvo::test::paintCountingNonFinite (history, size.x, size.y), 0) << size.x << "x" << size.y;
}

TEST (DisplayPaint, GainReductionHistorySnapshot)
{
    // Ten seconds of the Maximizer: the threshold drops half way through.
    EngineUnderTest engine;
    auto& processor = *engine;
    processor.singleModule.store (6);
    engine.set (orvo::id::maxCeiling, -0.5f);
    engine.set (orvo::id::maxThreshold, -3.0f);
    orvo::GainReductionHistory history;
    int tick = 0;
    play (processor, 10.0, [&] {
        // Tick 150 comes after 150 x 33 ms = 4.95 s; the new threshold can act from the next block
        // on.
        if (++tick == 150)
            engine.set (orvo::id::maxThreshold, -12.0f);
        feedHistory (processor, history);
    });
    juce::Image image;
    EXPECT_EQ (orvo::test::paintCountingNonFinite (history, 800, 420, &image), 0);
    EXPECT_TRUE (orvo::test::writeSnapshot (image, "GainReductionHistory").existsAsFile());
}
