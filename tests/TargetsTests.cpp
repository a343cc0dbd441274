/*
 * Pins the built-in mastering targets, the profile the processor derives from its current target
 * index, and the list of streaming services. The tables are compared with literal values, so a
 * changed number has to be changed here as well. For the captured reference the tests set fields
 * of the processor directly and check the profile and label made from them.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using orvo::OrvoMasterProcessor;

TEST (Targets, ProfileList)
{
    const auto& profiles = orvo::getTechnoProfiles();
    ASSERT_EQ (profiles.size(), 10u);
    // The same object comes back on each call, so callers may hold references into the list.
    EXPECT_EQ (&profiles, &orvo::getTechnoProfiles());

    const char* names[] = { "Peak-Time / Berlin", "Hard / Industrial", "Hypnotic / Raw Groove", "Melodic Techno",
                            "Minimal", "Dub Techno", "Acid Techno", "Detroit / Machine Funk", "Vinyl Pre-Master",
                            "Streaming Version" };
    const float lufs[] = { -8, -7, -9, -9, -10, -11, -8, -10, -11, -14 };
    for (size_t i = 0; i < profiles.size(); ++i)
    {
        EXPECT_EQ (profiles[i].name, names[i]);
        EXPECT_EQ (profiles[i].lufs, lufs[i]);
        EXPECT_EQ (profiles[i].ceiling, -1.0f);
        // The ninth entry is the only one marked as vinyl.
        EXPECT_EQ (profiles[i].vinyl, i == 8);
        EXPECT_EQ (profiles[i].curve[5], 0.0f) << "zone 5 is the 1 kHz reference";
        EXPECT_TRUE (profiles[i].description.endsWith (".")) << i;
    }

    // Spot checks on single entries catch values that have slipped into a neighbouring field or
    // row.
    const auto& dub = profiles[5];
    EXPECT_EQ (dub.bpmText, "115-128 BPM");
    EXPECT_EQ (dub.description, "Deep chords, delay and reverb space. Warm, wide, dynamic, no clipping.");
    EXPECT_EQ (dub.monoHz, 100.0f);
    EXPECT_EQ (dub.curve[9], -17.0f);
    EXPECT_EQ (dub.ratio, 1.25f);
    EXPECT_EQ (dub.leSustain, 15.0f);

    EXPECT_EQ (profiles[9].description,
               "Same balance, mastered to -14 LUFS so Spotify / Apple / YouTube do not turn it down.");
    EXPECT_EQ (profiles[1].clipAmount, 3.0f);
    EXPECT_EQ (profiles[8].monoHz, 150.0f);
}

// Indices 0 to 9 pick a list entry, while 10 and anything outside the list mean the captured
// reference. That profile starts from entry 0 and replaces the name, mono frequency, loudness,
// clip amount and curve.
TEST (Targets, CurrentTargetAndNames)
{
    OrvoMasterProcessor p;
    const auto& profiles = orvo::getTechnoProfiles();

    p.assistantTarget = 3;
    EXPECT_EQ (p.currentTargetProfile().name, "Melodic Techno");
    EXPECT_EQ (p.currentTargetProfile().curve[0], 5.0f);

    p.assistantTarget = 10;
    // With nothing captured yet the profile is still usable: a flat curve at -9 LUFS.
    auto captured = p.currentTargetProfile();
    EXPECT_EQ (captured.name, "Captured reference");
    EXPECT_EQ (captured.monoHz, 120.0f);
    EXPECT_EQ (captured.lufs, -9.0f);
    // The clip amount follows the loudness. The values tested here and below fit a straight line
    // from 0 at -11 LUFS to 3 at -7, held at both ends; -9 lies midway and gives 1.5.
    EXPECT_FLOAT_EQ (captured.clipAmount, 1.5f);
    EXPECT_EQ (captured.clipSoft, profiles[0].clipSoft);
    EXPECT_EQ (captured.description, profiles[0].description);
    for (float c : captured.curve)
        EXPECT_EQ (c, 0.0f);

    // Ten different values from -4.5 to 4.5, so element 9 shows that the curve was copied to its
    // end.
    for (int i = 0; i < 10; ++i)
        p.capturedCurve[i] = float (i) - 4.5f;
    for (auto [lufs, clip] : { std::pair { -4.0f, 3.0f }, { -7.0f, 3.0f }, { -11.0f, 0.0f }, { -20.0f, 0.0f } })
    {
        p.capturedLufs = lufs;
        captured = p.currentTargetProfile();
        EXPECT_EQ (captured.lufs, lufs);
        EXPECT_FLOAT_EQ (captured.clipAmount, clip);
        EXPECT_EQ (captured.curve[9], 4.5f);
    }

    // A stray negative index reads as the captured reference instead of
    // reading before the list.
    p.assistantTarget = -2;
    EXPECT_EQ (p.currentTargetProfile().name, "Captured reference");

    // List entries show their loudness as a whole number, after two spaces.
    EXPECT_EQ (p.getTargetName (0), "Peak-Time / Berlin  -8 LUFS");
    EXPECT_EQ (p.getTargetName (9), "Streaming Version  -14 LUFS");
    // The label depends on referenceCaptured, not on whether the curve or loudness hold values;
    // both were set above.
    p.referenceCaptured = false;
    EXPECT_EQ (p.getTargetName (10), "Captured reference (none yet)");
    EXPECT_EQ (p.getTargetName (-1), "Captured reference (none yet)");
    p.referenceCaptured = true;
    // A measured loudness is shown to one decimal, so -9.34 reads -9.3.
    p.capturedLufs = -9.34f;
    EXPECT_EQ (p.getTargetName (10), "Captured reference  -9.3 LUFS");
    EXPECT_EQ (p.getTargetName (-1), "Captured reference  -9.3 LUFS");
    EXPECT_EQ (p.getTargetName (11), "Captured reference  -9.3 LUFS");
}

// Only the first two services raise quiet masters; for the others turnsQuietUp must be false.
TEST (Targets, StreamingServices)
{
    const auto& services = OrvoMasterProcessor::streamingServices();
    EXPECT_EQ (&services, &OrvoMasterProcessor::streamingServices());
    ASSERT_EQ (services.size(), 6u);

    struct Row { const char* name; float lufs; bool up; };
    const Row rows[] = { { "Spotify", -14, true }, { "Apple Music", -16, true }, { "YouTube", -14, false },
                         { "Tidal", -14, false }, { "Amazon Music", -14, false }, { "Deezer", -15, false } };
    for (size_t i = 0; i < 6; ++i)
    {
        // The names are C strings, so their characters are compared, not their addresses.
        EXPECT_STREQ (services[i].name, rows[i].name);
        EXPECT_EQ (services[i].targetLufs, rows[i].lufs);
        EXPECT_EQ (services[i].turnsQuietUp, rows[i].up);
    }
}
