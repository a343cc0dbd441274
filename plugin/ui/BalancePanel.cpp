#include "BalancePanel.h"
#include "../PluginProcessor.h"
#include "../assistant/Measurements.h"
#include "../dsp/FiniteSample.h"
#include "theme/Theme.h"

#include <cmath>

namespace orvo
{
namespace
{
    // Below this momentary loudness (silence, a stopped transport) the last
    // measurement stays instead of decaying.
    constexpr float silenceLufs = -55.0f;
    // Share of the way to a new analysis that the shown energies move.
    constexpr double smoothing = 0.04;
} // namespace

BalancePanel::BalancePanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::accent,
                   "Tonal balance: where your finished master sits against the target chosen at the top. "
                   "Dots in the green band are fine; red ones are worth a look.",
                   {}),
      display (p)
{
    setName ("Tonal Balance");
    showStrip = false;
    addAndMakeVisible (display);
}

BalancePanel::~BalancePanel() = default;

void BalancePanel::refresh()
{
    // About every 100 ms: an 8192-point transform per tick would be wasted.
    if (display.refreshCount++ % 3 != 2)
        return;

    if (! (assistant::readLoudness (processor.outputMeter.momentary) < silenceLufs))
        analyseNewestOutput();
    display.repaint();
}

void BalancePanel::analyseNewestOutput()
{
    constexpr int frameSize = bands::Analyzer::frameSize;
    const auto& scope = processor.outputScope;
    auto& left = display.leftBuffer;
    auto& right = display.rightBuffer;

    // The audio thread may overwrite part of the copy; the next analysis has it.
    const int start = scope.writePos.load() - frameSize;
    for (int i = 0; i < frameSize; ++i)
    {
        const int index = (start + i) & ScopeBuffer::mask;
        left[(size_t) i] = scope.leftAt (index);
        right[(size_t) i] = scope.rightAt (index);
    }
    for (int i = 0; i < frameSize; ++i)
        // A non-finite sample would poison the smoothed energies for good.
        left[(size_t) i] = finiteOrSilence ((left[(size_t) i] + right[(size_t) i]) * 0.5f);

    auto& analyzer = display.analyzer;
    analyzer.reset();
    analyzer.add (left.data(), processor.sampleRate);

    float levels[assistant::numBands];
    float zones[assistant::numZones];
    assistant::bandLevels (analyzer, levels);
    assistant::zoneLevels (levels, zones);

    for (int z = 0; z < assistant::numZones; ++z)
    {
        const double power = std::pow (10.0, zones[z] / 10.0);
        auto& energy = display.octaveEnergy[z];
        energy = display.active ? energy + (power - energy) * smoothing : power;
    }
    display.active = true;
}

void BalancePanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls.getUnion (strip));
}
} // namespace orvo
