#include "PluginProcessor.h"
#include "ui/ResonancePanel.h"
#include "ui/displays/ResonanceDisplay.h"
#include "ui/theme/Theme.h"

#include "ComponentProbes.h"
#include "DisplayTestSupport.h"
#include "EngineFixture.h"
#include "PanelPicture.h"
#include "TechnoLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using orvo::ResonanceDisplay;
using orvo::ResonanceTamer;

namespace
{
// x of a frequency over a plot from x0, P px wide, 20 Hz to 20 kHz.
double handX (double hz, double x0, double P) { return x0 + P * std::log (hz / 20.0) / std::log (1000.0); }

// Blending rounds: a channel may differ by one step.
bool nearColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
        && std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
}

int hotPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == orvo::theme::hot ? 1 : 0;
    return count;
}

// A press and release in the middle of a component, as the framework delivers them.
void click (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (orvo::test::mouseAt (component, centre));
    component.mouseUp (orvo::test::mouseAt (component, centre));
}
} // namespace

TEST (ResonanceSlots, EqualStepsOfLogFrequency)
{
    // 20 x 1000^(p / 96): the ends, the middle (20 x sqrt 1000) and the first and last centres.
    struct Case { float position; double hz; };
    for (auto c : { Case { 0.0f, 20.0 }, Case { 96.0f, 20000.0 }, Case { 48.0f, 632.4555 },
                    Case { 0.5f, 20.73266 }, Case { 95.5f, 19293.0 }, Case { 32.0f, 200.0 } })
        EXPECT_NEAR (ResonanceTamer::displaySlotHz (c.position), c.hz, c.hz * 2e-5) << c.position;

    // Each slot's centre falls in that slot; the range's ends fall in the end slots.
    for (int i = 0; i < ResonanceTamer::numDisplaySlots; ++i)
        EXPECT_EQ (ResonanceTamer::displaySlotOf (ResonanceTamer::displaySlotHz ((float) i + 0.5f)), i);
    EXPECT_EQ (ResonanceTamer::displaySlotOf (20.0f), 0);
    EXPECT_EQ (ResonanceTamer::displaySlotOf (20000.0f), 95);
    EXPECT_EQ (ResonanceTamer::displaySlotOf (199.0f), 31);
    EXPECT_EQ (ResonanceTamer::displaySlotOf (201.0f), 32);
}

TEST (ResonanceDisplayCuts, OneVertexPerSlotHangingFromTheTop)
{
    orvo::OrvoMasterProcessor processor;
    ResonanceDisplay display (processor);
    display.reduction[40] = 12.0f;   // the deepest cut the tamer makes
    display.reduction[41] = 3.0f;
    display.reduction[95] = 6.0f;

    // An 800 x 300 display: plot (8, 6, 784, 288); 36 dB span the plot's height.
    const auto vertices = orvo::test::vertices (display.cutShape ({ 8.0f, 6.0f, 784.0f, 288.0f }));
    ASSERT_EQ (vertices.size(), 98u);
    EXPECT_EQ (vertices.front(), juce::Point<float> (8.0f, 6.0f));
    EXPECT_EQ (vertices.back(), juce::Point<float> (792.0f, 6.0f));
    for (int i = 0; i < 96; ++i)
    {
        const double centre = 20.0 * std::pow (1000.0, (i + 0.5) / 96.0);
        EXPECT_NEAR (vertices[(size_t) i + 1].x, handX (centre, 8.0, 784.0), 2e-3) << i;
        EXPECT_NEAR (vertices[(size_t) i + 1].x, 8.0 + 784.0 * (i + 0.5) / 96.0, 2e-3) << i;
    }
    EXPECT_NEAR (vertices[41].y, 6.0f + 288.0f / 3.0f, 1e-4f);   // 12 dB reaches the -12 line
    EXPECT_NEAR (vertices[42].y, 6.0f + 24.0f, 1e-4f);
    EXPECT_NEAR (vertices[96].y, 6.0f + 48.0f, 1e-4f);
    EXPECT_EQ (vertices[1].y, 6.0f);                            // no cut: on the top edge
}

TEST (ResonanceDisplayPaint, RangeTintAndCutsWhereTheyBelong)
{
    EngineUnderTest engine;
    ResonanceDisplay display (*engine);
    auto paint = [&]
    {
        juce::Image image;
        EXPECT_EQ (orvo::test::paintCountingNonFinite (display, 800, 300, &image), 0);
        return image;
    };
    const auto x = [] (double hz) { return juce::roundToInt (handX (hz, 8.0, 784.0)); };
    const int y = 80;   // between the -6 (y 54) and -12 (y 102) guide lines

    engine.set ("res_lo", 20000.0f);
    engine.set ("res_hi", 19000.0f);
    const auto plain = paint();
    // From above the To frequency: the band still spans the two values.
    engine.set ("res_lo", 5000.0f);
    engine.set ("res_hi", 200.0f);
    const auto tinted = paint();
    const auto expectedTint = plain.getPixelAt (x (1500.0), y).overlaidWith (orvo::theme::moduleColours[8].withAlpha ((juce::uint8) 0x12));
    EXPECT_TRUE (nearColour (tinted.getPixelAt (x (1500.0), y), expectedTint));
    EXPECT_NE (tinted.getPixelAt (x (1500.0), y), plain.getPixelAt (x (1500.0), y));
    EXPECT_EQ (tinted.getPixelAt (x (150.0), y), plain.getPixelAt (x (150.0), y));
    EXPECT_EQ (tinted.getPixelAt (x (15000.0), y), plain.getPixelAt (x (15000.0), y));

    // Nothing cut: the top of the plot stays clear. A 12 dB cut over the slots
    // around 1.5 kHz paints red down to the -12 line, and not beside it.
    for (int row = 28; row < 100; row += 8)
        EXPECT_EQ (tinted.getPixelAt (x (1500.0), row), tinted.getPixelAt (x (1500.0), 150)) << row;
    const int slot = ResonanceTamer::displaySlotOf (1500.0f);
    for (int i = slot - 2; i <= slot + 2; ++i)
        display.reduction[i] = 12.0f;
    const auto cut = paint();
    const auto red = tinted.getPixelAt (x (1500.0), y).overlaidWith (orvo::theme::hot.withAlpha ((juce::uint8) 0x99));
    EXPECT_TRUE (nearColour (cut.getPixelAt (x (1500.0), y), red));
    EXPECT_EQ (cut.getPixelAt (x (1500.0), 110), tinted.getPixelAt (x (1500.0), 110));
    EXPECT_EQ (cut.getPixelAt (x (600.0), y), tinted.getPixelAt (x (600.0), y));
}

TEST (ResonanceDisplayPaint, AnySizeDrawsOnlyFiniteShapes)
{
    EngineUnderTest engine;
    engine->singleModule.store (8);
    engine.prepare (48000.0, 512);
    ResonanceDisplay display (*engine);
    playThrough (*engine, technoLoop (48000.0, 24000), [&] { display.analyzer.update (engine->outputScope, engine->sampleRate); });
    for (int i = 0; i < ResonanceDisplay::numSlots; ++i)
        display.reduction[i] = (float) (i % 13);
    for (const auto size : orvo::test::displaySizes)
        EXPECT_EQ (orvo::test::paintCountingNonFinite (display, size.x, size.y), 0) << size.x << "x" << size.y;
}

TEST (ResonancePanel, HeldCutsRiseAtOnceAndLoseAFifthPerTick)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonancePanel panel (processor);
    panel.setSize (860, 688);
    auto& cut = processor.resonanceTamer.displayCuts[10];

    struct Step { float published, held; };
    // A published value below the decayed hold does not replace it: the hold
    // only takes values above what it holds, and otherwise decays.
    const Step steps[] = { { 6.0f, 6.0f }, { 0.0f, 4.8f }, { 0.0f, 3.84f }, { 5.0f, 5.0f }, { 4.5f, 4.0f }, { 4.5f, 4.5f } };
    for (auto s : steps)
    {
        cut.store (s.published);
        panel.refresh();
        EXPECT_NEAR (panel.display.reduction[10], s.held, 1e-5f);
        EXPECT_EQ (cut.load(), s.published);   // read, not taken: the tamer rewrites it every hop
    }
    EXPECT_EQ (panel.display.reduction[11], 0.0f);
    EXPECT_NEAR (panel.strongestCut(), 4.5f, 1e-6f);
}

TEST (ResonancePanel, ReadoutTurnsRedAboveEightDecibels)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonancePanel panel (processor);
    panel.setSize (860, 688);
    const auto readoutRow = panel.noteArea.withTrimmedTop (16).withHeight (38);

    EXPECT_EQ (panel.strongestCut(), 0.0f);   // nothing cut reads -0.0 dB
    EXPECT_EQ (hotPixels (orvo::test::paintPanel (panel), readoutRow), 0);
    panel.display.reduction[50] = 8.0f;
    EXPECT_EQ (hotPixels (orvo::test::paintPanel (panel), readoutRow), 0);
    panel.display.reduction[20] = 8.1f;
    EXPECT_GT (hotPixels (orvo::test::paintPanel (panel), readoutRow), 50);
}

TEST (ResonancePanel, RepaintsOnlyWhatChanged)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonancePanel panel (processor);
    panel.setSize (860, 688);
    auto displayRepaints = orvo::test::countRepaints (panel.display);
    auto panelRepaints = orvo::test::countRepaints (panel);

    // Without audio the spectrum rests: the display repaints where it lies on
    // the first tick, then not while nothing moves. The strip and its knobs
    // stay as they are.
    for (int i = 0; i < 5; ++i)
        panel.refresh();
    EXPECT_EQ (*displayRepaints, 1);
    EXPECT_EQ (*panelRepaints, 0);

    // A cut changes the readout once; its decay changes it a few times more
    // (each new text), then it rests at -0.0 dB.
    processor.resonanceTamer.displayCuts[30].store (6.0f);
    panel.refresh();
    EXPECT_EQ (*panelRepaints, 1);
    processor.resonanceTamer.displayCuts[30].store (0.0f);
    for (int i = 0; i < 60; ++i)
        panel.refresh();
    const auto settled = *panelRepaints;
    EXPECT_GT (settled, 5);
    EXPECT_LT (settled, 40);
    for (int i = 0; i < 5; ++i)
        panel.refresh();
    EXPECT_EQ (*panelRepaints, settled);

    // The readout area is the row the readout is drawn in.
    EXPECT_EQ (panel.readoutArea(), panel.noteArea.withTrimmedTop (16).withHeight (38));
}

// The note under the readout states the tamer's delay at the rate the host
// runs: a frame and a hop, 2048 + 512 samples up to 50 kHz (53 ms at 48 kHz),
// twice that up to 100 kHz. A new rate repaints it on the next tick.
TEST (ResonancePanel, NoteStatesTheDelayAtTheCurrentRate)
{
    orvo::OrvoMasterProcessor processor;
    processor.singleModule = 8;
    orvo::ResonancePanel panel (processor);
    panel.setSize (860, 688);

    struct Case { double rate; const char* shown; };
    for (const auto& c : { Case { 48000.0, "about53ms;" }, Case { 44100.0, "about58ms;" }, Case { 96000.0, "about53ms;" },
                            Case { 32000.0, "about80ms;" } })
    {
        SCOPED_TRACE (c.rate);
        const auto noteRow = panel.noteArea.withTrimmedTop (16 + 38);
        auto repainted = orvo::test::recordRepaintedAreas (panel);
        processor.prepareToPlay (c.rate, 512);
        panel.refresh();
        EXPECT_TRUE (repainted->containsRectangle (noteRow));
        panel.setCachedComponentImage (nullptr);

        const orvo::test::PaintedComponent painted (panel);
        EXPECT_TRUE (painted.recorder.allTexts().joinIntoString ("").contains (c.shown))
            << painted.recorder.allTexts().joinIntoString ("|");
    }
}

TEST (ResonancePanel, HearWhatIsRemovedFollowsTheSwitch)
{
    EngineUnderTest engine;
    engine->singleModule.store (8);
    engine.prepare (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);

    auto panel = std::make_unique<orvo::ResonancePanel> (*engine);
    panel->setSize (860, 688);
    auto& button = panel->hearRemovedButton;
    ASSERT_TRUE (button.isVisible());
    EXPECT_FALSE (button.getToggleState());

    click (button);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (engine->hearRemoved.load());
    engine.process (block);
    EXPECT_TRUE (engine->resonanceTamer.listenRemoved);   // the audio thread took the request

    // The flag belongs to the processor: a reopened window shows it still on.
    panel = std::make_unique<orvo::ResonancePanel> (*engine);
    panel->setSize (860, 688);
    EXPECT_TRUE (panel->hearRemovedButton.getToggleState());
    EXPECT_TRUE (engine->hearRemoved.load());   // building the panel wrote nothing

    auto& reopened = panel->hearRemovedButton;
    click (reopened);
    EXPECT_FALSE (reopened.getToggleState());
    EXPECT_FALSE (engine->hearRemoved.load());
    engine.process (block);
    EXPECT_FALSE (engine->resonanceTamer.listenRemoved);
}

TEST (ResonancePanel, ControlsAreBoundAndLaidOut)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonancePanel panel (processor);
    EXPECT_TRUE (panel.noteArea.isEmpty());
    panel.setSize (860, 688);

    // Strip (0, 488, 860, 200): W 832, label 18 px, 162 px below it; the switch
    // column is 200 px wide from x 654; six knob columns 102 px apart.
    EXPECT_EQ (panel.display.getBounds(), juce::Rectangle<int> (0, 32, 860, 448));
    EXPECT_EQ (panel.hearRemovedButton.getBounds(), juce::Rectangle<int> (654, 520, 184, 30));
    EXPECT_EQ (panel.noteArea, juce::Rectangle<int> (654, 556, 184, 118));
    EXPECT_EQ (panel.amountKnob.getBounds(), juce::Rectangle<int> (16, 528, 98, 138));
    EXPECT_EQ (panel.toKnob.getBounds(), juce::Rectangle<int> (16 + 5 * 106, 528, 98, 138));

    struct Bound { orvo::Knob& knob; const char* id; };
    for (const auto& b : { Bound { panel.amountKnob, "res_amount" }, Bound { panel.sensitivityKnob, "res_sens" },
                           Bound { panel.focusKnob, "res_focus" }, Bound { panel.speedKnob, "res_speed" },
                           Bound { panel.fromKnob, "res_lo" }, Bound { panel.toKnob, "res_hi" } })
    {
        auto* parameter = processor.apvts.getParameter (b.id);
        EXPECT_DOUBLE_EQ (b.knob.slider.getMaximum(), parameter->getNormalisableRange().end) << b.id;
        EXPECT_EQ (b.knob.slider.findColour (juce::Slider::rotarySliderFillColourId), orvo::theme::moduleColours[8]) << b.id;
    }
    EXPECT_TRUE (panel.focusKnob.slider.getTooltip().startsWith ("Low: also treats broad bumps."));
    EXPECT_TRUE (panel.fromKnob.slider.getTooltip().isEmpty());
    EXPECT_TRUE (panel.hearRemovedButton.getTooltip().endsWith ("it is never part of an export."));
    ASSERT_NE (panel.channelBox, nullptr);

    panel.setSize (150, 150);   // all strip, squeezed: nothing of negative size
    EXPECT_GE (panel.noteArea.getHeight(), 0);
    EXPECT_EQ (panel.amountKnob.getWidth(), 0);
}

// The tamer rewrites its cuts every hop on the audio thread while the window
// reads them; run under ThreadSanitizer this shows that no access to the cuts
// races (the elements are atomics, read and written with relaxed order).
TEST (ResonancePanel, CutsAreReadWhileTheAudioThreadWritesThem)
{
    orvo::OrvoMasterProcessor processor;
    orvo::ResonancePanel panel (processor);
    panel.setSize (860, 688);
    auto& tamer = processor.resonanceTamer;
    tamer.prepare (48000.0);
    tamer.amount = 1.0f;
    tamer.sensitivityOffsetDb = 3.0f;

    // The audio thread keeps going until the window has read the cuts many
    // times, so the two always overlap, however the machine schedules them.
    std::atomic<int> reads { 0 };
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        // A 1 kHz tone over noise: something to cut, every hop.
        float first[512], second[512];
        juce::Random random (5);
        for (int block = 0; block < 400 || (reads < 200 && block < 200000); ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto tone = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * ((double) block * 512.0 + i) / 48000.0);
                first[i] = tone + 0.05f * (random.nextFloat() - 0.5f);
                second[i] = tone + 0.05f * (random.nextFloat() - 0.5f);
            }
            tamer.process (first, second, 512);
        }
        done = true;
    });

    juce::Image image (juce::Image::ARGB, 860, 448, true);
    while (! done)
    {
        panel.refresh();
        juce::Graphics g (image);
        panel.display.paintEntireComponent (g, false);
        ++reads;
    }
    audio.join();
    EXPECT_GE (reads.load(), 200);

    panel.refresh();   // the last hop's cuts stay published
    for (const auto held : panel.display.reduction)
        EXPECT_TRUE (held >= 0.0f && held <= 12.0f) << held;
    EXPECT_GT (panel.strongestCut(), 1.0f);
}

TEST (ResonancePanelPicture, TechnoLoopThroughTheTamer)
{
    EngineUnderTest engine;
    engine->singleModule.store (8);
    engine.set ("res_amount", 80.0f);
    engine.prepare (48000.0, 512);
    orvo::ResonancePanel panel (*engine);
    panel.setSize (860, 688);
    playThrough (*engine, technoLoop (48000.0, 48000 * 3), [&] { panel.refresh(); });

    EXPECT_GT (panel.strongestCut(), 0.0f);
    orvo::test::writeSnapshot (orvo::test::paintPanel (panel), "ResonancePanel");
}
