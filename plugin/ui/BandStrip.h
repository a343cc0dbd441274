#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvo
{
// The strip of a three-band panel: the pocket less 10 px at the sides and
// 8 px at the top and bottom, three band columns from the left with 8 px
// between them and, when the panel has global controls, a column for them
// at the right after a further 8 px gap. Sizes may come out negative in a
// strip too small for the columns; whoever places controls counts them as 0.
struct BandStrip
{
    BandStrip (juce::Rectangle<int> strip, int globalColumnWidth);

    int x, y, width, height;     // the inner strip
    int globalX, globalWidth;    // the global column, 0 wide when there is none
    int bandsWidth;              // the three columns and their two gaps
    int columnWidth;

    int columnX (int band) const { return x + band * (columnWidth + 8); }

    // "Low band", "Mid band", "High band" over the columns, captionHeight tall.
    void drawBandCaptions (juce::Graphics& g, int captionHeight, juce::Colour colour) const;
    // Thin lines in the middle of the gaps between the bands, below the captions.
    void drawBandSeparators (juce::Graphics& g, int captionHeight) const;
};
} // namespace orvo
