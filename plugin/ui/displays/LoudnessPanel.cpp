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

// What a row shows of its value: the text and its colour.
juce::String shownValue (const Row& row)
{
    return valueText (row.value, row.unit) + row.colour.toString();
}
} // namespace

LoudnessPanel::LoudnessPanel() = default;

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
        if (shownValue (before[i]) != shownValue (after[i]))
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

    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    auto area = juce::Rectangle<float> (8.0f, 6.0f, std::max (w - 16.0f, 0.0f), std::max (h - 12.0f, 0.0f));
    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("OUTPUT LOUDNESS", area.removeFromTop (16.0f), juce::Justification::centredLeft, true);

    for (const auto& row : rows)
    {
        const auto rowArea = area.removeFromTop (row.height);

        g.setColour (theme::textDim);
        g.setFont (theme::font (11.5f, false));
        g.drawText (row.label, rowArea, juce::Justification::centredLeft, true);

        g.setColour (row.colour);
        g.setFont (theme::font (row.valueFontHeight, true));
        g.drawText (valueText (row.value, row.unit), rowArea, juce::Justification::centredRight, true);
    }

    g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xB2));
    g.setFont (theme::font (10.0f, false));
    g.drawText ("LUFS  |  click to reset", area.removeFromBottom (14.0f), juce::Justification::centred, true);
}
} // namespace orvo
