/*
 * Holds the style table and turns a row of it into a preset, a flat list of parameter ids and
 * values. The EQ gains, the le_ group, the imager and the limiter are written for every row, while
 * the other modules appear only when the row's deciding field asks for them. A skipped module gets
 * no entries at all, not even an off switch. Makeup gains, the limiter threshold and the clipper
 * ceiling are computed from the row, and the rest is copied from it or fixed here.
 */
#include "StylePresets.h"

namespace orvo
{

// Column groups per row:
//   name, category
//   lufs, ceiling, lowCutHz, lowShelfDb, lowMidsDb, presenceDb, airDb, presenceDynDb
//   resAmount, lePunch, leSustain, leSub, leHarm, trAttack (low, mid, high), ratio
//   vcModel, vcThresh, vcRatio, tapeDrive, tapeSpeed, tapeHigh, exciterHighs
//   monoHz, midWidth, highWidth, clipAmount, clipSoft, maxMode, maxRelease
const std::array<Style, 14> styles { {
    { "Studio (clean reference)", "Where it plays",
      -12.0f, -1.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
      20.0f, 5.0f, 0.0f, 0.0f, 0.0f, { 0.0f, 0.0f, 0.0f }, 1.2f,
      -1, 0.0f, 2.0f, 0.0f, 1, 0.0f, 0.0f,
      100.0f, 0.0f, 0.0f, 0.0f, 50.0f, 3, 150.0f },
    { "Club (big system)", "Where it plays",
      -8.0f, -1.0f, 28.0f, 0.5f, -1.0f, 0.0f, -0.5f, -2.0f,
      35.0f, 20.0f, -15.0f, 0.0f, 10.0f, { 10.0f, 0.0f, 0.0f }, 1.5f,
      0, -20.0f, 2.0f, 0.0f, 1, 0.0f, 5.0f,
      130.0f, 5.0f, 10.0f, 2.0f, 30.0f, 1, 60.0f },
    { "Festival (outdoor, loudest)", "Where it plays",
      -7.0f, -1.0f, 32.0f, 0.0f, -1.5f, 0.5f, -1.0f, -3.0f,
      45.0f, 30.0f, -25.0f, 0.0f, 15.0f, { 20.0f, 10.0f, 0.0f }, 1.7f,
      0, -20.0f, 2.5f, 20.0f, 2, 30.0f, 0.0f,
      150.0f, 0.0f, 5.0f, 3.0f, 20.0f, 2, 50.0f },
    { "Radio (broadcast, small speakers)", "Where it plays",
      -12.0f, -1.5f, 35.0f, -1.0f, -1.0f, 1.0f, 0.5f, -2.0f,
      30.0f, 10.0f, -10.0f, -1.0f, 35.0f, { 0.0f, 0.0f, 0.0f }, 1.6f,
      0, -22.0f, 2.5f, 0.0f, 1, 0.0f, 8.0f,
      150.0f, -10.0f, 0.0f, 0.0f, 50.0f, 4, 120.0f },
    { "Stereo (home hi-fi, headphones)", "Where it plays",
      -11.0f, -1.0f, 22.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f,
      20.0f, 5.0f, 5.0f, 0.5f, 5.0f, { 0.0f, 0.0f, 0.0f }, 1.3f,
      1, -18.0f, 1.8f, 20.0f, 2, 20.0f, 10.0f,
      90.0f, 15.0f, 30.0f, 0.0f, 50.0f, 3, 150.0f },
    { "Hypnotic Techno", "Genre",
      -9.0f, -1.0f, 24.0f, 0.5f, -0.5f, 0.0f, -0.5f, 0.0f,
      25.0f, 15.0f, 0.0f, 0.0f, 5.0f, { 0.0f, 0.0f, 0.0f }, 1.4f,
      1, -18.0f, 2.0f, 25.0f, 1, 40.0f, 0.0f,
      120.0f, 5.0f, 12.0f, 1.5f, 40.0f, 4, 140.0f },
    { "Dark Techno", "Genre",
      -8.5f, -1.0f, 24.0f, 1.0f, -0.5f, -0.5f, -1.5f, 0.0f,
      30.0f, 15.0f, 5.0f, 0.5f, 15.0f, { 0.0f, 0.0f, 0.0f }, 1.5f,
      0, -20.0f, 2.0f, 40.0f, 0, 60.0f, 0.0f,
      120.0f, 0.0f, 5.0f, 1.5f, 35.0f, 0, 90.0f },
    { "Minimal Techno", "Genre",
      -10.0f, -1.0f, 24.0f, 0.0f, -1.0f, 0.0f, 0.5f, 0.0f,
      20.0f, 25.0f, -20.0f, 0.0f, 5.0f, { 10.0f, 10.0f, 20.0f }, 1.3f,
      -1, 0.0f, 2.0f, 0.0f, 1, 0.0f, 8.0f,
      120.0f, 5.0f, 10.0f, 1.0f, 50.0f, 3, 120.0f },
    { "Raw Techno", "Genre",
      -8.0f, -1.0f, 26.0f, 0.5f, 0.0f, 1.0f, 0.0f, -2.0f,
      30.0f, 20.0f, -5.0f, 0.0f, 20.0f, { 10.0f, 10.0f, 0.0f }, 1.6f,
      0, -20.0f, 3.0f, 60.0f, 1, 30.0f, 0.0f,
      120.0f, 0.0f, 8.0f, 2.5f, 15.0f, 5, 60.0f },
    { "Peak Time Techno", "Genre",
      -8.0f, -1.0f, 26.0f, 0.5f, -1.0f, 0.0f, 0.5f, -2.0f,
      30.0f, 20.0f, -10.0f, 0.0f, 10.0f, { 10.0f, 0.0f, 0.0f }, 1.5f,
      0, -20.0f, 2.0f, 15.0f, 2, 20.0f, 10.0f,
      120.0f, 5.0f, 10.0f, 2.0f, 30.0f, 1, 60.0f },
    { "Hard Techno", "Genre",
      -7.0f, -1.0f, 30.0f, 0.0f, -1.0f, 0.5f, 0.0f, -3.0f,
      40.0f, 30.0f, -15.0f, 0.0f, 20.0f, { 15.0f, 10.0f, 0.0f }, 2.0f,
      0, -22.0f, 3.0f, 30.0f, 1, 30.0f, 10.0f,
      130.0f, 0.0f, 10.0f, 3.0f, 15.0f, 2, 50.0f },
    { "Dark Driving Techno", "Genre",
      -8.0f, -1.0f, 26.0f, 1.0f, -1.0f, 0.0f, -1.0f, -2.0f,
      30.0f, 25.0f, -5.0f, 0.5f, 15.0f, { 15.0f, 5.0f, 0.0f }, 1.6f,
      0, -20.0f, 2.5f, 45.0f, 0, 50.0f, 0.0f,
      125.0f, 0.0f, 8.0f, 2.0f, 25.0f, 1, 70.0f },
    { "Groove Techno", "Genre",
      -9.5f, -1.0f, 24.0f, 0.5f, -0.5f, 0.5f, 0.5f, 0.0f,
      20.0f, 10.0f, 0.0f, 0.0f, 10.0f, { 5.0f, 15.0f, 10.0f }, 1.3f,
      2, -18.0f, 1.8f, 20.0f, 1, 30.0f, 5.0f,
      115.0f, 8.0f, 15.0f, 1.0f, 45.0f, 3, 110.0f },
    { "Deep Techno", "Genre",
      -10.5f, -1.0f, 22.0f, 1.0f, 0.0f, -0.5f, -0.5f, 0.0f,
      20.0f, 5.0f, 10.0f, 1.0f, 5.0f, { 0.0f, 0.0f, 0.0f }, 1.3f,
      1, -18.0f, 1.8f, 30.0f, 1, 45.0f, 0.0f,
      100.0f, 10.0f, 20.0f, 0.0f, 60.0f, 4, 160.0f },
} };

Preset presetFromStyle (const Style& s)
{
    Preset preset;
    preset.name = s.name;
    preset.category = s.category;

    auto& v = preset.values;
    // Exactly the number of entries when every optional block runs, so the list never reallocates
    // while it is filled. Raise it when adding a parameter here or in the shared helper.
    v.reserve (74);
    auto add = [&v] (const char* id, float value) { v.emplace_back (id, value); };

    add ("eq_on", 1.0f);
    // Band 1 alone gets its own switch and frequency; bands 2, 3, 5 and 7 receive just a gain.
    add ("eq1_on", 1.0f);
    add ("eq1_freq", s.lowCutHz);
    add ("eq2_gain", s.lowShelfDb);
    add ("eq3_gain", s.lowMidsDb);
    add ("eq5_gain", s.presenceDb);
    add ("eq7_gain", s.airDb);

    // Tested against zero rather than for a positive value because the table's ranges are
    // negative: -2 or -3 dB switches the dynamic band on.
    if (s.presenceDynDb != 0.0f)
    {
        add ("eq5_dyn", 1.0f);
        add ("eq5_thresh", -34.0f);
        add ("eq5_range", s.presenceDynDb);
    }

    if (s.resAmount > 0.0f)
    {
        add ("res_on", 1.0f);
        add ("res_amount", s.resAmount);
        add ("res_lo", 1500.0f);
        add ("res_hi", 12000.0f);
    }

    // Written without a condition, so zeros in the row are stored as explicit settings.
    add ("le_on", 1.0f);
    add ("le_freq", 120.0f);
    add ("le_punch", s.lePunch);
    add ("le_sustain", s.leSustain);
    add ("le_sub", s.leSub);
    add ("le_harm", s.leHarm);

    // One non-zero band is enough to switch the module on, and then all three are written: { 10,
    // 0, 0 } also stores 0 for the mid and high bands.
    if (s.trAttack[0] != 0.0f || s.trAttack[1] != 0.0f || s.trAttack[2] != 0.0f)
    {
        add ("tr_on", 1.0f);
        add ("tr1_attack", s.trAttack[0]);
        add ("tr2_attack", s.trAttack[1]);
        add ("tr3_attack", s.trAttack[2]);
    }

    if (s.ratio > 1.0f)
    {
        // Makeup grows by 2 dB per unit of ratio above 1 and is the same for all three bands: a
        // ratio of 1.5 gives 1 dB, 2.0 gives 2 dB.
        const float makeup = 2.0f * (s.ratio - 1.0f);
        add ("dyn_on", 1.0f);
        add ("dyn_knee", 10.0f);
        add ("dyn_xover1", 150.0f);
        add ("dyn1_thresh", -18.0f);
        add ("dyn1_ratio", s.ratio);
        add ("dyn1_attack", 40.0f);
        add ("dyn1_release", 200.0f);
        add ("dyn1_gain", makeup);
        add ("dyn2_thresh", -20.0f);
        add ("dyn2_ratio", s.ratio);
        add ("dyn2_attack", 20.0f);
        add ("dyn2_release", 120.0f);
        add ("dyn2_gain", makeup);
        add ("dyn3_thresh", -26.0f);
        add ("dyn3_ratio", s.ratio);
        add ("dyn3_attack", 20.0f);
        add ("dyn3_release", 120.0f);
        add ("dyn3_gain", makeup);
    }

    // Model 0 is a real choice (Glue), so the test has to include zero; only a negative value
    // skips the block.
    if (s.vcModel >= 0)
    {
        // Opto and Vari-Mu (every model but Glue) get 1.5 dB more makeup.
        const float bonus = s.vcModel != 0 ? 1.5f : 0.0f;
        // Half of the gain reduction a level of -14 dB would get, plus the bonus. With threshold
        // -20 and ratio 2 on model 0 that is 0.5 * 6 * 0.5 = 1.5 dB; threshold -18 and ratio 2 on
        // model 1 give 1 + 1.5 = 2.5 dB. A threshold above -14 turns the first term negative, and
        // the clamp keeps the makeup from dropping below 0. The ratio is a divisor, so a row that
        // uses this block must not leave it at 0.
        const float makeup = presetClamp ((1.0f - 1.0f / s.vcRatio) * (-14.0f - s.vcThresh) * 0.5f + bonus, 0.0f, 6.0f);
        add ("vc_on", 1.0f);
        add ("vc_mode", (float) s.vcModel);
        add ("vc_thresh", s.vcThresh);
        add ("vc_ratio", s.vcRatio);
        add ("vc_attack", s.vcModel == 0 ? 30.0f : 15.0f);
        // The long release belongs to model 1 alone, whereas the attack above separates model 0
        // from the other two.
        add ("vc_release", s.vcModel == 1 ? 500.0f : 250.0f);
        add ("vc_hpf", 110.0f);
        add ("vc_makeup", makeup);
    }

    if (s.tapeDrive > 0.0f)
    {
        add ("tape_on", 1.0f);
        add ("tape_drive", s.tapeDrive);
        add ("tape_speed", (float) s.tapeSpeed);
        add ("tape_bump", 40.0f);
        add ("tape_high", s.tapeHigh);
    }

    // The helper appends to the same list through add. For a row with loudness -8, ceiling -1 and
    // clip amount 2 it writes a limiter threshold of -8 and a clipper ceiling of 2 - 1 = +1 dB.
    addHighsWidthClipAndLimiter (s, add);
    // The shared helper leaves out the limiter's mode and release, so they are added here from the
    // row.
    add ("max_mode", (float) s.maxMode);
    add ("max_release", s.maxRelease);

    return preset;
}

} // namespace orvo
