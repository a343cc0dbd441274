/*
 * Pins down the parameter list a host sees by comparing it, row by row, with a fixed table. The
 * first test walks the table, checks what all parameters have in common, then passes the row to
 * the helper for its kind, which casts the parameter to the matching JUCE class and checks its
 * default and the details of that kind. The second test counts kinds and version hints from the
 * live list without using the table. Both build a fresh LayoutHost and set nothing on it, so the
 * current values read by the helpers are the defaults.
 */
#include "Identifiers.h"
#include "LayoutHost.h"
#include "ParameterText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Decides which helper checks a row and which JUCE class the parameter must be:
// AudioParameterFloat, AudioParameterBool or AudioParameterChoice.
enum class Kind { floating, toggle, choice };
// Names the formatter a float's text is compared with in expectedText. Switch and choice rows
// carry none, because their helpers check the text in other ways.
enum class Text { none, db, hz, ms, percent, signedPercent, ratio, plain };

// One row per host parameter, in index order. Floats: start, end, step
// (0 = continuous), skew, the centre the skew puts at normalised 0.5 (0 when
// linear), the default plain value and the text. Switches: default 0 or 1.
// Choices: default index and the table of names.
struct Row
{
    // Position in the host's parameter list, counted from 0. The test uses it to fetch the
    // parameter, so the order of the rows in the table does not matter, but the number does:
    // swapping two parameters makes both rows fail on the identifier.
    int index;
    // AudioProcessorValueTreeState stores its state under this string, so a renamed identifier no
    // longer finds the value in a session saved earlier.
    const char* identifier;
    const char* name;
    Kind kind;
    // Each Hz row gives its centre as the geometric mean of its ends: sqrt (20 * 20000) is about
    // 632.5, so both halves of the travel span the same number of octaves. Skew and centre belong
    // together and must be changed together: for a ratio from 1 to 20 centred on 3, the centre
    // lies 2 / 19 = 0.1053 of the way up, and log (0.5) / log (0.1053) = 0.3079. The range values
    // and the centre are compared for floats only, the default for all kinds.
    float start, end, step, skew, centre, defaultValue;
    Text text;
    // Points at one of the program's own name tables and does not own it. A choice row must set
    // it, because expectChoice dereferences it without a check; the other kinds leave it null.
    // Only the address is stored here, so the strings need not exist yet when the table is
    // initialised.
    const juce::StringArray* choices;
    // JUCE's Audio Unit wrapper orders parameters by this hint, so a changed number can move a
    // parameter there even when its index here stays the same. The hints do not rise with the
    // index: rows 23 to 25 have 2, while row 26 has 1 again.
    int versionHint;
};

// Rows 17 to 88 are eight blocks of nine, one per EQ band, so band n starts at 17 + 9 * (n - 1):
// band 5 at 53. The blocks share their ranges and steps and differ only in the defaults for on,
// type, frequency and q. The dynamics bands repeat in the same way with five rows each, starting
// at 93, 98 and 103, and have equal defaults. Inserting a parameter anywhere but at the end shifts
// the index of each row after it.
const Row expectedLayout[] = {
    { 0, "input_gain", "Input Gain", Kind::floating, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 1, "output_gain", "Output Gain", Kind::floating, -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 2, "eq_on", "EQ On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 3, "dyn_on", "Dynamics On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 4, "exc_on", "Exciter On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 5, "img_on", "Imager On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 6, "max_on", "Maximizer On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 7, "le_on", "Low End On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 8, "clip_on", "Clipper On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 9, "le_freq", "Low End Freq", Kind::floating, 60.0f, 250.0f, 0.0f, 0.6231849f, std::sqrt (60.0f * 250.0f), 120.0f, Text::hz, nullptr, 1 },
    { 10, "le_punch", "Low End Punch", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 1 },
    { 11, "le_sustain", "Low End Sustain", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 1 },
    { 12, "le_sub", "Low End Sub", Kind::floating, -6.0f, 6.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 13, "le_harm", "Low End Harmonics", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 14, "clip_drive", "Clip Drive", Kind::floating, 0.0f, 12.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 15, "clip_ceiling", "Clip Ceiling", Kind::floating, -6.0f, 3.0f, 0.01f, 1.0f, 0.0f, 1.0f, Text::db, nullptr, 1 },
    { 16, "clip_soft", "Clip Softness", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 30.0f, Text::percent, nullptr, 1 },
    { 17, "eq1_on", "EQ 1 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 18, "eq1_type", "EQ 1 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 3.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 19, "eq1_chan", "EQ 1 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 20, "eq1_freq", "EQ 1 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 30.0f, Text::hz, nullptr, 1 },
    { 21, "eq1_gain", "EQ 1 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 22, "eq1_q", "EQ 1 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 0.71f, Text::plain, nullptr, 1 },
    { 23, "eq1_dyn", "EQ 1 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 24, "eq1_thresh", "EQ 1 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 25, "eq1_range", "EQ 1 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 26, "eq2_on", "EQ 2 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 27, "eq2_type", "EQ 2 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 28, "eq2_chan", "EQ 2 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 29, "eq2_freq", "EQ 2 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 90.0f, Text::hz, nullptr, 1 },
    { 30, "eq2_gain", "EQ 2 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 31, "eq2_q", "EQ 2 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 0.71f, Text::plain, nullptr, 1 },
    { 32, "eq2_dyn", "EQ 2 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 33, "eq2_thresh", "EQ 2 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 34, "eq2_range", "EQ 2 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 35, "eq3_on", "EQ 3 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 36, "eq3_type", "EQ 3 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 37, "eq3_chan", "EQ 3 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 38, "eq3_freq", "EQ 3 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 250.0f, Text::hz, nullptr, 1 },
    { 39, "eq3_gain", "EQ 3 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 40, "eq3_q", "EQ 3 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 1.0f, Text::plain, nullptr, 1 },
    { 41, "eq3_dyn", "EQ 3 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 42, "eq3_thresh", "EQ 3 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 43, "eq3_range", "EQ 3 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 44, "eq4_on", "EQ 4 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 45, "eq4_type", "EQ 4 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 46, "eq4_chan", "EQ 4 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 47, "eq4_freq", "EQ 4 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 800.0f, Text::hz, nullptr, 1 },
    { 48, "eq4_gain", "EQ 4 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 49, "eq4_q", "EQ 4 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 1.0f, Text::plain, nullptr, 1 },
    { 50, "eq4_dyn", "EQ 4 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 51, "eq4_thresh", "EQ 4 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 52, "eq4_range", "EQ 4 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 53, "eq5_on", "EQ 5 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 54, "eq5_type", "EQ 5 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 55, "eq5_chan", "EQ 5 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 56, "eq5_freq", "EQ 5 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 2500.0f, Text::hz, nullptr, 1 },
    { 57, "eq5_gain", "EQ 5 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 58, "eq5_q", "EQ 5 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 1.0f, Text::plain, nullptr, 1 },
    { 59, "eq5_dyn", "EQ 5 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 60, "eq5_thresh", "EQ 5 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 61, "eq5_range", "EQ 5 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 62, "eq6_on", "EQ 6 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 63, "eq6_type", "EQ 6 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 64, "eq6_chan", "EQ 6 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 65, "eq6_freq", "EQ 6 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 6000.0f, Text::hz, nullptr, 1 },
    { 66, "eq6_gain", "EQ 6 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 67, "eq6_q", "EQ 6 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 1.0f, Text::plain, nullptr, 1 },
    { 68, "eq6_dyn", "EQ 6 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 69, "eq6_thresh", "EQ 6 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 70, "eq6_range", "EQ 6 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 71, "eq7_on", "EQ 7 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 72, "eq7_type", "EQ 7 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 73, "eq7_chan", "EQ 7 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 74, "eq7_freq", "EQ 7 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 12000.0f, Text::hz, nullptr, 1 },
    { 75, "eq7_gain", "EQ 7 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 76, "eq7_q", "EQ 7 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 0.71f, Text::plain, nullptr, 1 },
    { 77, "eq7_dyn", "EQ 7 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 78, "eq7_thresh", "EQ 7 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 79, "eq7_range", "EQ 7 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 80, "eq8_on", "EQ 8 On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 81, "eq8_type", "EQ 8 Type", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 4.0f, Text::none, &orvo::eqTypeNames, 1 },
    { 82, "eq8_chan", "EQ 8 Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::eqChannelNames, 1 },
    { 83, "eq8_freq", "EQ 8 Freq", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 20000.0f, Text::hz, nullptr, 1 },
    { 84, "eq8_gain", "EQ 8 Gain", Kind::floating, -18.0f, 18.0f, 0.01f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 85, "eq8_q", "EQ 8 Q", Kind::floating, 0.1f, 18.0f, 0.0f, 0.2318093f, 1.0f, 0.71f, Text::plain, nullptr, 1 },
    { 86, "eq8_dyn", "EQ 8 Dynamic", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 87, "eq8_thresh", "EQ 8 Dyn Threshold", Kind::floating, -70.0f, 0.0f, 0.1f, 1.0f, 0.0f, -30.0f, Text::db, nullptr, 2 },
    { 88, "eq8_range", "EQ 8 Dyn Range", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, -4.0f, Text::db, nullptr, 2 },
    { 89, "dyn_xover1", "Dyn Crossover 1", Kind::floating, 40.0f, 2000.0f, 0.0f, 0.33192158f, std::sqrt (40.0f * 2000.0f), 150.0f, Text::hz, nullptr, 1 },
    { 90, "dyn_xover2", "Dyn Crossover 2", Kind::floating, 500.0f, 16000.0f, 0.0f, 0.36565202f, std::sqrt (500.0f * 16000.0f), 4000.0f, Text::hz, nullptr, 1 },
    { 91, "dyn_knee", "Dyn Knee", Kind::floating, 0.0f, 24.0f, 0.1f, 1.0f, 0.0f, 6.0f, Text::db, nullptr, 1 },
    { 92, "dyn_mix", "Dyn Mix", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, Text::percent, nullptr, 1 },
    { 93, "dyn1_thresh", "Dyn 1 Threshold", Kind::floating, -60.0f, 0.0f, 0.1f, 1.0f, 0.0f, -18.0f, Text::db, nullptr, 1 },
    { 94, "dyn1_ratio", "Dyn 1 Ratio", Kind::floating, 1.0f, 20.0f, 0.1f, 0.30788866f, 3.0f, 2.0f, Text::ratio, nullptr, 1 },
    { 95, "dyn1_attack", "Dyn 1 Attack", Kind::floating, 0.1f, 200.0f, 0.1f, 0.26695895f, 15.0f, 20.0f, Text::ms, nullptr, 1 },
    { 96, "dyn1_release", "Dyn 1 Release", Kind::floating, 10.0f, 2000.0f, 1.0f, 0.2950987f, 200.0f, 150.0f, Text::ms, nullptr, 1 },
    { 97, "dyn1_gain", "Dyn 1 Makeup", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 98, "dyn2_thresh", "Dyn 2 Threshold", Kind::floating, -60.0f, 0.0f, 0.1f, 1.0f, 0.0f, -18.0f, Text::db, nullptr, 1 },
    { 99, "dyn2_ratio", "Dyn 2 Ratio", Kind::floating, 1.0f, 20.0f, 0.1f, 0.30788866f, 3.0f, 2.0f, Text::ratio, nullptr, 1 },
    { 100, "dyn2_attack", "Dyn 2 Attack", Kind::floating, 0.1f, 200.0f, 0.1f, 0.26695895f, 15.0f, 20.0f, Text::ms, nullptr, 1 },
    { 101, "dyn2_release", "Dyn 2 Release", Kind::floating, 10.0f, 2000.0f, 1.0f, 0.2950987f, 200.0f, 150.0f, Text::ms, nullptr, 1 },
    { 102, "dyn2_gain", "Dyn 2 Makeup", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 103, "dyn3_thresh", "Dyn 3 Threshold", Kind::floating, -60.0f, 0.0f, 0.1f, 1.0f, 0.0f, -18.0f, Text::db, nullptr, 1 },
    { 104, "dyn3_ratio", "Dyn 3 Ratio", Kind::floating, 1.0f, 20.0f, 0.1f, 0.30788866f, 3.0f, 2.0f, Text::ratio, nullptr, 1 },
    { 105, "dyn3_attack", "Dyn 3 Attack", Kind::floating, 0.1f, 200.0f, 0.1f, 0.26695895f, 15.0f, 20.0f, Text::ms, nullptr, 1 },
    { 106, "dyn3_release", "Dyn 3 Release", Kind::floating, 10.0f, 2000.0f, 1.0f, 0.2950987f, 200.0f, 150.0f, Text::ms, nullptr, 1 },
    { 107, "dyn3_gain", "Dyn 3 Makeup", Kind::floating, -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 108, "exc_xover1", "Exc Crossover 1", Kind::floating, 40.0f, 2000.0f, 0.0f, 0.33192158f, std::sqrt (40.0f * 2000.0f), 200.0f, Text::hz, nullptr, 1 },
    { 109, "exc_xover2", "Exc Crossover 2", Kind::floating, 500.0f, 16000.0f, 0.0f, 0.36565202f, std::sqrt (500.0f * 16000.0f), 5000.0f, Text::hz, nullptr, 1 },
    { 110, "exc_mix", "Exc Mix", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, Text::percent, nullptr, 1 },
    { 111, "exc1_amount", "Exc 1 Amount", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 112, "exc1_mode", "Exc 1 Mode", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, &orvo::exciterModeNames, 1 },
    { 113, "exc2_amount", "Exc 2 Amount", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 114, "exc2_mode", "Exc 2 Mode", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f, Text::none, &orvo::exciterModeNames, 1 },
    { 115, "exc3_amount", "Exc 3 Amount", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 20.0f, Text::percent, nullptr, 1 },
    { 116, "exc3_mode", "Exc 3 Mode", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::exciterModeNames, 1 },
    { 117, "img_xover1", "Img Crossover 1", Kind::floating, 40.0f, 2000.0f, 0.0f, 0.33192158f, std::sqrt (40.0f * 2000.0f), 200.0f, Text::hz, nullptr, 1 },
    { 118, "img_xover2", "Img Crossover 2", Kind::floating, 500.0f, 16000.0f, 0.0f, 0.36565202f, std::sqrt (500.0f * 16000.0f), 5000.0f, Text::hz, nullptr, 1 },
    { 119, "img1_width", "Img 1 Width", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 120, "img2_width", "Img 2 Width", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 121, "img3_width", "Img 3 Width", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::percent, nullptr, 1 },
    { 122, "img_mono_on", "Mono Bass On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 123, "img_mono_freq", "Mono Bass Freq", Kind::floating, 40.0f, 400.0f, 0.0f, 0.4860567f, std::sqrt (40.0f * 400.0f), 120.0f, Text::hz, nullptr, 1 },
    { 124, "max_threshold", "Max Threshold", Kind::floating, -24.0f, 0.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 1 },
    { 125, "max_ceiling", "Max Ceiling", Kind::floating, -6.0f, 0.0f, 0.01f, 1.0f, 0.0f, -1.0f, Text::db, nullptr, 1 },
    { 126, "max_release", "Max Release", Kind::floating, 1.0f, 1000.0f, 0.1f, 0.29985148f, 100.0f, 100.0f, Text::ms, nullptr, 1 },
    { 127, "max_mode", "Max Mode", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::maximizerModeNames, 1 },
    { 128, "max_truepeak", "True Peak", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, nullptr, 1 },
    { 129, "dither_on", "Dither On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 1 },
    { 130, "dither_bits", "Dither Bits", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::ditherBitNames, 1 },
    { 131, "dither_shape", "Dither Shape", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::ditherShapeNames, 2 },
    { 132, "le_chan", "Low End Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 133, "dyn_chan", "Dyn Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 134, "exc_chan", "Exc Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 135, "clip_chan", "Clip Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 136, "max_link", "Max Stereo Link", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, Text::percent, nullptr, 2 },
    { 137, "max_quality", "Max True Peak Quality", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::truePeakQualityNames, 2 },
    { 138, "match_on", "Match EQ On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 139, "match_amount", "Match Amount", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 70.0f, Text::percent, nullptr, 2 },
    { 140, "match_smooth", "Match Smoothing", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 50.0f, Text::percent, nullptr, 2 },
    { 141, "match_chan", "Match Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 142, "res_on", "Resonance On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 143, "res_amount", "Resonance Amount", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 50.0f, Text::percent, nullptr, 2 },
    { 144, "res_sens", "Resonance Sensitivity", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 50.0f, Text::percent, nullptr, 2 },
    { 145, "res_focus", "Resonance Focus", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 50.0f, Text::percent, nullptr, 2 },
    { 146, "res_speed", "Resonance Speed", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 50.0f, Text::percent, nullptr, 2 },
    { 147, "res_lo", "Resonance From", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 200.0f, Text::hz, nullptr, 2 },
    { 148, "res_hi", "Resonance To", Kind::floating, 20.0f, 20000.0f, 0.0f, 0.19889383f, std::sqrt (20.0f * 20000.0f), 12000.0f, Text::hz, nullptr, 2 },
    { 149, "res_chan", "Resonance Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 150, "tr_on", "Transients On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 151, "tr_xover1", "Transients Crossover 1", Kind::floating, 40.0f, 2000.0f, 0.0f, 0.33192158f, std::sqrt (40.0f * 2000.0f), 150.0f, Text::hz, nullptr, 2 },
    { 152, "tr_xover2", "Transients Crossover 2", Kind::floating, 500.0f, 16000.0f, 0.0f, 0.36565202f, std::sqrt (500.0f * 16000.0f), 4000.0f, Text::hz, nullptr, 2 },
    { 153, "tr_chan", "Transients Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 154, "tr1_attack", "Transients 1 Attack", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 155, "tr1_sustain", "Transients 1 Sustain", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 156, "tr2_attack", "Transients 2 Attack", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 157, "tr2_sustain", "Transients 2 Sustain", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 158, "tr3_attack", "Transients 3 Attack", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 159, "tr3_sustain", "Transients 3 Sustain", Kind::floating, -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::signedPercent, nullptr, 2 },
    { 160, "tape_on", "Tape On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 161, "tape_drive", "Tape Drive", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 30.0f, Text::percent, nullptr, 2 },
    { 162, "tape_speed", "Tape Speed", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, Text::none, &orvo::tapeSpeedNames, 2 },
    { 163, "tape_bump", "Tape Low Bump", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 40.0f, Text::percent, nullptr, 2 },
    { 164, "tape_high", "Tape High Softening", Kind::floating, 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, 40.0f, Text::percent, nullptr, 2 },
    { 165, "tape_mix", "Tape Mix", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, Text::percent, nullptr, 2 },
    { 166, "tape_chan", "Tape Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
    { 167, "vc_on", "Vintage Comp On", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, nullptr, 2 },
    { 168, "vc_mode", "Vintage Comp Model", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::vintageModeNames, 2 },
    { 169, "vc_thresh", "Vintage Comp Threshold", Kind::floating, -50.0f, 0.0f, 0.1f, 1.0f, 0.0f, -18.0f, Text::db, nullptr, 2 },
    { 170, "vc_ratio", "Vintage Comp Ratio", Kind::floating, 1.2f, 10.0f, 0.1f, 0.43677533f, 3.0f, 2.0f, Text::ratio, nullptr, 2 },
    { 171, "vc_attack", "Vintage Comp Attack", Kind::floating, 0.3f, 100.0f, 0.1f, 0.297483f, 10.0f, 10.0f, Text::ms, nullptr, 2 },
    { 172, "vc_release", "Vintage Comp Release", Kind::floating, 50.0f, 2000.0f, 1.0f, 0.3374418f, 300.0f, 300.0f, Text::ms, nullptr, 2 },
    { 173, "vc_makeup", "Vintage Comp Makeup", Kind::floating, -6.0f, 12.0f, 0.1f, 1.0f, 0.0f, 0.0f, Text::db, nullptr, 2 },
    { 174, "vc_mix", "Vintage Comp Mix", Kind::floating, 0.0f, 100.0f, 1.0f, 1.0f, 0.0f, 100.0f, Text::percent, nullptr, 2 },
    { 175, "vc_hpf", "Vintage Comp Sidechain HP", Kind::floating, 20.0f, 300.0f, 0.0f, 0.43767405f, std::sqrt (20.0f * 300.0f), 90.0f, Text::hz, nullptr, 2 },
    { 176, "vc_chan", "Vintage Comp Channel", Kind::choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, Text::none, &orvo::channelModeNames, 2 },
};

// Turns a plain value into the text the parameter must show, by calling the program's formatter
// directly with a length of 0. The comparison therefore proves which formatter is wired to a
// parameter, not how that formatter writes its numbers.
juce::String expectedText (Text text, float value)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a Text value is added.
    switch (text)
    {
        case Text::db: return orvo::formatDb (value, 0);
        case Text::hz: return orvo::formatHz (value, 0);
        case Text::ms: return orvo::formatMs (value, 0);
        case Text::percent: return orvo::formatPercent (value, 0);
        case Text::signedPercent: return orvo::formatSignedPercent (value, 0);
        case Text::ratio: return orvo::formatRatio (value, 0);
        case Text::plain: return orvo::formatPlain (value, 0);
        case Text::none: break;
    }
    // Reached for Text::none. A float row left at none would thus be compared with an empty
    // string.
    return {};
}

// Checks one float row: the range first, then the default, then the text at three positions.
// getText and getDefaultValue work on normalised values from 0 to 1, while get and convertFrom0to1
// give plain values in the row's own units, so the two must not be mixed.
void expectFloat (const Row& row, juce::AudioProcessorParameter* parameter)
{
    auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameter);
    // ASSERT returns from this helper only, so p is not used as null and the loop in the test goes
    // on to the next row.
    ASSERT_NE (p, nullptr) << "not a float";

    const auto& range = p->getNormalisableRange();
    // Start, end and step are compared exactly. The skew below follows from the centre through
    // logarithms and is written in rounded decimals, so it may differ by a few units in the last
    // place.
    EXPECT_EQ (range.start, row.start);
    EXPECT_EQ (range.end, row.end);
    EXPECT_EQ (range.interval, row.step);
    EXPECT_FLOAT_EQ (range.skew, row.skew);
    // A symmetric skew bends the range outwards from its middle, and normalised 0.5 would then
    // give the plain midpoint. The centre check below relies on the form that bends from the
    // start.
    EXPECT_FALSE (range.symmetricSkew);

    // A centre of 0 marks a linear row, whose middle is not checked. This works because each
    // skewed row in the table has a centre above 0.
    if (row.centre != 0.0f)
    {
        // The range's own conversion does not snap to the step, so the centre is seen unrounded.
        // The tolerance grows with the value: for a centre of 632.5 it is about 0.063, for the q
        // rows with centre 1 it is 0.0001.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, row.centre * 1.0e-4f) << "centre";
    }

    // The value held after construction has to equal the table's default exactly.
    EXPECT_EQ (p->get(), row.defaultValue);
    // The default also exists in normalised form, and going there and back costs some float
    // precision. The allowance is 0.0001 for defaults up to 10 and a hundred-thousandth of the
    // value above that: 0.2 for the 20000 Hz default of eq8_freq.
    EXPECT_NEAR (p->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue,
                 std::max (1.0e-4f, std::abs (row.defaultValue) * 1.0e-5f));

    // The right text function is wired, and a host's short buffer does not cut it.
    for (const auto normalised : { 0.0f, 0.37f, 1.0f })
    {
        // This conversion also snaps to the step. Position 0.37 on input_gain is -24 + 48 * 0.37 =
        // -6.24, which becomes -6.2 before it is formatted; positions 0 and 1 give the two ends of
        // the range.
        const auto expected = expectedText (row.text, p->convertFrom0to1 (normalised));
        // getText is given the position, not the plain value, so it has to make the same
        // conversion and snapping by itself before it formats.
        EXPECT_EQ (parameter->getText (normalised, 0), expected);
        EXPECT_EQ (parameter->getText (normalised, 4), expected);
    }
}

// For a switch the plain and the normalised default are the same number, 0 or 1, so the row's
// value can be compared with both get and getDefaultValue.
void expectSwitch (const Row& row, juce::AudioProcessorParameter* parameter)
{
    auto* p = dynamic_cast<juce::AudioParameterBool*> (parameter);
    ASSERT_NE (p, nullptr) << "not a switch";
    EXPECT_EQ (p->get(), row.defaultValue != 0.0f);
    EXPECT_EQ (parameter->getDefaultValue(), row.defaultValue);
    // The argument decides the text, not the present value: getText is asked about 1 and 0 without
    // changing the switch.
    EXPECT_EQ (parameter->getText (1.0f, 0), "On");
    EXPECT_EQ (parameter->getText (0.0f, 0), "Off");
}

// Checks a choice row, where the default in the table is a position in the list of names, kept as
// a float so that one Row type can serve all three kinds.
void expectChoice (const Row& row, juce::AudioProcessorParameter* parameter)
{
    auto* p = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    ASSERT_NE (p, nullptr) << "not a choice";
    // Compares all names in order, so a renamed, moved or missing entry shows here, before the
    // index checks that depend on the order.
    EXPECT_EQ (p->choices, *row.choices);
    EXPECT_EQ (p->getIndex(), static_cast<int> (row.defaultValue));
    // The normalised default is the index divided by the last index. In a list of five names,
    // index 3 becomes 3 / 4 = 0.75, and 0.75 * 4 gives 3 again; roundToInt makes an int of the
    // float that comes back.
    EXPECT_EQ (juce::roundToInt (p->convertFrom0to1 (parameter->getDefaultValue())), static_cast<int> (row.defaultValue));
    EXPECT_EQ (p->getCurrentChoiceName(), (*row.choices)[static_cast<int> (row.defaultValue)]);
}
} // namespace

TEST (ParameterLayout, EveryParameterMatchesTheTable)
{
    orvo::test::LayoutHost host;
    const auto& parameters = host.getParameters();
    // Both counts must hold before the loop starts, since the rows index into the list. Equal
    // counts, together with the distinct indices 0 to 176, mean that no parameter goes unchecked.
    // A new parameter needs its row, these two totals and the totals in the next test changed
    // together.
    ASSERT_EQ (parameters.size(), 177);
    ASSERT_EQ (std::size (expectedLayout), 177u);

    for (const auto& row : expectedLayout)
    {
        // Adds the index and identifier to each failure, those raised inside the helpers included;
        // otherwise a message from expectFloat would not say which of the 112 floats it is about.
        SCOPED_TRACE (juce::String (row.index) + " " + row.identifier);
        // juce::Array returns null for an index outside it, and the cast of null is null too, so a
        // bad index ends at the assertion below before the parameter is used.
        auto* parameter = parameters[row.index];
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        // Unlike an ASSERT in a helper, this one ends the whole test, and the rows after it are
        // not checked.
        ASSERT_NE (withId, nullptr);

        EXPECT_EQ (parameter->getParameterIndex(), row.index);
        EXPECT_EQ (withId->getParameterID(), row.identifier);
        // The argument is the longest name the caller can take. 1024 leaves the names whole; the
        // longest in the table has 25 characters.
        EXPECT_EQ (parameter->getName (1024), row.name);
        EXPECT_EQ (parameter->getVersionHint(), row.versionHint);

        // The label is a parameter's separate unit text. It is empty for all rows, so a host that
        // writes the label after the value adds nothing to the text from getText.
        EXPECT_TRUE (parameter->getLabel().isEmpty());
        // These four properties are the same for all rows, so they are checked here and have no
        // column in the table; a parameter that must differ would need one.
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());

        switch (row.kind)
        {
            case Kind::floating: expectFloat (row, parameter); break;
            case Kind::toggle: expectSwitch (row, parameter); break;
            case Kind::choice: expectChoice (row, parameter); break;
        }
    }
}

// Takes its totals from the live list alone, so a mistake made both in the layout and in a table
// row, such as a wrong kind, still shows.
TEST (ParameterLayout, KindsAndVersionHintsAddUp)
{
    orvo::test::LayoutHost host;
    int floats = 0, switches = 0, choices = 0, hintOne = 0, hintTwo = 0;

    for (auto* parameter : host.getParameters())
    {
        // Each comparison yields a bool, which adds 1 or 0. None of the three classes derives from
        // another, so a parameter is counted as one kind at most.
        floats += dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr;
        switches += dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        choices += dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr;
        hintOne += parameter->getVersionHint() == 1;
        hintTwo += parameter->getVersionHint() == 2;
    }

    // 112 + 31 + 34 = 177, the full list, so no parameter is of a fourth kind.
    EXPECT_EQ (floats, 112);
    EXPECT_EQ (switches, 31);
    EXPECT_EQ (choices, 34);
    // 107 + 70 = 177 as well, so 1 and 2 are the only hints in use. The 70 are rows 131 to 176,
    // which make 46, and the dynamic, threshold and range rows of the eight EQ bands, which make
    // 24.
    EXPECT_EQ (hintOne, 107);
    EXPECT_EQ (hintTwo, 70);

    // A flat list: no groups for the host to show.
    EXPECT_TRUE (host.getParameterTree().getSubgroups (false).isEmpty());
}
