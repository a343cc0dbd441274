/*
 * Divides a strip into three equal band columns and an optional global column, and draws captions
 * and separators on that grid. Two instances built from the same strip and width agree, so layout
 * and painting can each make their own.
 */
#include "BandStrip.h"
#include "ModulePanel.h"
#include "theme/Theme.h"

namespace orvo
{
BandStrip::BandStrip (juce::Rectangle<int> strip, int globalColumnWidth)
    : x (strip.getX() + 10),
      y (strip.getY() + 8),
      width (juce::jmax (strip.getWidth() - 20, 0)),
      height (juce::jmax (strip.getHeight() - 16, 0)),
      globalWidth (juce::jmin (width, globalColumnWidth))
{
    globalX = x + width - globalWidth;
    const int left = width - globalWidth;
    // The 16 px are the two gaps between bands, so bandsWidth covers the columns alone. With width
    // 520 and a global column of 90, it is 430 - 8 - 16 = 406, and each column gets 135.
    bandsWidth = left - (globalWidth > 0 ? juce::jmin (left, 8) : 0) - 16;
    columnWidth = bandsWidth / 3;
}

void BandStrip::drawBandCaptions (juce::Graphics& g, int captionHeight, juce::Colour colour) const
{
    const char* const captions[] = { "Low band", "Mid band", "High band" };
    for (int band = 0; band < 3; ++band)
        drawSectionLabel (g, { columnX (band), y, juce::jmax (columnWidth, 0), captionHeight }, captions[band], colour);
}

void BandStrip::drawBandSeparators (juce::Graphics& g, int captionHeight) const
{
    const int top = y + captionHeight, bottom = y + height;
    if (bottom <= top)
        return;
    g.setColour (theme::outline);
    for (int band : { 1, 2 })
        g.fillRect (columnX (band) - 4, top, 1, bottom - top);
}
} // namespace orvo
