#include "WindowHarness.h"

#include "../ComponentProbes.h"
#include "../DisplayTestSupport.h"
#include "Identifiers.h"

#include <cmath>
#include <functional>

namespace orvo::uitest
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz

    // The window's texts as one paint draws them, glyph runs joined.
    juce::String paintedTexts (juce::Component& window)
    {
        const orvo::test::PaintedComponent painted (window);
        return painted.recorder.allTexts().joinIntoString ("|").toLowerCase();
    }

    // Shapes at a coordinate that is not a number, in one paint of the whole window.
    int nonFiniteShapesIn (juce::Component& window)
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
        orvo::test::FiniteCheckingRenderer renderer (image);
        {
            juce::Graphics g (renderer);
            window.paintEntireComponent (g, true);
        }
        return renderer.nonFinite;
    }

    // "Resonance" holds a "nan" of its own: what counts is whether a number
    // printed as nan or inf appeared.
    int nonNumbersIn (const juce::String& texts)
    {
        int count = 0;
        for (const char* word : { "nan", "inf" })
            for (int at = texts.indexOf (word); at >= 0; at = texts.indexOf (at + 1, word))
                ++count;
        return count;
    }

    struct Block
    {
        const char* name;
        std::function<float (int)> sample;
    };
} // namespace

// An upstream plug-in blows up for a block, then the host plays silence: on
// every module the IN and OUT bars leave the scale within two seconds of
// ticks, and nothing the window shows turns into nan or inf or is drawn at a
// coordinate that is not a number.
TEST_F (WindowTest, OverflowingBlocksLeaveNoStuckMeterOrReadout)
{
    const Block music { "music", [] (int i) { return 0.3f * std::sin (0.02f * (float) i) + 0.1f * std::sin (0.4f * (float) i); } };
    const Block overflow[] {
        { "+-3e38 alternating", [] (int i) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; } },
        { "+-3e38 square", [] (int i) { return (i / 24) % 2 == 0 ? 3.0e38f : -3.0e38f; } },
        { "+-1e20 low square", [] (int i) { return (i / 256) % 2 == 0 ? 1.0e20f : -1.0e20f; } },
    };
    const Block silence { "silence", [] (int) { return 0.0f; } };

    processor.prepareToPlay (rate, blockSize);
    auto& e = open();
    e.setSize (1300, 800);
    juce::MidiBuffer midi;
    // Plays the block as the host would; returns the largest output sample.
    const auto play = [&] (const Block& block, int samples)
    {
        float loudest = 0.0f;
        for (int start = 0; start < samples; start += blockSize)
        {
            const int n = juce::jmin (blockSize, samples - start);
            juce::AudioBuffer<float> buffer (2, n);
            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, block.sample (start + i)), buffer.setSample (1, i, block.sample (start + i));
            processor.processBlock (buffer, midi);
            loudest = juce::jmax (loudest, buffer.getMagnitude (0, n));
        }
        return loudest;
    };
    const auto barsOnTheFloor = [] (const LevelMeter& meter) { return meter.barDbL <= -60.0f && meter.barDbR <= -60.0f; };

    for (int module = 0; module < 12; ++module)
    {
        SCOPED_TRACE (module::names[(size_t) module]);
        e.selectModule (module);
        for (int tick = 0; tick < 20; ++tick)
        {
            play (music, samplesPerTick);
            e.runTimerTicksForTest (1);
        }
        const int before = nonNumbersIn (paintedTexts (e));

        for (const auto& block : overflow)
        {
            play (block, blockSize);
            e.runTimerTicksForTest (1);
        }
        EXPECT_LE (nonNumbersIn (paintedTexts (e)), before) << paintedTexts (e);

        // The input is silent from the first tick on. What a module lets out
        // may ring on a while (a filter's tail of a level far above the
        // scale); the OUT bars count from the last tick that reached the
        // scale, as they would after any loud master.
        int lastAudibleTick = -1;
        for (int tick = 0; tick < 200; ++tick)
        {
            if (play (silence, samplesPerTick) > 0.001f)
                lastAudibleTick = tick;
            e.runTimerTicksForTest (1);
            if (tick == 59)
            {
                EXPECT_TRUE (barsOnTheFloor (e.inputLevelMeter)) << e.inputLevelMeter.barDbL;
            }
            if (tick == lastAudibleTick + 60)
            {
                EXPECT_TRUE (barsOnTheFloor (e.outputLevelMeter)) << e.outputLevelMeter.barDbL << " at tick " << tick;
            }
        }
        EXPECT_LT (lastAudibleTick, 100) << "the module's output fell silent";
        for (const auto* meter : { &e.inputLevelMeter, &e.outputLevelMeter })
            EXPECT_TRUE (std::isfinite (meter->markerDbL) && std::isfinite (meter->markerDbR) && std::isfinite (meter->highestDb))
                << meter->name;

        const auto texts = paintedTexts (e);
        EXPECT_LE (nonNumbersIn (texts), before) << texts;
        EXPECT_EQ (nonFiniteShapesIn (e), 0);
    }
}
} // namespace orvo::uitest
