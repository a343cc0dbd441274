/*
 * Shows the stereo width module: width knobs, a vectorscope and a crossover display with a width
 * bar per band. The constructor binds the knobs and keeps a pointer to each raw width value, which
 * the display's two callbacks read when they run. On each refresh() the newest output samples go
 * into the vectorscope and the smoothed correlation moves on. layout() and paintStrip() both take
 * their columns from stripGeometry(), so captions stay over their controls.
 */
#include "ImagerPanel.h"
#include "../Identifiers.h"
#include "../PluginProcessor.h"
#include "../dsp/FiniteSample.h"
#include "../dsp/Imager.h"
#include "theme/NumberText.h"
#include "theme/Theme.h"

namespace orvo
{
namespace
{
// A jump from 0 to 1 shows as 0.2, 0.36, 0.488 on successive ticks.
constexpr float correlationStep = 0.2f; // of the way to the new value per tick

// Bands count from 0 in the code but from 1 in the identifiers: band 0 gives "img1_width".
juce::String widthId (int band) { return "img" + juce::String (band + 1) + "_width"; }
} // namespace

ImagerPanel::ImagerPanel (OrvoMasterProcessor& p)
    : ModulePanel (p, theme::moduleColours[4],
                   "Stereo width per band, and mono below a frequency of your choice. "
                   "It is mid/side work by nature: Width turns the side up or down.",
                   {}),
      display (p, "img_xover1", "img_xover2", theme::moduleColours[4]),
      vectorscope (p),
      monoToggle ("Mono Bass", theme::accent),
      belowKnob ("Below", theme::accent)
{
    addAndMakeVisible (display);
    addAndMakeVisible (vectorscope);
    for (int band = 0; band < 3; ++band)
    {
        auto& knob = widthKnobs[(size_t) band];
        knob = std::make_unique<Knob> ("Width", colour);
        knob->bind (p.apvts, widthId (band));
        addAndMakeVisible (*knob);
        widths[(size_t) band] = p.apvts.getRawParameterValue (widthId (band));
    }
    // Band 0's step serves all three captions, so the width ranges must keep one common interval.
    widthStep = p.apvts.getParameterRange (widthId (0)).interval;
    monoToggle.button.setColour (juce::ToggleButton::tickColourId, colour);
    monoToggle.bind (p.apvts, "img_mono_on");
    belowKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    belowKnob.bind (p.apvts, "img_mono_freq");
    addAndMakeVisible (monoToggle);
    addAndMakeVisible (belowKnob);

    display.settingsPainter = [this] (juce::Graphics& g, juce::Rectangle<float> column, int band) { paintBand (g, column, band); };
    display.overlaySettings = [this] {
        return CrossoverDisplay::OverlaySettings { widths[0]->load(), widths[1]->load(), widths[2]->load() };
    };
}

ImagerPanel::~ImagerPanel() = default;

// Divides the summed products by the root of both energies, without removing the mean, so a
// constant offset counts as signal. Left {1, 0} with right {1, 1} gives 1 / sqrt (1 * 2), about
// 0.71; a right channel that is the inverted left gives -1.
float ImagerPanel::correlationOf (const float* left, const float* right, int n)
{
    // In double: the squares of samples near the float limit overflow a float.
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double l = left[i], r = right[i];
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }
    // The limit applies to the whole sum and keeps the division away from zero. A NaN sum fails
    // the comparison too, and n = 0 leaves both sums at 0.
    if (ll > 1e-9 && rr > 1e-9)
        return (float) (lr / std::sqrt (ll * rr));
    return 0.0f;
}

void ImagerPanel::refresh()
{
    const auto& ring = processor.outputScope;
    display.analyzer.update (ring, processor.sampleRate);
    display.refresh();

    // The newest samples, oldest first. The audio thread may be writing
    // meanwhile, which only tears one picture; a non-finite sample counts as
    // silence so that it cannot stick in the smoothed correlation.
    const int start = ring.writePos.load (std::memory_order_acquire) - Vectorscope::numSamples;
    for (int i = 0; i < Vectorscope::numSamples; ++i)
    {
        // The start can be negative while the write position is below numSamples; the mask wraps
        // that as well. With a mask of 7, index -3 lands on 5.
        const int index = (start + i) & ScopeBuffer::mask;
        vectorscope.left[i] = finiteOrSilence (ring.leftAt (index));
        vectorscope.right[i] = finiteOrSilence (ring.rightAt (index));
    }

    const float target = correlationOf (vectorscope.left, vectorscope.right, Vectorscope::numSamples);
    vectorscope.correlation = finiteOr (vectorscope.correlation + (target - vectorscope.correlation) * correlationStep, 0.0f);
    vectorscope.repaint (vectorscope.dotArea());
    vectorscope.repaint (vectorscope.correlationArea());
}

// The plus sign is chosen from the stepped value, so noise just above zero does not read "+0%". A
// minus comes with the number itself.
juce::String ImagerPanel::widthCaption (int band, float percent) const
{
    const double shown = text::onStep (percent, widthStep);
    return juce::String (bandNames[(size_t) band]) + "  " + (shown > 0.0 ? "+" : "") + text::shortest (shown) + "%";
}

// The low-end block takes up to 150 at the right; the bands share the rest after 8 before the
// block and two gaps of 8. A strip 600 wide gives iw 580, gw 150 and colW (430 - 8 - 16) / 3 =
// 135. The limits at 0 keep the sizes from going negative in a tiny strip.
ImagerPanel::StripGeometry ImagerPanel::stripGeometry (juce::Rectangle<int> strip)
{
    StripGeometry s {};
    s.ix = strip.getX() + 10;
    s.iy = strip.getY() + 8;
    s.iw = juce::jmax (strip.getWidth() - 20, 0);
    s.ih = juce::jmax (strip.getHeight() - 16, 0);
    s.gw = juce::jmin (s.iw, 150);
    s.gx = s.ix + s.iw - s.gw;
    const int bandsWidth = s.iw - s.gw;
    s.colW = juce::jmax (bandsWidth - juce::jmin (bandsWidth, 8) - 16, 0) / 3;
    return s;
}

void ImagerPanel::layout (juce::Rectangle<int> controls, juce::Rectangle<int> strip)
{
    const int cw = controls.getWidth(), ch = controls.getHeight();
    // The scope's width follows the height but stops at half the controls less 4. Controls of 900
    // by 200 give min (340, 446) = 340, which leaves 552 for the display after the gap.
    const int vw = juce::jmax (juce::jmin (cw, juce::jmin (2 * ch - 60, cw / 2 - 4)), 0);
    const int gap = juce::jmin (cw - vw, 8);
    vectorscope.setBounds (controls.getX(), controls.getY(), vw, ch);
    display.setBounds (controls.getX() + vw + gap, controls.getY(), cw - vw - gap, ch);

    const auto s = stripGeometry (strip);
    // Captions are painted 16 high in paintStrip(), so 20 here leaves 4 pixels above the controls.
    const int caption = juce::jmin (s.ih, 20);
    const int y0 = s.iy + caption;
    const int hh = s.ih - caption;

    // Toggle, gap and knob are each cut from what the one before left, so a low strip shrinks the
    // knob first: hh 50 gives 30, 6 and 14.
    const int th = juce::jmax (juce::jmin (hh, 30), 0);
    const int toggleGap = juce::jmin (hh - th, 6);
    monoToggle.setBounds (s.gx + 14, y0, juce::jmax (s.gw - 28, 0), th);
    const int belowTop = y0 + th + toggleGap;
    belowKnob.setBounds (s.gx + (s.gw - 100) / 2, belowTop, 100, juce::jmax (s.iy + s.ih - belowTop, 0));

    const int kh = juce::jmin (hh, 140);
    for (int band = 0; band < 3; ++band)
        widthKnobs[(size_t) band]->setBounds (s.columnX (band) + (s.colW - 120) / 2, y0 + (hh - kh) / 2, 120, kh);
}

void ImagerPanel::paintStrip (juce::Graphics& g, juce::Rectangle<int> strip)
{
    const auto s = stripGeometry (strip);
    const int caption = juce::jmin (s.ih, 16);
    drawSectionLabel (g, { s.gx, s.iy, s.gw, caption }, "Low end", theme::textDim);
    const char* const names[] = { "Low band", "Mid band", "High band" };
    for (int band = 0; band < 3; ++band)
        drawSectionLabel (g, { s.columnX (band), s.iy, s.colW, caption }, names[band], colour);
}

void ImagerPanel::paintBand (juce::Graphics& g, juce::Rectangle<float> column, int band) const
{
    const float percent = widths[(size_t) band]->load();
    // The bar keeps 6 pixels free on each side; a column narrower than 32 gets neither bar nor
    // caption.
    const float bw = juce::jmin (column.getWidth() - 12.0f, 120.0f);
    if (bw < 20.0f)
        return;
    const float bx = column.getX() + (column.getWidth() - bw) / 2.0f;
    const float by = column.getBottom() - 40.0f;

    g.setColour (theme::bg.withAlpha ((juce::uint8) 0xB2));
    g.fillRoundedRectangle (bx, by, bw, 10.0f, 3.0f);

    // The fill is the band's side gain (0 to 2) as a share of the track.
    const float fw = ImagerState::widthGain (percent) / 2.0f * bw;
    g.setColour (colour);
    // The fill grows from the middle: a gain of 1 in a bar 120 wide fills 60, from 30 to 90.
    g.fillRoundedRectangle (bx + (bw - fw) / 2.0f, by, fw, 10.0f, 3.0f);

    g.setColour (theme::text);
    g.setFont (theme::font (11.0f, true));
    g.drawText (widthCaption (band, percent), juce::Rectangle<float> (bx - 20.0f, by - 16.0f, bw + 40.0f, 14.0f), juce::Justification::centred, true);
}
} // namespace orvo
