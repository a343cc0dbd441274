/*
 * Builds the factory presets as lists of parameter pairs and hands out one shared list. Its order
 * is Default, the techno profiles, four fixes, then the styles. Since the position is the program
 * number, inserting or moving an entry changes what a stored number recalls.
 */
#include "Presets.h"

#include "StylePresets.h"
#include "Targets.h"

namespace orvo
{

// Follows the assistant's rules where no track has been measured, so the compressor thresholds are
// fixed instead of derived from loudness. Band numbers in these identifiers start at one: "eq1" is
// the assistant's band 0.
Preset presetFromProfile (const TechnoProfile& p)
{
    Preset preset;
    preset.name = p.name;
    preset.category = "Techno targets";

    auto& v = preset.values;
    v.reserve (42);
    auto add = [&v] (const char* id, float value) { v.emplace_back (id, value); };

    // Low cut on (band 1) and a small air shelf (band 7); a vinyl cut gets a
    // higher low cut and a calmer top.
    add ("eq_on", 1.0f);
    add ("eq1_on", 1.0f);
    add ("eq1_freq", p.vinyl ? 30.0f : 22.0f);
    add ("eq7_gain", p.vinyl ? -0.5f : 0.5f);

    add ("le_on", 1.0f);
    add ("le_freq", 120.0f);
    add ("le_punch", p.lePunch);
    add ("le_sustain", p.leSustain);
    add ("le_harm", p.leHarm);

    add ("dyn_on", 1.0f);
    add ("dyn_knee", 10.0f);
    add ("dyn_xover1", 150.0f);
    add ("dyn1_thresh", -18.0f);
    add ("dyn1_ratio", p.ratio);
    add ("dyn1_attack", 40.0f);
    add ("dyn1_release", 200.0f);
    add ("dyn2_thresh", -20.0f);
    add ("dyn2_ratio", p.ratio);
    add ("dyn2_attack", 20.0f);
    add ("dyn2_release", 120.0f);
    add ("dyn3_thresh", -26.0f);
    add ("dyn3_ratio", p.ratio);
    add ("dyn3_attack", 20.0f);
    add ("dyn3_release", 120.0f);

    // Appends through the same lambda, so its pairs land between the compressor's and the limiter
    // release.
    addHighsWidthClipAndLimiter (p, add);
    // A target of -8 LUFS gets the short release; -9.5 itself still gets the long one.
    add ("max_release", p.lufs > -9.5f ? 60.0f : 100.0f);

    return preset;
}

namespace
{
using Pairs = std::vector<std::pair<juce::String, float>>;

Preset makePreset (const char* name, const char* category, Pairs pairs)
{
    Preset preset;
    preset.name = name;
    preset.values = std::move (pairs);
    preset.category = category;
    return preset;
}

// Runs while static objects are being initialised, so the profiles and styles it reads must be
// usable by then.
std::vector<Preset> buildFactoryPresets()
{
    std::vector<Preset> list;
    list.reserve (29);

    // Comes first so that program 0 is the one with no settings of its own.
    list.push_back (makePreset ("Default", "", {}));

    for (const auto& profile : getTechnoProfiles())
        list.push_back (presetFromProfile (profile));

    list.push_back (makePreset ("Kick Punch Only", "Fixes", {
        { "eq_on", 0.0f }, { "le_on", 1.0f }, { "le_punch", 40.0f }, { "le_sustain", -20.0f },
        { "max_on", 1.0f }, { "max_threshold", 0.0f } }));

    list.push_back (makePreset ("Club Low-End Fix (mono + tight)", "Fixes", {
        { "eq_on", 1.0f }, { "eq1_on", 1.0f }, { "eq1_freq", 25.0f }, { "eq3_gain", -1.5f }, { "eq3_freq", 220.0f },
        { "le_on", 1.0f }, { "le_punch", 15.0f }, { "le_sustain", -25.0f },
        { "img_on", 1.0f }, { "img_mono_on", 1.0f }, { "img_mono_freq", 130.0f },
        { "max_on", 1.0f }, { "max_threshold", -2.0f } }));

    list.push_back (makePreset ("Clip + Limit (loud, transparent)", "Fixes", {
        { "eq_on", 0.0f }, { "clip_on", 1.0f }, { "clip_drive", 0.0f }, { "clip_ceiling", 0.5f }, { "clip_soft", 25.0f },
        { "max_on", 1.0f }, { "max_threshold", -5.0f }, { "max_ceiling", -1.0f }, { "max_release", 60.0f } }));

    list.push_back (makePreset ("Transparent Limiter Only", "Fixes", {
        { "eq_on", 0.0f }, { "max_on", 1.0f }, { "max_threshold", -3.0f }, { "max_ceiling", -1.0f },
        { "max_release", 200.0f }, { "max_mode", 0.0f }, { "max_truepeak", 1.0f } }));

    for (const auto& style : styles)
        list.push_back (presetFromStyle (style));

    // One default and four fixes leave 24 places for profiles and styles together; a debug build
    // stops here when either table changes size.
    jassert (list.size() == 29);
    return list;
}

// Make the list exist once the plug-in's code is loaded, so that no first use
// (a host asking for program names from its audio thread, say) pays for the
// build where it must not allocate.
[[maybe_unused]] const auto& presetsBuiltAtLoad = getFactoryPresets();
} // namespace

// The local static is initialised once even if threads arrive together; later calls only return
// the reference, which stays valid until the plug-in unloads.
const std::vector<Preset>& getFactoryPresets()
{
    static const std::vector<Preset> presets = buildFactoryPresets();
    return presets;
}

} // namespace orvo
