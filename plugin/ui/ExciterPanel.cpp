/*
 * Shows and edits the exciter's mode and amount for three bands, plus one overall mix. The
 * constructor binds the controls and keeps pointers to the same parameters' live values, which the
 * display reaches through two callbacks: one draws a band's graph over its column, the other
 * reports the settings behind the graphs. The curves come from Exciter::shape itself, so they
 * follow the processing code. layout and paintStrip each work out the same strip geometry, so
 * their sizes must change together.
 */
#include "ExciterPanel.h"
#include "BandStrip.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "../dsp/Exciter.h"
#include "theme/Theme.h"

namespace orvo
{
ExciterPanel::ExciterPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[3],
                   "Adds harmonics per band: warmth to the lows, presence to the mids, air to the highs. The little curves show how each band is bent.",
                   id::excChan),
      display (p, id::excX1, id::excX2, colour),
      mixKnob ("Mix", theme::accent)
{
    addAndMakeVisible (display);
    for (size_t band = 0; band < 3; ++band)
    {
        const auto b = (int) band;
        modeBoxes[band] = std::make_unique<ChoiceBox> ("Mode");
        modeBoxes[band]->bind (p.apvts, id::exc (b, "mode"));
        amountKnobs[band] = std::make_unique<Knob> ("Amount", colour);
        amountKnobs[band]->bind (p.apvts, id::exc (b, "amount"));
        addAndMakeVisible (*modeBoxes[band]);
        addAndMakeVisible (*amountKnobs[band]);
        // The parameter state owns these values and they stay valid as long as it does. Keeping
        // the pointers saves a lookup by name on every paint, and they must be set before the
        // display's callbacks first run.
        amounts[band] = p.apvts.getRawParameterValue (id::exc (b, "amount"));
        modes[band] = p.apvts.getRawParameterValue (id::exc (b, "mode"));
    }
    mixKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    mixKnob.bind (p.apvts, id::excMix);
    addAndMakeVisible (mixKnob);

    display.settingsPainter = [this] (juce::Graphics& g, juce::Rectangle<float> column, int band) { paintBand (g, column, band); };
    // These are the same six values that paintBand reads, so a setting newly drawn there belongs
    // in this list too.
    display.overlaySettings = [this] {
        return CrossoverDisplay::OverlaySettings { modes[0]->load(), modes[1]->load(), modes[2]->load(),
                                                   amounts[0]->load(), amounts[1]->load(), amounts[2]->load() };
    };
}

ExciterPanel::~ExciterPanel() = default;

// The amount is used twice: once to derive the drive gain and once as a fraction, so 50 percent is
// passed on as 0.5.
float ExciterPanel::transfer (int mode, float amountPercent, float input)
{
    return Exciter::shape (mode, input, Exciter::driveGainFor (amountPercent), amountPercent * 0.01f, 1.0f);
}

juce::Path ExciterPanel::transferPath (juce::Rectangle<float> box, int mode, float amountPercent)
{
    juce::Path path;
    // Samples 41 points, 0.05 apart: i = 0 is input -1, i = 20 is 0 and i = 40 is +1.
    for (int i = 0; i <= 40; ++i)
    {
        const float in = (float) i / 20.0f - 1.0f;
        // Limited so that a curve overshooting full scale runs along the box's edge instead of
        // leaving it.
        const float out = juce::jlimit (-1.0f, 1.0f, transfer (mode, amountPercent, in));
        // Screen y grows downwards, so the height is taken off the bottom: in a 90 px box an
        // output of 0.5 lies 67.5 px above it.
        const juce::Point<float> point (box.getX() + (in + 1.0f) / 2.0f * box.getWidth(),
                                        box.getBottom() - box.getHeight() * (out + 1.0f) / 2.0f);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void ExciterPanel::refresh()
{
    display.analyzer.update (processor.outputScope, processor.sampleRate);
    display.refresh();
}

void ExciterPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    display.setBounds (controls);

    const BandStrip s (strip, 110);
    const int c16 = juce::jmin (s.height, 16);
    // Centred in the global column and in the space under its 16 px caption: with a height of 166
    // the knob starts 16 + 20 = 36 px down.
    mixKnob.setBounds (s.globalX + (s.globalWidth - 100) / 2, s.y + c16 + (s.height - c16 - 110) / 2, 100, 110);

    // Under a 20 px caption row: the mode box (caption and combo), then the amount knob.
    const int c20 = juce::jmin (s.height, 20);
    const int rowsY = s.y + c20, rowsHeight = s.height - c20;
    // The box takes its height first, then the gap, and the knob gets the rest. A height of 150
    // gives 44, 6 and 80 px; a height of 50 leaves a 30 px box and no knob.
    const int boxHeight = juce::jmin (rowsHeight, 44);
    const int gap = juce::jmin (rowsHeight - boxHeight, 6);
    for (size_t band = 0; band < 3; ++band)
    {
        const int cx = s.columnX ((int) band);
        modeBoxes[band]->setBounds (cx + 24, rowsY, juce::jmax (s.columnWidth - 48, 0), juce::jmax (boxHeight, 0));
        amountKnobs[band]->setBounds (cx + (s.columnWidth - 100) / 2, rowsY + boxHeight + gap, 100,
                                      juce::jmax (rowsHeight - boxHeight - gap, 0));
    }
}

void ExciterPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    // The width 110 and the 16 px caption must match layout, or the captions drift away from the
    // controls.
    const BandStrip s (strip, 110);
    const int c16 = juce::jmin (s.height, 16);
    drawSectionLabel (g, { s.globalX, s.y, s.globalWidth, c16 }, "Global", theme::textDim);
    s.drawBandCaptions (g, c16, colour);
}

void ExciterPanel::paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const
{
    // Keeps 8 px free on each side, up to 90 px of graph. A column narrower than 46 px gets no
    // graph or name at all.
    const float graphWidth = juce::jmin (column.getWidth() - 16.0f, 90.0f);
    if (graphWidth < 30.0f)
        return;
    // A band too short for the graph gets a flat one rather than an upside-down one.
    const float graphHeight = juce::jlimit (0.0f, 90.0f, column.getHeight() - 60.0f);
    const juce::Rectangle<float> graph (column.getCentreX() - graphWidth / 2.0f, column.getCentreY() - graphHeight / 2.0f,
                                        graphWidth, graphHeight);

    g.setColour (theme::bg.withAlpha ((juce::uint8) 0xBF));
    g.fillRoundedRectangle (graph.expanded (4.0f), 4.0f);
    g.setColour (theme::outline);
    // The diagonal is where output equals input, so the curve's distance from it shows how much
    // the band is bent.
    g.drawLine ({ graph.getBottomLeft(), graph.getTopRight() }, 1.0f);

    // The mode as the exciter reads it, truncated; a value outside the
    // choices (or not a number) draws the exciter's fallback curve unnamed.
    const float modeValue = modes[(size_t) band]->load();
    // The range is tested before the cast because converting NaN or a float too large for int is
    // undefined. NaN fails both comparisons and gives -1, while -0.5 passes and truncates to mode
    // 0.
    const int mode = modeValue > -1.0f && modeValue < (float) exciterModeNames.size() ? (int) modeValue : -1;
    g.setColour (colour);
    g.strokePath (transferPath (graph, mode, amounts[(size_t) band]->load()), juce::PathStrokeType (2.0f));

    g.setColour (theme::text);
    g.setFont (theme::font (11.0f, true));
    // The name may run 30 px past the graph on either side, so a 90 px graph has 150 px for its
    // text.
    g.drawText (juce::String (bandNames[(size_t) band]) + "  " + exciterModeNames[mode],
                juce::Rectangle<float> (graph.getX() - 30.0f, graph.getBottom() + 6.0f, graphWidth + 60.0f, 14.0f),
                juce::Justification::centred, true);
}
} // namespace orvo
