/*
 * Turns a ring of per-tick gain reductions into a filled area beside a static level curve. push()
 * overwrites the oldest ring entry and reports whether the area changed, historyArea() gives the
 * rectangle such a change touches, and paint() reads the ring from writeIndex onwards. The curve,
 * captions and scale go into a cached picture keyed by settings(), so a tick that leaves the
 * parameters alone only needs the area filled anew. The history box is worked out in both
 * historyArea() and paint(), and the two must agree.
 */
#include "CompDisplay.h"
#include "../../PluginProcessor.h"
#include "../../Identifiers.h"
#include "../../dsp/GainComputer.h"
#include "../../dsp/VintageComp.h"
#include "CurveAndHistoryLayout.h"
#include "../theme/Theme.h"
#include "framework/QuarnHardware.h"

namespace orvo
{
// JUCE does not paint what lies behind an opaque component, so paint() has to cover the full
// bounds.
CompDisplay::CompDisplay (OrvoMasterProcessor& p) : processor (p) { setOpaque (true); }
CompDisplay::~CompDisplay() = default;

bool CompDisplay::push (float v)
{
    auto& slot = grDb[writeIndex];
    // Tested before the count is updated, so the tick that overwrites the last reduction still
    // returns true and the old shape gets erased. A single reduction followed by zeros gives true
    // for its own push and the next 300, then false.
    const bool moved = v > 0.0f || reductionsOnScreen > 0;
    reductionsOnScreen += (v > 0.0f ? 1 : 0) - (slot > 0.0f ? 1 : 0);
    slot = v;
    writeIndex = (writeIndex + 1) % historyLength;
    return moved;
}

juce::Rectangle<int> CompDisplay::historyArea() const
{
    const auto layout = CurveAndHistoryLayout::of ((float) getWidth(), (float) getHeight());
    // Same width as HW in paint(). At 420 x 200 the second column is 226 px wide, which leaves 226
    // - 4 - 26 = 196 px for the history.
    const auto width = juce::jmax (juce::jmax (layout.secondWidth - 4.0f, 0.0f) - 26.0f, 0.0f);
    // Rounded outwards and grown by a pixel so the antialiased rim of the area is repainted too,
    // then cut to the component.
    return juce::Rectangle<float> (layout.secondX + 2.0f, layout.top, width, layout.height)
        .getSmallestIntegerContainer().expanded (1).getIntersection (getLocalBounds());
}

float CompDisplay::outputDb (float inputDb, float thresholdDb, float ratio, int model)
{
    const auto slope = gaincomputer::slopeOf (ratio);
    return inputDb - gaincomputer::lawDb (inputDb, thresholdDb, slope, VintageComp::kneeDbFor (model));
}

PictureCache::Key CompDisplay::settings() const
{
    auto& state = processor.apvts;
    // The model is cut to a whole number here, so the key holds exactly the index paint() uses.
    // The fourth slot is unused and stays 0.
    return { state.getRawParameterValue ("vc_thresh")->load(), state.getRawParameterValue ("vc_ratio")->load(),
             (float) (int) state.getRawParameterValue ("vc_mode")->load(), 0.0f };
}

void CompDisplay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Everything the picture shows is taken from its own key, so the two cannot disagree.
    const auto drawnFrom = settings();
    const auto threshold = drawnFrom[0];
    const auto ratio = drawnFrom[1];
    const auto model = (int) drawnFrom[2];

    const auto layout = CurveAndHistoryLayout::of (w, h);
    const auto S = layout.curveWidth;
    const auto hx0 = layout.secondX;
    const auto HWc = layout.secondWidth;
    const auto lh = layout.captionHeight;
    const auto T = layout.top;
    const auto PH = layout.height;
    const auto B = layout.bottom;
    const auto PW = layout.plotWidth;
    const auto R = layout.plotRight;
    const auto x0 = hx0 + 2.0f;   // the history box, 26 px left free for its scale
    const auto HW = juce::jmax (juce::jmax (HWc - 4.0f, 0.0f) - 26.0f, 0.0f);   // as historyArea()

    // Everything but the moving part changes only with the settings.
    picture.drawOverBackdrop (g, *this, drawnFrom, [&] (juce::Graphics& p)
    {
        qv::hw::drawPocket (p, getLocalBounds().toFloat());
        p.setColour (theme::textDim);
        p.setFont (theme::font (11.0f, true));
        p.drawText (vintageModeNames[juce::jlimit (0, 2, model)].toUpperCase() + " CURVE",
                    juce::Rectangle<float> (10.0f, 8.0f, S, lh), juce::Justification::centredLeft, true);

        p.setColour (theme::panelHi);
        p.fillRoundedRectangle (12.0f, T, PW, PH, 4.0f);

        // Maps -48 to 0 dB onto the plot's width: a threshold of -24 dB lands in the middle.
        auto xOf = [&] (float dB) { return 12.0f + PW * (dB + 48.0f) / 48.0f; };
        p.setColour (theme::outline);
        p.drawLine (12.0f, B, R, T, 1.0f);

        const auto moduleColour = theme::moduleColours[11];
        if (B - T >= 0.1f)
        {
            const float dashes[] = { 4.0f, 3.0f };
            p.setColour (moduleColour.withAlpha ((juce::uint8) 0xB2));
            p.drawDashedLine ({ xOf (threshold), T, xOf (threshold), B }, dashes, 2, 1.0f);
        }

        p.setColour (moduleColour);
        p.strokePath (layout.levelCurve (-48.0f, 0.0f, [&] (float input) { return outputDb (input, threshold, ratio, model); }),
                      juce::PathStrokeType (2.2f));

        p.setColour (theme::textDim);
        p.setFont (theme::font (11.0f, true));
        p.drawText ("GAIN REDUCTION", juce::Rectangle<float> (hx0, 8.0f, HWc, lh), juce::Justification::centredLeft, true);

        p.setColour (theme::panelHi);
        p.fillRoundedRectangle (x0, T, HW, PH, 4.0f);

        p.setFont (theme::font (10.5f, false));
        const char* const labels[] = { "-0", "-3", "-6", "-9", "-12" };
        for (int row = 0; row < 5; ++row)
        {
            const auto y = T + PH * 0.25f * (float) row;
            p.setColour (theme::outline.withAlpha ((juce::uint8) 0x99));
            if (HW > 0.0f)
                p.fillRect (x0, (float) juce::roundToInt (y), HW, 1.0f);
            p.setColour (theme::textDim);
            p.drawText (labels[row], juce::Rectangle<float> (x0 + HW + 2.0f, y - 7.0f, 24.0f, 14.0f),
                        juce::Justification::centredLeft, true);
        }
    });

    juce::Path area;
    area.startNewSubPath (x0, T);
    for (int j = 0; j < historyLength; ++j)
    {
        // writeIndex is the next slot to be overwritten, hence the oldest, so j = 0 is the oldest
        // tick at the left edge and the newest ends at the right.
        const auto v = grDb[(writeIndex + j) % historyLength];
        // 12 dB fills the height, matching the scale's last label; 6 dB reaches half way, on the
        // "-6" row. A value that is not finite is drawn as no reduction, which keeps the path's
        // coordinates finite.
        const auto depth = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v / 12.0f) : 0.0f;
        area.lineTo (x0 + (float) j * HW / (float) (historyLength - 1), T + PH * depth);
    }
    area.lineTo (x0 + HW, T);
    area.closeSubPath();
    g.setColour (theme::hot.withAlpha ((juce::uint8) 0x8C));
    g.fillPath (area);
}
} // namespace orvo
