#pragma once
#include <juce_graphics/juce_graphics.h>

namespace orvo
{
// The layout the tape and compressor displays share: a square-ish curve
// plot on the left, a second column beside it, a caption row above both.
struct CurveAndHistoryLayout
{
    float curveWidth;    // the left column, caption included
    float secondX;       // where the second column starts
    float secondWidth;
    float captionHeight;
    float top, height, bottom;   // both plots
    float plotWidth, plotRight;  // the curve plot, from x 12

    static CurveAndHistoryLayout of (float width, float height)
    {
        CurveAndHistoryLayout l;
        const auto W = juce::jmax (width - 20.0f, 0.0f);
        const auto H = juce::jmax (height - 16.0f, 0.0f);
        l.curveWidth = juce::jmin (W, 0.4f * W, 1.15f * H);
        const auto gap = juce::jmin (W - l.curveWidth, 14.0f);
        l.secondX = 10.0f + l.curveWidth + gap;
        l.secondWidth = W - l.curveWidth - gap;
        l.captionHeight = juce::jmin (H, 16.0f);
        l.top = 12.0f + l.captionHeight;
        l.height = juce::jmax (H - l.captionHeight - 8.0f, 0.0f);
        l.bottom = l.top + l.height;
        l.plotWidth = juce::jmax (l.curveWidth - 4.0f, 0.0f);
        l.plotRight = 12.0f + l.plotWidth;
        return l;
    }

    // A static level-to-level curve on the curve plot, both axes running from
    // lowDb to highDb, one point every 0.5 dB; outputs below the plot sit on
    // its bottom edge, outputs above it on its top edge.
    template <typename OutputDb>
    juce::Path levelCurve (float lowDb, float highDb, OutputDb&& outputDb) const
    {
        const auto range = highDb - lowDb;
        const int points = (int) (range * 2.0f) + 1;
        juce::Path curve;
        for (int n = 0; n < points; ++n)
        {
            const auto input = lowDb + 0.5f * (float) n;
            const auto output = outputDb (input);
            const auto y = output < lowDb ? 0.0f : juce::jmin (output, highDb) - lowDb;
            const juce::Point<float> point (12.0f + plotWidth * (input - lowDb) / range, bottom - height * y / range);
            if (n == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        return curve;
    }
};
} // namespace orvo
