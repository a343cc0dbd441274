/*
 * Base behaviour of the main-area panels: one function divides a panel's size into header,
 * controls, strip and channel box, and both resized and paint call it, so the children and the
 * strip's drawing follow the same rectangles. The subclass places its children through layout and
 * draws over the strip through paintStrip. A null channelBox marks a module without a channel
 * choice.
 */
#include "ModulePanel.h"
#include "../PluginProcessor.h"
#include "theme/Theme.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
namespace
{
const char* const channelTooltip =
    "Stereo: the whole signal. Mid: only what is the same in both speakers (kick, bass, lead). "
    "Side: only what differs between them (width, reverb, wide pads).";
}

ModulePanel::ModulePanel (OrvoMasterProcessor& p, juce::Colour c,
                          const juce::String& text, const juce::String& channelParamId)
    : processor (p), colour (c), description (text)
{
    if (channelParamId.isNotEmpty())
    {
        channelBox = std::make_unique<ChoiceBox> (juce::String());
        channelBox->bind (processor.apvts, channelParamId);
        channelBox->combo.setTooltip (channelTooltip);
        addAndMakeVisible (*channelBox);
    }
}

ModulePanel::~ModulePanel() = default;

void ModulePanel::paintStrip (juce::Graphics&, juce::Rectangle<int>) {}

ModulePanel::Zones ModulePanel::zonesFor (int w, int h)
{
    // Worked from the bottom up: an 860 by 688 panel gives a 200 high strip at y 488, then 688 -
    // 200 - 8 = 480 above it, of which 32 go to the header and 448 to the controls. The strip is
    // served first when height is short: at 150 high it takes everything, and the clamp at 0
    // leaves the header and controls empty rather than negative.
    Zones z;
    const auto s = juce::jmin (h, 200);
    z.strip = { 0, h - s, w, s };
    const auto d = juce::jmax (h - s - 8, 0);
    const auto hd = juce::jmin (d, 32);
    z.header = { 0, 0, w, hd };
    z.controls = { 0, hd, w, d - hd };
    const auto boxWidth = juce::jmin (w, 120);
    z.channelBox = { w - boxWidth, 0, boxWidth, juce::jmax (hd - 4, 0) };
    return z;
}

void ModulePanel::resized()
{
    const auto z = zonesFor (getWidth(), getHeight());
    if (channelBox != nullptr)
        channelBox->setBounds (z.channelBox);
    layout (z.controls, z.strip);
}

void ModulePanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto zones = zonesFor (w, h);

    // Most repaints are of a readout in the strip: the header's text is laid
    // out only when the header is among what is repainted.
    if (g.clipRegionIntersects ({ 0, 0, w, juce::jmin (h, 32) }))
        paintHeader (g);

    if (showStrip && g.clipRegionIntersects (zones.strip))
    {
        qv::hw::drawPocket (g, zones.strip.toFloat());
        paintStrip (g, zones.strip);
    }
}

void ModulePanel::paintHeader (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto textHeight = juce::jmax (juce::jmin (h, 32) - 4, 0);
    auto available = w;

    if (channelBox != nullptr)
    {
        g.setColour (theme::textDim);
        g.setFont (theme::font (11.0f, true));
        // These widths mirror zonesFor: 124 is the 120 wide box plus a gap of 4. At width 860 the
        // label occupies 666 to 736, and the description runs from 4 to 660.
        available -= juce::jmin (available, 124);
        const auto labelWidth = juce::jmin (available, 70);
        g.drawText ("WORKS ON", available - labelWidth, 0, labelWidth, textHeight,
                    juce::Justification::centredRight, true);
        available -= labelWidth;
        available -= juce::jmin (available, 6);
    }

    g.setColour (theme::text);
    g.setFont (theme::font (12.5f, false));
    g.drawFittedText (description, 4, 0, juce::jmax (available - 4, 0), textHeight,
                      juce::Justification::centredLeft, 2, 0.85f);
}

void drawSectionLabel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (theme::font (12.0f, true));
    g.drawText (text.toUpperCase(), area.toFloat(), juce::Justification::centred, true);
}
} // namespace orvo
