#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The per-band meter that the Dynamics and Transients panels draw over
// their crossover display, and the rule by which they hold its values.
namespace orvo::bandmeter
{
// A held value after one tick that took `taken`: a value of larger
// magnitude is taken at once, sign and all; otherwise the hold keeps its
// sign and shrinks by 15 %. A NaN is never taken.
float hold (float held, float taken);

// The bar over a band's column: 40 % of its width (at most 26 px) and 55 %
// of its height, centred, 30 px below the column's top.
juce::Rectangle<float> barIn (juce::Rectangle<float> column);

// All that a band meter draws: the bar and its two texts.
juce::Rectangle<float> areaOf (juce::Rectangle<float> bar);

// A length in whole 1/256 px, the renderer's finest step. A meter repaints
// only when its fill changes by a step, so it draws the fill at the step too.
inline float inSteps (float px) { return (float) juce::roundToInt (px * 256.0f) / 256.0f; }

// What a band meter shows, so that it is repainted only when that changes:
// its fill in 1/256 px, which way it fills, and its text.
struct Shown
{
    int fill = -1;
    bool raised = false;
    juce::String text;

    bool operator== (const Shown& o) const { return fill == o.fill && raised == o.raised && text == o.text; }
    bool operator!= (const Shown& o) const { return ! (*this == o); }
};

// The parts of a band meter that differ between what it showed and what it
// shows now: the bar's rows between the two fills' ends and the value's row
// when its text changed (all of it when nothing was shown yet). A fill grows
// from `originY`, down the bar or, when `raised`, up it.
juce::RectangleList<float> changedAreas (juce::Rectangle<float> bar, float originY, const Shown& before, const Shown& now);

// Repaints, through repaint (juce::Rectangle<float>), what differs when a
// meter that showed `shown` shows `now`, and keeps `now` as shown.
template <typename Repaint>
void show (Shown& shown, const Shown& now, juce::Rectangle<float> bar, float originY, Repaint&& repaint)
{
    if (now == shown)
        return;
    for (const auto& area : changedAreas (bar, originY, shown, now))
        repaint (area);
    shown = now;
}

// The bar's dark backing.
void drawBacking (juce::Graphics& g, juce::Rectangle<float> bar);

// The band's name above the bar and its value below it, each centred in a
// box 30 px wider than the bar on both sides.
void drawTexts (juce::Graphics& g, juce::Rectangle<float> bar, int band, const juce::String& value);
} // namespace orvo::bandmeter
