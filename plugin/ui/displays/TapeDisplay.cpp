/*
 * Draws two plots side by side: the tape saturation's output level against its input level, and
 * the tape's gain over frequency. Both curves are computed from the same Tape functions that
 * design the stage, through the two static helpers. For each paint, settings() supplies both the
 * key of the cached picture and the values its curves are drawn from; the marker and the "0 dB"
 * label are then drawn over that picture every time. paint and markerArea take their geometry from
 * the same layout, so the repainted area follows the plot.
 */
#include "TapeDisplay.h"
#include "FrequencyAxis.h"
#include "../../Identifiers.h"
#include "../../PluginProcessor.h"
#include "../../dsp/Tape.h"
#include "CurveAndHistoryLayout.h"
#include "../theme/Theme.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
// Being opaque promises JUCE that paint covers every pixel of the bounds, since nothing behind the
// component is painted first.
TapeDisplay::TapeDisplay (OrvoMasterProcessor& p) : processor (p) { setOpaque (true); }
TapeDisplay::~TapeDisplay() = default;

float TapeDisplay::saturationDb (float inputDb, float drivePercent)
{
    const auto drive = Tape::driveGainFor (drivePercent);
    const auto bias = Tape::biasFor (drivePercent);
    // The output of tanh at the bias alone, with no signal; 1 - restLevel * restLevel below is the
    // slope of tanh at that point.
    const auto restLevel = fastTanh (bias);
    // Inputs at or below -100 dB count as silence; -20 dB becomes 0.1.
    const auto level = inputDb <= -100.0f ? 0.0f : std::pow (10.0f, inputDb / 20.0f);
    const auto out = std::abs (Tape::saturate (level, drive, bias, restLevel, 1.0f - restLevel * restLevel));
    // A zero output has no logarithm, so it reads as the same -100 dB floor that limits very small
    // ones.
    return out > 0.0f ? juce::jmax (20.0f * std::log10 (out), -100.0f) : -100.0f;
}

float TapeDisplay::toneDb (float frequency, double hostRate, int speed, float bumpPercent)
{
    const auto rate = 2.0 * hostRate;
    // Gains of filters in series multiply, so their dB values add.
    return (float) (Tape::headBumpFor (rate, speed, bumpPercent).magnitudeDb (frequency, rate)
                    + Tape::rollOffFor (rate, speed).magnitudeDb (frequency, rate));
}

juce::Rectangle<int> TapeDisplay::markerArea() const
{
    const auto layout = CurveAndHistoryLayout::of ((float) getWidth(), (float) getHeight());
    // The marker is 2 px wide and centred on its column, so at either end it reaches 1 px outside
    // the plot; the expansion covers that and the intersection keeps the result within the
    // component.
    return juce::Rectangle<float> (12.0f, layout.top, layout.plotWidth, layout.height)
        .getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds());
}

PictureCache::Key TapeDisplay::settings() const
{
    auto& state = processor.apvts;
    // paint reads drive, bump and speed back by position, so this order must match it. The speed
    // is limited to 0..2 because it indexes tapeSpeedNames, and the sample rate belongs to the key
    // because the tone curve depends on it.
    return { state.getRawParameterValue ("tape_drive")->load(), state.getRawParameterValue ("tape_bump")->load(),
             (float) juce::jlimit (0, 2, (int) state.getRawParameterValue ("tape_speed")->load()), (float) processor.sampleRate };
}

void TapeDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Read once, so that the picture is kept under the same drive, bump and speed it is drawn
    // with, even if a parameter changes during the paint.
    const auto drawnFrom = settings();
    const auto drivePercent = drawnFrom[0];
    const auto bump = drawnFrom[1];
    const auto speed = (int) drawnFrom[2];

    const auto layout = CurveAndHistoryLayout::of (w, h);
    const auto S = layout.curveWidth;
    const auto tx0 = layout.secondX;
    const auto TWc = layout.secondWidth;
    const auto lh = layout.captionHeight;
    const auto T = layout.top;
    const auto PH = layout.height;
    const auto B = layout.bottom;
    const auto PW = layout.plotWidth;
    const auto R = layout.plotRight;
    const auto TW = juce::jmax (TWc - 4.0f, 0.0f);
    const auto moduleColour = theme::moduleColours[10];

    // The axis runs from -24 dB at x = 12 to +6 dB at the right edge, so 0 dB falls at 24/30, four
    // fifths of the width.
    auto xOf = [&] (float dB) { return 12.0f + PW * (dB + 24.0f) / 30.0f; };

    // Everything but the loudest-moment marker changes only with the settings and the rate.
    picture.drawOverBackdrop (g, *this, drawnFrom, [&] (juce::Graphics& p)
    {
        qv::hw::drawPocket (p, getLocalBounds().toFloat());
        p.setColour (theme::textDim);
        p.setFont (theme::font (11.0f, true));
        p.drawText ("SATURATION", juce::Rectangle<float> (10.0f, 8.0f, S, lh), juce::Justification::centredLeft, true);

        p.setColour (theme::panelHi);
        p.fillRoundedRectangle (12.0f, T, PW, PH, 4.0f);

        p.setColour (theme::outline);
        p.drawLine (12.0f, B, R, T, 1.0f);
        if (B > T)
            p.fillRect ((float) juce::roundToInt (xOf (0.0f)), T, 1.0f, B - T);

        p.setColour (moduleColour);
        p.strokePath (layout.levelCurve (-24.0f, 6.0f, [&] (float input) { return saturationDb (input, drivePercent); }),
                      juce::PathStrokeType (2.2f));

        p.setColour (theme::textDim);
        p.setFont (theme::font (11.0f, true));
        p.drawText ("TONE AT " + tapeSpeedNames[speed].toUpperCase(), juce::Rectangle<float> (tx0, 8.0f, TWc, lh),
                    juce::Justification::centredLeft, true);

        const juce::Rectangle<float> tone (tx0 + 2.0f, T, TW, PH);
        p.setColour (theme::panelHi);
        p.fillRoundedRectangle (tone, 4.0f);
        axis::drawFrequencyGrid (p, tone);

        // The gain axis runs from -6 dB at the bottom to +6 dB at the top, with 0 dB halfway and
        // -3 dB a quarter of the way up.
        auto yOfGain = [&] (float dB) { return B - PH * (dB + 6.0f) / 12.0f; };
        if (TW > 0.0f)
        {
            p.setColour (theme::outline.withAlpha ((juce::uint8) 0x73));
            p.fillRect (tone.getX(), (float) juce::roundToInt (yOfGain (-3.0f)), TW, 1.0f);
            p.setColour (theme::outline);
            p.fillRect (tone.getX(), (float) juce::roundToInt (yOfGain (0.0f)), TW, 1.0f);
            p.setColour (theme::outline.withAlpha ((juce::uint8) 0x73));
            p.fillRect (tone.getX(), (float) juce::roundToInt (yOfGain (3.0f)), TW, 1.0f);
        }

        juce::Path toneCurve;
        for (float c = tone.getX(); c <= tone.getRight(); c += 2.0f)
        {
            const auto frequency = axis::xToFrequency (c, tone);
            const juce::Point<float> point (c, yOfGain (juce::jlimit (-6.0f, 6.0f, toneDb (frequency, processor.sampleRate, speed, bump))));
            // The loop starts at exactly this x, so the equality holds for the first point and
            // opens the subpath there.
            if (c == tone.getX())
                toneCurve.startNewSubPath (point);
            else
                toneCurve.lineTo (point);
        }
        p.setColour (moduleColour);
        p.strokePath (toneCurve, juce::PathStrokeType (2.2f));
    });

    // Below 0.0001, which is -80 dB, no marker is drawn.
    if (loudest > 0.0001f)
    {
        // The held level is divided by the drive gain, so for the same held level a higher gain
        // moves the marker left.
        const auto atInput = loudest * 4.0f / Tape::driveGainFor (drivePercent);
        const auto markDb = atInput > 0.0f ? juce::jmax (20.0f * std::log10 (atInput), -100.0f) : -100.0f;
        // Levels off the axis keep the marker on the nearest edge. The inner jmax keeps the upper
        // limit from falling below the lower one, which jlimit requires.
        const auto column = juce::jlimit (12.0f, juce::jmax (R, 12.0f), xOf (markDb));
        g.setColour (theme::hot.withAlpha ((juce::uint8) 0xCC));
        g.fillRect (column - 1.0f, T, 2.0f, PH);
    }

    g.setColour (theme::textDim);
    g.setFont (theme::font (10.0f, false));
    g.drawText ("0 dB", juce::Rectangle<float> (xOf (0.0f) - 30.0f, B - 14.0f, 28.0f, 12.0f), juce::Justification::centredRight, true);
}
} // namespace orvo
