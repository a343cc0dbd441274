#pragma once

#include "Presets.h"

#include <algorithm>
#include <array>

namespace orvo
{

// One row of the style table: a playback situation or a techno sub-genre,
// turned into a preset by presetFromStyle. A field whose module the row leaves
// untouched (vcModel -1, ratio 1 or less, tapeDrive 0, ...) still holds a
// value; it is never used.
struct Style
{
    const char* name;
    const char* category;
    float lufs;
    float ceiling;
    float lowCutHz;
    float lowShelfDb;
    float lowMidsDb;
    float presenceDb;
    float airDb;
    float presenceDynDb; // 0: EQ band 5 stays static
    float resAmount;     // 0: Resonance untouched
    float lePunch;
    float leSustain;
    float leSub;
    float leHarm;
    float trAttack[3];   // low, mid, high; all 0: Transients untouched
    float ratio;         // 1 or less: Dynamics untouched
    int vcModel;         // -1: Vintage Comp untouched
    float vcThresh;
    float vcRatio;
    float tapeDrive;     // 0: Tape untouched
    int tapeSpeed;
    float tapeHigh;
    float exciterHighs;  // 0: Exciter untouched
    float monoHz;
    float midWidth;
    float highWidth;
    float clipAmount;    // 0: Clipper untouched
    float clipSoft;
    int maxMode;
    float maxRelease;
};

// Five "Where it plays" rows, then nine "Genre" rows.
extern const std::array<Style, 14> styles;

Preset presetFromStyle (const Style& style);

// Rules shared by the style and the profile presets.
inline float presetClamp (float x, float lo, float hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

// The harder the clipper works, the closer its ceiling comes to the output
// ceiling: 4 - clipAmount dB above it, kept 1 to 3.5 dB above it, at most +3 dB.
inline float clipCeilingFor (float clipAmount, float ceilingDb)
{
    return std::min (presetClamp (4.0f - clipAmount, 1.0f, 3.5f) + ceilingDb, 3.0f);
}

// Limiter threshold that pushes a track toward the target loudness.
inline float maxThresholdFor (float targetLufs)
{
    return -presetClamp (targetLufs + 16.0f, 0.0f, 20.0f);
}

// The exciter's highs, the imager and the clipper, and the limiter's start,
// written alike for a profile and for a style (both carry these settings).
template <typename Settings, typename Add>
void addHighsWidthClipAndLimiter (const Settings& s, Add&& add)
{
    if (s.exciterHighs > 0.0f)
    {
        add ("exc_on", 1.0f);
        add ("exc1_amount", 0.0f);
        add ("exc3_amount", s.exciterHighs);
        add ("exc3_mode", 0.0f); // Warm
    }

    add ("img_on", 1.0f);
    add ("img_mono_on", 1.0f);
    add ("img_mono_freq", s.monoHz);
    add ("img2_width", s.midWidth);
    add ("img3_width", s.highWidth);

    if (s.clipAmount > 0.0f)
    {
        add ("clip_on", 1.0f);
        add ("clip_drive", 0.0f);
        add ("clip_soft", s.clipSoft);
        add ("clip_ceiling", clipCeilingFor (s.clipAmount, s.ceiling));
    }

    add ("max_on", 1.0f);
    add ("max_threshold", maxThresholdFor (s.lufs));
    add ("max_ceiling", s.ceiling);
    add ("max_truepeak", 1.0f);
}

} // namespace orvo
