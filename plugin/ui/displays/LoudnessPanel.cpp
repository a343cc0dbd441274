#include "LoudnessPanel.h"

#include "../theme/NumberText.h"
#include "../theme/Theme.h"

#include <array>

namespace orvo
{
namespace
{
constexpr float noValueDb = -100.0f;
constexpr float blankDb = -99.0f;

bool holdsValue (float db)
{
    return db > blankDb; // also false for NaN
}

float truePeakDb (float linear)
{
    return linear > 0.0f ? std::max (20.0f * std::log10 (linear), noValueDb) : noValueDb;
}

juce::String valueText (float db, const char* unit)
{
    return (holdsValue (db) ? text::oneDecimal (db) : juce::String ("--")) + unit;
}

struct Row
{
    const char* label;
    float value;
    const char* unit;
    float height;
    float valueFontHeight;
    juce::Colour colour;
};

// The panel's rows for the given readings, from the top.
std::array<Row, 5> rowsFor (float integrated, float shortTerm, float momentary, float truePeak)
{
    const auto tp = truePeakDb (truePeak);
    // The timer reads the true peak and the integrated loudness one after the other,
    // so a reset can fall between them: a ratio needs both to hold a value.
    const auto plr = holdsValue (tp) && holdsValue (integrated) ? tp - integrated : noValueDb;
    return { {
        { "Integrated", integrated, "", 30.0f, 22.0f, theme::accent },
        { "Short-term", shortTerm, "", 20.0f, 14.0f, theme::text },
        { "Momentary", momentary, "", 20.0f, 14.0f, theme::text },
        { "True peak", tp, " dBTP", 20.0f, 14.0f, tp > -1.0f ? theme::warn : theme::text },
        { "PLR (punch)", plr, " dB", 20.0f, 14.0f, holdsValue (plr) && plr < 7.0f ? theme::warn : theme::text },
    } };
}

// Whether a row shows its value differently: another text or colour.
bool showsDifferently (const Row& a, const Row& b)
{
    return a.colour != b.colour || valueText (a.value, a.unit) != valueText (b.value, b.unit);
}
} // namespace

// Opaque over a picture of what lies under it, so the window's body is not
// painted again under the rows it repaints.
LoudnessPanel::LoudnessPanel() { setOpaque (true); }

LoudnessPanel::~LoudnessPanel() = default;

void LoudnessPanel::mouseDown (const juce::MouseEvent&)
{
    if (onReset)
        onReset();
}

juce::Rectangle<float> LoudnessPanel::rowsArea() const
{
    auto area = juce::Rectangle<float> (8.0f, 6.0f, std::max ((float) getWidth() - 16.0f, 0.0f),
                                        std::max ((float) getHeight() - 12.0f, 0.0f));
    area.removeFromTop (16.0f);
    return area;
}

void LoudnessPanel::setReadings (float newMomentary, float newShortTerm, float newIntegrated, float newTruePeak)
{
    const auto before = rowsFor (integrated, shortTerm, momentary, truePeak);
    momentary = newMomentary;
    shortTerm = newShortTerm;
    integrated = newIntegrated;
    truePeak = newTruePeak;
    const auto after = rowsFor (integrated, shortTerm, momentary, truePeak);

    // Only the rows whose text or colour changed are repainted.
    auto area = rowsArea();
    juce::Rectangle<float> changed;
    for (size_t i = 0; i < after.size(); ++i)
    {
        const auto rowArea = area.removeFromTop (after[i].height);
        if (showsDifferently (before[i], after[i]))
            changed = changed.isEmpty() ? rowArea : changed.getUnion (rowArea);
    }
    if (! changed.isEmpty())
        repaint (changed.getSmallestIntegerContainer());
}

void LoudnessPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto rows = rowsFor (integrated, shortTerm, momentary, truePeak);
    const auto top = juce::Rectangle<float> (8.0f, 6.0f, std::max (w - 16.0f, 0.0f), std::max (h - 12.0f, 0.0f));

    still.drawOverBackdrop (g, *this, {}, [&] (juce::Graphics& p) {
        p.setColour (theme::panelHi);
        p.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    });

    // Only the rows the clip reaches are laid out and drawn.
    const auto draw = [&] (juce::Rectangle<float> row, const juce::String& text, juce::Colour colour, float height, bool bold,
                           juce::Justification justification) {
        if (! g.clipRegionIntersects (row.getSmallestIntegerContainer()))
            return;
        g.setColour (colour);
        g.setFont (theme::font (height, bold));
        g.drawText (text, row, justification, true);
    };
    auto area = top;
    draw (area.removeFromTop (16.0f), "OUTPUT LOUDNESS", theme::textDim, 11.0f, true, juce::Justification::centredLeft);
    for (const auto& row : rows)
    {
        const auto rowArea = area.removeFromTop (row.height);
        draw (rowArea, row.label, theme::textDim, 11.5f, false, juce::Justification::centredLeft);
        draw (rowArea, valueText (row.value, row.unit), row.colour, row.valueFontHeight, true, juce::Justification::centredRight);
    }
    draw (area.removeFromBottom (14.0f), "LUFS  |  click to reset", theme::textDim.withAlpha ((juce::uint8) 0xB2), 10.0f, false,
          juce::Justification::centred);
}
} // namespace orvo
