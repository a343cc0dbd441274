/*
 * Draws the clipper's transfer curve beside a scrolling history of how much was clipped. Curve,
 * grid, captions and advice go through paintPicture into a cached picture keyed by settings(),
 * while the bars and their guides are drawn over it on each paint. push writes the history as a
 * ring and returns whether the bars moved; historyArea is the part they occupy. paint,
 * paintPicture and historyArea share the geometry of ClipLayout, which keeps the bars lined up
 * with the picture.
 */
#include "ClipDisplay.h"
#include "../../PluginProcessor.h"
#include "../../dsp/Clipper.h"
#include "../theme/Theme.h"
#include "PictureCache.h"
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

ClipDisplay::ClipDisplay (OrvoMasterProcessor& p) : processor (p) { setOpaque (true); }
ClipDisplay::~ClipDisplay() = default;

bool ClipDisplay::push (float v)
{
    auto& slot = clippedDb[writeIndex];
    // Decided before the count is updated, so the push that drops the last bar still returns true
    // and its removal can be painted. The next zero finds the count at 0 and returns false.
    const bool moved = v > 0.0f || barsOnScreen > 0;
    barsOnScreen += (v > 0.0f ? 1 : 0) - (slot > 0.0f ? 1 : 0);
    slot = v;
    writeIndex = (writeIndex + 1) % historyLength;
    return moved;
}

float ClipDisplay::outputDb (float inputDb, float driveDb, float ceilingDb, float softPercent)
{
    const auto ceiling = gainFromDb (ceilingDb);
    if (ceiling <= 0.0f)
        return -100.0f; // nothing passes a ceiling of silence
    const auto softness = juce::jlimit (0.0f, 0.9f, softPercent * 0.009f);
    // Scaled so that 1.0 is the ceiling: 0 dB in with 6 dB of drive and a -1 dB ceiling gives
    // about 2.24. The early return above keeps this from dividing by zero.
    const auto driven = gainFromDb (inputDb + driveDb) / ceiling;
    return dbFromGain (Clipper::shape (driven, softness) * ceiling);
}

namespace
{
// Where everything sits in a display of the given size.
struct ClipLayout
{
    float P, PH, R, B;          // the curve plot: from (18, 16), P wide, PH high
    float x0, HW, lh, FH, FB;   // the history: its caption row, bar field and bottom
    float by, bh;               // the advice band

    // At 600 x 220 the plot is 188 px square; the bar field starts at x 228, is 360 px wide and
    // 130 px high, and ends at y 156, where the advice band begins. The clamps keep sizes from
    // going negative in a tiny window.
    ClipLayout (float w, float h)
    {
        const auto W = juce::jmax (w - 24.0f, 0.0f);
        const auto H = juce::jmax (h - 20.0f, 0.0f);
        const auto S = juce::jmin (0.45f * W, H);
        P = juce::jmax (S - 12.0f, 0.0f);
        PH = juce::jmax (H - 12.0f, 0.0f);
        R = 18.0f + P;
        B = 16.0f + PH;
        const auto gap = juce::jmin (W - S, 16.0f);
        x0 = 12.0f + S + gap;
        HW = W - S - gap;
        bh = juce::jmin (H, 54.0f);
        by = 10.0f + H - bh;
        const auto HH = H - bh;
        lh = juce::jmin (HH, 16.0f);
        FH = HH - lh;
        FB = 10.0f + lh + FH;
    }

    // Both axes run from -18 to +6 dB, 24 dB in all. With P at 188, 0 dB lies at x 159 and +6 dB
    // at the right edge, 206.
    float xOf (float dB) const { return 18.0f + P * (dB + 18.0f) / 24.0f; }
    float yOf (float dB) const { return B - PH * (dB + 18.0f) / 24.0f; }
};
} // namespace

PictureCache::Key ClipDisplay::settings() const
{
    auto& state = processor.apvts;
    return { state.getRawParameterValue ("clip_drive")->load(), state.getRawParameterValue ("clip_ceiling")->load(),
             state.getRawParameterValue ("clip_soft")->load(), 0.0f };
}

void ClipDisplay::paint (juce::Graphics& g)
{
    // Everything but the bars and their guides changes only with the settings.
    const auto drawnFrom = settings();
    // The settings are read once and serve both as the key and as the values drawn, so the picture
    // cannot be stored under settings it was not drawn from.
    picture.drawOverBackdrop (g, *this, drawnFrom,
                  [&] (juce::Graphics& p) { paintPicture (p, drawnFrom[0], drawnFrom[1], drawnFrom[2]); });

    const ClipLayout l ((float) getWidth(), (float) getHeight());
    const auto step = l.HW / (float) historyLength;
    const auto barWidth = juce::jmax (step, 1.0f);
    for (int j = 0; j < historyLength; ++j)
    {
        // writeIndex points at the oldest entry, so j = 0 is the left end and the newest value is
        // drawn last, at the right.
        const auto v = clippedDb[(writeIndex + j) % historyLength];
        if (! (v > 0.0f))
            continue;
        g.setColour (v > 3.0f ? theme::hot : v > 1.5f ? theme::warn : theme::moduleColours[5]);
        // 6 dB fills the field and anything above is cut off there; 1.5 dB fills a quarter. The
        // guides below rely on the same scale, with 1 dB at a sixth and 3 dB at half.
        const auto barHeight = juce::jmin (v / 6.0f, 1.0f) * l.FH;
        g.fillRect (l.x0 + (float) j * step, l.FB - barHeight, barWidth, barHeight);
    }

    const auto y1 = l.FB - l.FH / 6.0f;
    const auto y3 = l.FB - l.FH / 2.0f;
    g.setColour (theme::text.withAlpha ((juce::uint8) 0x59));
    if (l.HW > 0.0f)
    {
        g.fillRect (l.x0, (float) juce::roundToInt (y1), l.HW, 1.0f);
        g.fillRect (l.x0, (float) juce::roundToInt (y3), l.HW, 1.0f);
    }
    g.setFont (theme::font (10.0f, false));
    g.drawText ("1 dB", juce::Rectangle<float> (l.x0 + l.HW - 40.0f, y1 - 13.0f, 36.0f, 12.0f), juce::Justification::centredRight, true);
    g.drawText ("3 dB", juce::Rectangle<float> (l.x0 + l.HW - 40.0f, y3 - 13.0f, 36.0f, 12.0f), juce::Justification::centredRight, true);
}

juce::Rectangle<int> ClipDisplay::historyArea() const
{
    const ClipLayout l ((float) getWidth(), (float) getHeight());
    // The extra pixel covers the last bar, whose 1 px minimum width can carry it past the right
    // edge of a narrow field.
    return juce::Rectangle<float> (l.x0, 10.0f + l.lh, juce::jmax (l.HW, 0.0f), juce::jmax (l.FH, 0.0f))
        .getSmallestIntegerContainer().expanded (1).getIntersection (getLocalBounds());
}

void ClipDisplay::paintPicture (juce::Graphics& g, float drive, float ceilingDb, float soft) const
{
    qv::hw::drawPocket (g, getLocalBounds().toFloat());
    const ClipLayout l ((float) getWidth(), (float) getHeight());

    g.setColour (theme::outline);
    for (auto dB : { -18.0f, -12.0f, -6.0f, 0.0f, 6.0f })
    {
        if (l.B > 16.0f)
            g.fillRect ((float) juce::roundToInt (l.xOf (dB)), 16.0f, 1.0f, l.B - 16.0f);
        if (l.R > 18.0f)
            g.fillRect (18.0f, (float) juce::roundToInt (l.yOf (dB)), l.R - 18.0f, 1.0f);
    }
    // Marks output equal to input; the curve's distance from this diagonal shows what drive and
    // clipping change.
    g.drawLine (18.0f, l.B, l.R, 16.0f, 1.0f);

    juce::Path curve;
    auto input = -18.0f;
    for (int i = 0; i < 240; ++i, input += 0.1f)
    {
        const juce::Point<float> point (l.xOf (input), l.yOf (outputDb (input, drive, ceilingDb, soft)));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    g.setColour (theme::moduleColours[5]);
    g.strokePath (curve, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (theme::textDim);
    g.setFont (theme::font (10.5f, false));
    g.drawText ("in (dBFS)", juce::Rectangle<float> (18.0f, l.B - 14.0f, l.P, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("out", juce::Rectangle<float> (18.0f, 16.0f, l.P, 14.0f), juce::Justification::centredLeft, true);

    g.setFont (theme::font (11.0f, true));
    g.drawText ("AMOUNT CLIPPED (dB over ceiling, 0-6 dB)", juce::Rectangle<float> (l.x0, 10.0f, l.HW, l.lh),
                juce::Justification::centredLeft, true);

    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (l.x0, 10.0f + l.lh, l.HW, l.FH, 4.0f);

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.5f, false));
    g.drawFittedText (advice, juce::roundToInt (l.x0), juce::roundToInt (l.by + 4.0f),
                      juce::jmax (juce::roundToInt (l.HW), 0), juce::jmax (juce::roundToInt (l.bh - 8.0f), 0),
                      juce::Justification::centredLeft, 3, 0.0f);
}
} // namespace orvo
