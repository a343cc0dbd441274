/*
 * Holds the table of mastering targets and turns a target index into either one of its rows or a
 * profile built from the captured reference. The index is the row's position, and an index outside
 * the table falls through to the captured reference, both when the profile is fetched and when its
 * display name is made. The profile table is built on the first request and the streaming table at
 * load; both stay constant afterwards, so callers can hold references to them.
 */
#include "Targets.h"

#include "../PluginProcessor.h"

#include <algorithm>
#include <iterator>

namespace orvo
{

namespace
{
// The arguments are matched by position and most are plain floats, so two swapped values still
// compile. Check a new row against this parameter order.
TechnoProfile makeProfile (const char* name, const char* bpm, const char* description,
                           float lufs, float monoHz, std::initializer_list<float> curve,
                           float clipAmount, float clipSoft, float lePunch, float leSustain,
                           float leHarm, float midWidth, float highWidth, float ratio,
                           float exciterHighs, bool vinyl)
{
    TechnoProfile p;
    p.name = name;
    p.bpmText = bpm;
    p.description = description;
    // maxThresholdFor derives the limiter threshold from this: -8 LUFS gives -8 dB, -14 LUFS gives
    // -2 dB.
    p.lufs = lufs;
    // Shared by all rows, so it is not a parameter. clipCeilingFor builds on it: a clipAmount of 2
    // puts the clipper ceiling 2 dB higher, at +1 dB.
    p.ceiling = -1.0f;
    p.monoHz = monoHz;
    // The copy has no bounds check, so the list must hold at most ten values. A shorter list
    // leaves the remaining zones at 0.
    std::copy (curve.begin(), curve.end(), p.curve);
    // With 0 here, addHighsWidthClipAndLimiter writes no clipper settings at all; exciterHighs
    // works the same way for the exciter.
    p.clipAmount = clipAmount;
    p.clipSoft = clipSoft;
    p.lePunch = lePunch;
    p.leSustain = leSustain;
    p.leHarm = leHarm;
    p.midWidth = midWidth;
    p.highWidth = highWidth;
    p.ratio = ratio;
    p.exciterHighs = exciterHighs;
    p.vinyl = vinyl;
    return p;
}

// The preview reads this table on the audio thread, so it is built when the
// library loads rather than on first use there.
const std::vector<OrvoMasterProcessor::StreamingService> streamingServiceRows {
    { "Spotify", -14.0f, true },
    { "Apple Music", -16.0f, true },
    { "YouTube", -14.0f, false },
    { "Tidal", -14.0f, false },
    { "Amazon Music", -14.0f, false },
    { "Deezer", -15.0f, false },
};
} // namespace

const std::vector<TechnoProfile>& getTechnoProfiles()
{
    // Row order matters: inserting or moving a row changes what an existing index means, and the
    // first row also supplies the defaults for the captured reference.
    static const std::vector<TechnoProfile> p {
        makeProfile ("Peak-Time / Berlin", "128-135 BPM",
                     "Dark, driving club techno. Loud but punchy, tight mono low end, kick owns the sub.",
                     -8.0f, 120.0f, { 4, 7, 5, 2, 0.5f, 0, -2, -4.5f, -8, -14 },
                     2.0f, 30.0f, 20.0f, -10.0f, 10.0f, 5.0f, 10.0f, 1.5f, 10.0f, false),
        makeProfile ("Hard / Industrial", "140-160 BPM",
                     "Distorted kicks and industrial energy. The hottest level, more clipping, extra kick bite.",
                     -7.0f, 130.0f, { 3, 7, 5, 3, 1, 0, -1.5f, -3.5f, -7, -13 },
                     3.0f, 15.0f, 30.0f, -15.0f, 20.0f, 0.0f, 10.0f, 2.0f, 15.0f, false),
        makeProfile ("Hypnotic / Raw Groove", "128-135 BPM",
                     "Rolling, repetitive and long-form. Keeps more groove dynamics than peak-time.",
                     -9.0f, 120.0f, { 4, 7, 5, 2, 0.5f, 0, -2, -4.5f, -8.5f, -15 },
                     1.5f, 40.0f, 15.0f, 0.0f, 5.0f, 5.0f, 12.0f, 1.4f, 0.0f, false),
        makeProfile ("Melodic Techno", "120-130 BPM",
                     "Melodies, chords and atmospheres. A little more sub weight and a wider top end.",
                     -9.0f, 110.0f, { 5, 7, 4.5f, 2, 0.5f, 0, -1.5f, -3.5f, -7, -12.5f },
                     1.0f, 50.0f, 10.0f, 10.0f, 5.0f, 8.0f, 20.0f, 1.4f, 10.0f, false),
        makeProfile ("Minimal", "120-130 BPM",
                     "Few elements, detail in small variations. Crisp, dynamic, very tight kick.",
                     -10.0f, 120.0f, { 3, 6, 4, 1.5f, 0.5f, 0, -1.5f, -3.5f, -7, -13 },
                     1.0f, 50.0f, 25.0f, -20.0f, 5.0f, 5.0f, 10.0f, 1.3f, 5.0f, false),
        makeProfile ("Dub Techno", "115-128 BPM",
                     "Deep chords, delay and reverb space. Warm, wide, dynamic, no clipping.",
                     -11.0f, 100.0f, { 4, 6.5f, 5, 2.5f, 1, 0, -2.5f, -5.5f, -10, -17 },
                     0.0f, 60.0f, 0.0f, 15.0f, 0.0f, 10.0f, 20.0f, 1.25f, 0.0f, false),
        makeProfile ("Acid Techno", "130-145 BPM",
                     "TB-303 lines over a pounding kick. Controls resonant mids, keeps the squelch upfront.",
                     -8.0f, 120.0f, { 3, 6.5f, 5, 2, 0.5f, 0, -1.5f, -4, -8, -14 },
                     2.0f, 30.0f, 20.0f, -10.0f, 10.0f, 5.0f, 10.0f, 1.6f, 0.0f, false),
        makeProfile ("Detroit / Machine Funk", "125-135 BPM",
                     "Soulful synths and drum machines. Warm and musical, moderate loudness.",
                     -10.0f, 120.0f, { 3, 5.5f, 4.5f, 2, 1, 0, -1.5f, -4, -7.5f, -13 },
                     1.0f, 50.0f, 10.0f, 0.0f, 10.0f, 8.0f, 12.0f, 1.4f, 15.0f, false),
        makeProfile ("Vinyl Pre-Master", "any",
                     "For the cutting engineer: mono below 150 Hz, no clipping, rumble filtered, calm top end.",
                     -11.0f, 150.0f, { 4, 7, 5, 2, 0.5f, 0, -2, -4.5f, -8.5f, -15 },
                     0.0f, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.4f, 0.0f, true),
        makeProfile ("Streaming Version", "any",
                     "Same balance, mastered to -14 LUFS so Spotify / Apple / YouTube do not turn it down.",
                     -14.0f, 120.0f, { 4, 7, 5, 2, 0.5f, 0, -2, -4.5f, -8, -14 },
                     0.5f, 50.0f, 15.0f, 0.0f, 10.0f, 5.0f, 10.0f, 1.4f, 5.0f, false),
    };
    return p;
}

TechnoProfile OrvoMasterProcessor::currentTargetProfile() const
{
    const auto& profiles = getTechnoProfiles();
    const int count = static_cast<int> (profiles.size());

    // Only 0..count-1 names a profile; anything else (the profile count, or a
    // stray negative index) is the captured reference.
    if (assistantTarget >= 0 && assistantTarget < count)
        return profiles[(size_t) assistantTarget];

    // Starting from the first row fills what a capture does not measure, such as monoHz, widths,
    // ratio and the -1 dB ceiling. Only the fields assigned below differ from that row.
    TechnoProfile captured = profiles.front();
    captured.name = "Captured reference";
    captured.lufs = capturedLufs;
    // The length comes from capturedCurve, which must not be longer than the ten values of curve.
    std::copy (std::begin (capturedCurve), std::end (capturedCurve), captured.curve);
    // Louder references get more clipping: -11 LUFS or quieter gives 0, -8 gives 2.25, and -7 or
    // louder stays at 3.
    captured.clipAmount = std::clamp ((capturedLufs + 11.0f) * 0.75f, 0.0f, 3.0f);
    return captured;
}

juce::String OrvoMasterProcessor::getTargetName (int index) const
{
    return targetName (index, referenceCaptured, capturedLufs);
}

// Uses only its arguments and the profile table; getTargetName passes in the processor's own
// capture state.
juce::String OrvoMasterProcessor::targetName (int index, bool referenceCaptured, float capturedLufs)
{
    const auto& profiles = getTechnoProfiles();
    if (index >= 0 && index < static_cast<int> (profiles.size()))
    {
        const auto& p = profiles[(size_t) index];
        // The cast drops any fraction, so a row at -8.5 would read -8 LUFS. A captured level keeps
        // one decimal below.
        return p.name + "  " + juce::String (static_cast<int> (p.lufs)) + " LUFS";
    }

    // Checked before the level is formatted, so capturedLufs is not shown until a capture exists.
    if (! referenceCaptured)
        return "Captured reference (none yet)";

    return "Captured reference  " + juce::String (capturedLufs, 1) + " LUFS";
}

const std::vector<OrvoMasterProcessor::StreamingService>& OrvoMasterProcessor::streamingServices()
{
    // Returns the table itself without copying or locking, which suits the audio thread.
    // Initialisers of globals in other source files must not rely on it, as their order is not
    // fixed.
    return streamingServiceRows;
}

} // namespace orvo
