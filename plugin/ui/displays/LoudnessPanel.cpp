#include "LoudnessPanel.h"

#include "../theme/NumberText.h"
#include "../theme/Theme.h"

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
} // namespace

LoudnessPanel::LoudnessPanel() = default;

LoudnessPanel::~LoudnessPanel() = default;

void LoudnessPanel::mouseDown (const juce::MouseEvent&)
{
    if (onReset)
        onReset();
}

void LoudnessPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (theme::panelHi);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    auto area = juce::Rectangle<float> (8.0f, 6.0f, std::max (w - 16.0f, 0.0f), std::max (h - 12.0f, 0.0f));

    g.setColour (theme::textDim);
    g.setFont (theme::font (11.0f, true));
    g.drawText ("OUTPUT LOUDNESS", area.removeFromTop (16.0f), juce::Justification::centredLeft, true);

    const auto tp = truePeakDb (truePeak);
    // The timer reads the true peak and the integrated loudness one after the other,
    // so a reset can fall between them: a ratio needs both to hold a value.
    const auto plr = holdsValue (tp) && holdsValue (integrated) ? tp - integrated : noValueDb;

    const Row rows[] = {
        { "Integrated", integrated, "", 30.0f, 22.0f, theme::accent },
        { "Short-term", shortTerm, "", 20.0f, 14.0f, theme::text },
        { "Momentary", momentary, "", 20.0f, 14.0f, theme::text },
        { "True peak", tp, " dBTP", 20.0f, 14.0f, tp > -1.0f ? theme::warn : theme::text },
        { "PLR (punch)", plr, " dB", 20.0f, 14.0f, holdsValue (plr) && plr < 7.0f ? theme::warn : theme::text },
    };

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
