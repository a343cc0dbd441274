/*
 * Puts the kick-and-bass display above a strip with five bound knobs and a written guide. A
 * refresh first feeds the display's analysis with the output and the module's latest activity,
 * then refreshes the display itself. layout and paintStrip both measure the strip through
 * StripMetrics, so the knobs stay clear of the label and the guide that are painted around them.
 */
#include "LowEndPanel.h"
#include "../PluginProcessor.h"
#include "theme/Theme.h"

namespace orvo
{
namespace
{
constexpr int guideWidth = 260; // the right end of the strip holds the guide

// The strip's inner width, inner height and label height.
struct StripMetrics
{
    // Members are initialised in the order of declaration, and label is worked out from h, so h
    // must stay before it.
    int w, h, label;
    explicit StripMetrics (juce::Rectangle<int> strip)
        : w (juce::jmax (strip.getWidth() - 28, 0)), h (juce::jmax (strip.getHeight() - 20, 0)), label (juce::jmin (h, 18)) {}
};
} // namespace

LowEndPanel::LowEndPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[1],
                   "Kick and bass, below the crossover: how hard the kick hits, how long it rings, how much sub, and harmonics for small speakers.",
                   "le_chan"),
      display (p),
      crossoverKnob ("Crossover", theme::accent),
      punchKnob ("Punch", theme::accent),
      sustainKnob ("Sustain", theme::accent),
      subKnob ("Sub 50 Hz", theme::accent),
      harmonicsKnob ("Harmonics", theme::accent)
{
    addAndMakeVisible (display);
    const std::pair<Knob*, const char*> knobs[] = {
        { &crossoverKnob, "le_freq" }, { &punchKnob, "le_punch" }, { &sustainKnob, "le_sustain" },
        { &subKnob, "le_sub" }, { &harmonicsKnob, "le_harm" }
    };
    for (auto [knob, id] : knobs)
    {
        knob->slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        knob->bind (p.apvts, id);
        addAndMakeVisible (*knob);
    }
}

LowEndPanel::~LowEndPanel() = default;

void LowEndPanel::refresh()
{
    // exchange reads the activity and clears it in one step, so a value stored in between cannot
    // be lost. It also means that this call uses the value up: a second reader would find 0.
    display.analysis.update (processor.outputScope, processor.sampleRate, processor.lowEnd.activityDb.exchange (0.0f));
    display.refresh();
}

void LowEndPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    // Five equal columns with 8 px gaps; the step may come out negative in a
    // narrow strip, where the sizes stop at zero.
    const StripMetrics m (strip);
    // The 32 is the four gaps. A strip 1100 wide has w 1072, so the step is (812 - 32) / 5 = 156,
    // and the knobs are 152 wide and start 164 apart.
    const int step = (juce::jmax (m.w - guideWidth, 0) - 32) / 5;
    int i = 0;
    for (auto* knob : { &crossoverKnob, &punchKnob, &sustainKnob, &subKnob, &harmonicsKnob })
        knob->setBounds (strip.getX() + 16 + i++ * (step + 8), strip.getY() + m.label + 20,
                         juce::jmax (step - 4, 0), juce::jmax (m.h - m.label - 20, 0));
}

void LowEndPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const StripMetrics m (strip);
    drawSectionLabel (g, { strip.getX() + 14, strip.getY() + 10, m.w, m.label }, "Kick & bass (below the crossover)", colour);

    // In that 1100 px strip the last knob ends at 824 and the guide's text starts at 834. A strip
    // with less inner width than guideWidth gives the guide what there is.
    const int guide = juce::jmin (m.w, guideWidth);
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.5f, false));
    g.drawFittedText ("Punch: louder kick attack.\n"
                      "Sustain: negative tightens the tail so kick and bass don't smear.\n"
                      "Sub: shelf at 50 Hz.\n"
                      "Harmonics: adds the octave (100-300 Hz) so the kick and bass still read on laptops and phones.\n"
                      "Keep the low end mono below about 120 Hz (Imager page).",
                      { strip.getX() + 22 + m.w - guide, strip.getY() + 14 + m.label,
                        juce::jmax (guide - 16, 0), juce::jmax (m.h - m.label - 8, 0) },
                      juce::Justification::topLeft, 9);
}
} // namespace orvo
