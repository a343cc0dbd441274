#include "ClipDisplay.h"
#include "../../PluginProcessor.h"
#include "../../dsp/Clipper.h"
#include "../theme/Theme.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
namespace
{
float gainFromDb (float dB) { return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }
float dbFromGain (float gain) { return gain <= 0.0f ? -100.0f : juce::jmax (20.0f * std::log10 (gain), -100.0f); }

const char* const advice =
    "Club masters often clip about 1 dB off the sharpest kick peaks so the limiter works less. "
    "Past about 3 dB on sustained material the distortion becomes audible: let the limiter do the rest.";
} // namespace

ClipDisplay::ClipDisplay (OrvoMasterProcessor& p) : processor (p) {}
ClipDisplay::~ClipDisplay() = default;

float ClipDisplay::outputDb (float inputDb, float driveDb, float ceilingDb, float softPercent)
{
    const auto ceiling = gainFromDb (ceilingDb);
    if (ceiling <= 0.0f)
        return -100.0f; // nothing passes a ceiling of silence
    const auto softness = juce::jlimit (0.0f, 0.9f, softPercent * 0.009f);
    const auto driven = gainFromDb (inputDb + driveDb) / ceiling;
    return dbFromGain (Clipper::shape (driven, softness) * ceiling);
}

void ClipDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    qv::hw::drawPocket (g, getLocalBounds().toFloat());

    const auto W = juce::jmax (w - 24.0f, 0.0f);
    const auto H = juce::jmax (h - 20.0f, 0.0f);
    const auto S = juce::jmin (0.45f * W, H);
    const auto P = juce::jmax (S - 12.0f, 0.0f);
    const auto PH = juce::jmax (H - 12.0f, 0.0f);
    const auto R = 18.0f + P;
    const auto B = 16.0f + PH;
    auto xOf = [&] (float dB) { return 18.0f + P * (dB + 18.0f) / 24.0f; };
    auto yOf = [&] (float dB) { return B - PH * (dB + 18.0f) / 24.0f; };

    auto& state = processor.apvts;
    const auto drive = state.getRawParameterValue ("clip_drive")->load();
    const auto ceilingDb = state.getRawParameterValue ("clip_ceiling")->load();
    const auto soft = state.getRawParameterValue ("clip_soft")->load();

    g.setColour (theme::outline);
    for (auto dB : { -18.0f, -12.0f, -6.0f, 0.0f, 6.0f })
    {
        if (B > 16.0f)
            g.fillRect ((float) juce::roundToInt (xOf (dB)), 16.0f, 1.0f, B - 16.0f);
        if (R > 18.0f)
            g.fillRect (18.0f, (float) juce::roundToInt (yOf (dB)), R - 18.0f, 1.0f);
    }
    g.drawLine (18.0f, B, R, 16.0f, 1.0f);

    juce::Path curve;
    auto input = -18.0f;
    for (int i = 0; i < 240; ++i, input += 0.1f)
    {
        const juce::Point<float> point (xOf (input), yOf (outputDb (input, drive, ceilingDb, soft)));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (theme::moduleColours[5]);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (theme::textDim);
    g.setFont (theme::font (10.5f, false));
    g.drawText ("in (dBFS)", juce::Rectangle<float> (18.0f, B - 14.0f, P, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("out", juce::Rectangle<float> (18.0f, 16.0f, P, 14.0f), juce::Justification::centredLeft, true);

    const auto gap = juce::jmin (W - S, 16.0f);
    const auto x0 = 12.0f + S + gap;
    const auto HW = W - S - gap;
    const auto bh = juce::jmin (H, 54.0f);
    const auto by = 10.0f + H - bh;
    const auto HH = H - bh;
    const auto lh = juce::jmin (HH, 16.0f);

    g.setFont (theme::font (11.0f, true));
    g.drawText ("AMOUNT CLIPPED (dB over ceiling, 0-6 dB)", juce::Rectangle<float> (x0, 10.0f, HW, lh),
                juce::Justification::centredLeft, true);

    const auto top = 10.0f + lh;
    const auto FH = HH - lh;
    const auto FB = top + FH;
    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (x0, top, HW, FH, 4.0f);

    const auto step = HW / (float) historyLength;
    const auto barWidth = juce::jmax (step, 1.0f);
    for (int j = 0; j < historyLength; ++j)
    {
        const auto v = clippedDb[(writeIndex + j) % historyLength];
        if (! (v > 0.0f))
            continue;
        g.setColour (v > 3.0f ? theme::hot : v > 1.5f ? theme::warn : theme::moduleColours[5]);
        const auto barHeight = juce::jmin (v / 6.0f, 1.0f) * FH;
        g.fillRect (x0 + (float) j * step, FB - barHeight, barWidth, barHeight);
    }

    const auto guide = theme::text.withAlpha ((juce::uint8) 0x59);
    const auto y1 = FB - FH / 6.0f;
    const auto y3 = FB - FH / 2.0f;
    g.setColour (guide);
    if (HW > 0.0f)
    {
        g.fillRect (x0, (float) juce::roundToInt (y1), HW, 1.0f);
        g.fillRect (x0, (float) juce::roundToInt (y3), HW, 1.0f);
    }
    g.setFont (theme::font (10.0f, false));
    g.drawText ("1 dB", juce::Rectangle<float> (x0 + HW - 40.0f, y1 - 13.0f, 36.0f, 12.0f), juce::Justification::centredRight, true);
    g.drawText ("3 dB", juce::Rectangle<float> (x0 + HW - 40.0f, y3 - 13.0f, 36.0f, 12.0f), juce::Justification::centredRight, true);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.5f, false));
    g.drawFittedText (advice, juce::roundToInt (x0), juce::roundToInt (by + 4.0f),
                      juce::jmax (juce::roundToInt (HW), 0), juce::jmax (juce::roundToInt (bh - 8.0f), 0),
                      juce::Justification::centredLeft, 3, 0.0f);
}
} // namespace orvo
