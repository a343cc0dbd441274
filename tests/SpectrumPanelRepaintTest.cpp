#include "ComponentProbes.h"
#include "EngineFixture.h"
#include "TechnoLoop.h"

#include "Identifiers.h"

#include "ui/DynamicsPanel.h"
#include "ui/EqPanel.h"
#include "ui/ExciterPanel.h"
#include "ui/LowEndPanel.h"
#include "ui/TransientsPanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Plays a second of the loop through a panel's module with the panel's refresh
// on every tick, then lets it run on quiet. The spectrum moves on every tick,
// so some of the display is repainted on each; the panel itself only inside
// `readout`. Once the spectrum and the held values have settled, nothing is.
template <typename Panel>
void expectOnlyTheDisplayAndTheReadoutRepaint (const char* name, int module,
                                               const std::function<juce::Rectangle<int> (Panel&)>& readout = {})
{
    SCOPED_TRACE (name);
    EngineUnderTest engine;
    // The Equalizer's selected band works dynamically, so its readout moves.
    engine.set (orvo::id::eq (1, "dyn"), 1.0f);
    engine.set (orvo::id::eq (1, "thresh"), -50.0f);
    engine.set (orvo::id::eq (1, "range"), -6.0f);
    engine->singleModule.store (module);
    engine.prepare (48000.0, 512);

    Panel panel (*engine);
    panel.setSize (860, 688);
    const auto allowed = readout ? readout (panel) : juce::Rectangle<int>();
    auto display = orvo::test::recordRepaints (panel.display);
    auto rest = orvo::test::recordRepaints (panel);

    int ticks = 0, ticksRepaintingTheDisplay = 0;
    playThrough (*engine, technoLoop (48000.0, 48000), [&] {
        const int before = display->count;
        panel.refresh();
        ++ticks;
        ticksRepaintingTheDisplay += display->count > before ? 1 : 0;
    });
    EXPECT_EQ (ticksRepaintingTheDisplay, ticks);
    if (readout)
    {
        EXPECT_GT (rest->count, 0) << "the readout follows the audio";
    }
    EXPECT_TRUE (allowed.contains (rest->area)) << rest->area.toString() << " outside " << allowed.toString();

    for (int i = 0; i < 100; ++i)
        panel.refresh();
    *display = {};
    *rest = {};
    for (int i = 0; i < 5; ++i)
        panel.refresh();
    EXPECT_EQ (display->count, 0);
    EXPECT_EQ (rest->count, 0);
}
} // namespace

TEST (SpectrumPanels, RefreshRepaintsTheDisplayAndOnlyAReadoutThatChanged)
{
    expectOnlyTheDisplayAndTheReadoutRepaint<orvo::EqPanel> ("Equalizer", 0, [] (orvo::EqPanel& p) { return p.readoutArea(); });
    expectOnlyTheDisplayAndTheReadoutRepaint<orvo::LowEndPanel> ("Low End", 1);
    expectOnlyTheDisplayAndTheReadoutRepaint<orvo::DynamicsPanel> ("Dynamics", 2);
    expectOnlyTheDisplayAndTheReadoutRepaint<orvo::ExciterPanel> ("Exciter", 3);
    expectOnlyTheDisplayAndTheReadoutRepaint<orvo::TransientsPanel> ("Transients", 9);
}
