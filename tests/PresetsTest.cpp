/*
 * Checks the factory presets from three sides: the fixed list with its order and pairs, the rules
 * that build a preset from a profile or a style, and the fit of each pair to the processor's
 * parameters. The list tests address presets by position, with Default at 0, profile presets at 1
 * to 10, fixes at 11 to 14 and styles from 15, so inserting an entry shifts what they compare.
 * Lookups go through helpers that use NaN for an identifier a preset does not list. The rule tests
 * work on altered copies of a profile or style, so the shared list stays as it was.
 */
#include "assistant/Presets.h"
#include "assistant/StylePresets.h"
#include "assistant/Targets.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace
{
using orvo::Preset;

// The position is the one in the whole list, not within a category. The reference points into the
// shared list, so nothing is copied.
const Preset& preset (size_t index)
{
    // The bounds-checked at() throws for a position past the end, which fails the running test
    // instead of reading stray memory.
    return orvo::getFactoryPresets().at (index);
}

// Plain value of one pair; NaN when the preset does not list the identifier.
float valueOf (const Preset& p, const char* id)
{
    // A linear search that stops at the first match, so a second pair with the same identifier
    // would go unseen here. The test for repeated identifiers covers that case.
    for (const auto& [name, value] : p.values)
        if (name == id)
            return value;
    // NaN compares unequal to everything, so a value check on a missing identifier fails by
    // itself. Zero could not serve as the marker, because presets do list zeros, such as eq_on in
    // some of the fixes.
    return std::nanf ("");
}

// Tells a pair with value 0 from a missing pair: "clip_drive" at 0 counts as listed. It rests on
// presets not holding NaN as a real value.
bool lists (const Preset& p, const char* id)
{
    return ! std::isnan (valueOf (p, id));
}

// 32-bit FNV-1a: each byte is mixed in by xor before the multiplication, so the result depends on
// the order of the characters as well as on which ones occur. An empty text returns the starting
// value unchanged.
uint32_t fnv1a (const std::string& text)
{
    uint32_t h = 0x811c9dc5u;
    // The cast to an unsigned byte keeps a character above 127 from being sign-extended into the
    // upper bits where char is signed. The product wraps modulo 2^32, which the hash relies on.
    for (char c : text)
        h = (h ^ static_cast<uint8_t> (c)) * 0x01000193u;
    return h;
}

// Pins the position of each preset. The other tests reach presets by number, so when this one
// fails their messages may concern a different preset than the one meant.
TEST (FactoryPresets, ListOrderNamesAndCategories)
{
    struct Entry { const char* name; const char* category; };
    const Entry expected[] = {
        { "Default", "" },
        { "Peak-Time / Berlin", "Techno targets" },
        { "Hard / Industrial", "Techno targets" },
        { "Hypnotic / Raw Groove", "Techno targets" },
        { "Melodic Techno", "Techno targets" },
        { "Minimal", "Techno targets" },
        { "Dub Techno", "Techno targets" },
        { "Acid Techno", "Techno targets" },
        { "Detroit / Machine Funk", "Techno targets" },
        { "Vinyl Pre-Master", "Techno targets" },
        { "Streaming Version", "Techno targets" },
        { "Kick Punch Only", "Fixes" },
        { "Club Low-End Fix (mono + tight)", "Fixes" },
        { "Clip + Limit (loud, transparent)", "Fixes" },
        { "Transparent Limiter Only", "Fixes" },
        { "Studio (clean reference)", "Where it plays" },
        { "Club (big system)", "Where it plays" },
        { "Festival (outdoor, loudest)", "Where it plays" },
        { "Radio (broadcast, small speakers)", "Where it plays" },
        { "Stereo (home hi-fi, headphones)", "Where it plays" },
        { "Hypnotic Techno", "Genre" },
        { "Dark Techno", "Genre" },
        { "Minimal Techno", "Genre" },
        { "Raw Techno", "Genre" },
        { "Peak Time Techno", "Genre" },
        { "Hard Techno", "Genre" },
        { "Dark Driving Techno", "Genre" },
        { "Groove Techno", "Genre" },
        { "Deep Techno", "Genre" },
    };

    const auto& list = orvo::getFactoryPresets();
    // Fatal on purpose: the loop below runs to the list's size and indexes the expected table with
    // it, so a longer list would read past the table.
    ASSERT_EQ (list.size(), std::size (expected));
    // Compares addresses, not contents: two calls must return the same object, so a reference from
    // one call stays comparable with the next.
    EXPECT_EQ (&list, &orvo::getFactoryPresets()); // one shared list

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, juce::String (expected[i].name)) << "entry " << i;
        EXPECT_EQ (list[i].category, juce::String (expected[i].category)) << "entry " << i;
    }

    // Default carries no pairs at all, rather than a list of default values.
    EXPECT_TRUE (preset (0).values.empty());
}

using Pairs = std::vector<std::pair<const char*, float>>;

// Compares order as well as content, since pair k is held against expected pair k. A fatal failure
// in here leaves only this helper; the calling test goes on to its next preset.
void expectPairs (const Preset& p, const Pairs& expected)
{
    // Adds the preset's name to each failure below, as the pair number alone would not say which
    // call failed.
    SCOPED_TRACE (p.name.toStdString());
    // Must come before the loop, which indexes both lists up to the expected size.
    ASSERT_EQ (p.values.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ (p.values[k].first, juce::String (expected[k].first)) << "pair " << k;
        EXPECT_NEAR (p.values[k].second, expected[k].second, 1e-5f) << expected[k].first;
    }
}

// The four fixes, pair by pair as they are listed.
TEST (FactoryPresets, FixesListTheirPairsInOrder)
{
    expectPairs (preset (11), { { "eq_on", 0 }, { "le_on", 1 }, { "le_punch", 40 }, { "le_sustain", -20 }, { "max_on", 1 },
                                { "max_threshold", 0 } });
    expectPairs (preset (12), { { "eq_on", 1 }, { "eq1_on", 1 }, { "eq1_freq", 25 }, { "eq3_gain", -1.5f }, { "eq3_freq", 220 },
                                { "le_on", 1 }, { "le_punch", 15 }, { "le_sustain", -25 }, { "img_on", 1 }, { "img_mono_on", 1 },
                                { "img_mono_freq", 130 }, { "max_on", 1 }, { "max_threshold", -2 } });
    expectPairs (preset (13), { { "eq_on", 0 }, { "clip_on", 1 }, { "clip_drive", 0 }, { "clip_ceiling", 0.5f }, { "clip_soft", 25 },
                                { "max_on", 1 }, { "max_threshold", -5 }, { "max_ceiling", -1 }, { "max_release", 60 } });
    expectPairs (preset (14), { { "eq_on", 0 }, { "max_on", 1 }, { "max_threshold", -3 }, { "max_ceiling", -1 },
                                { "max_release", 200 }, { "max_mode", 0 }, { "max_truepeak", 1 } });
}

// Every profile preset worked out by hand from the profile rule and its
// profile row, e.g. Peak-Time / Berlin (-8 LUFS, clip amount 2, exciter 10 %),
// Dub Techno (-11 LUFS, no clipper, no exciter) and Vinyl Pre-Master (its
// 30 Hz low cut and -0.5 dB air). The clip ceiling is
// min (clamp (4 - amount, 1, 3.5) - 1, 3), the threshold -clamp (lufs + 16, 0, 20).
TEST (FactoryPresets, ProfilePresetsPairByPair)
{
    // Builds the full expected list from the figures that vary between profiles; the rest is the
    // same for each. The fixed part has 24 pairs up to Dynamics, then 5 for the imager and 5 for
    // the maximizer, 34 in all. The exciter and clipper groups add 4 each when present, giving 38
    // or 42.
    auto profilePairs = [] (float lowCut, float air, float punch, float sustain, float harm, float ratio,
                            const Pairs& exciter, float monoHz, float midWidth, float highWidth, const Pairs& clipper,
                            float threshold, float release)
    {
        Pairs pairs { { "eq_on", 1 }, { "eq1_on", 1 }, { "eq1_freq", lowCut }, { "eq7_gain", air },
                      { "le_on", 1 }, { "le_freq", 120 }, { "le_punch", punch }, { "le_sustain", sustain }, { "le_harm", harm },
                      { "dyn_on", 1 }, { "dyn_knee", 10 }, { "dyn_xover1", 150 },
                      { "dyn1_thresh", -18 }, { "dyn1_ratio", ratio }, { "dyn1_attack", 40 }, { "dyn1_release", 200 },
                      { "dyn2_thresh", -20 }, { "dyn2_ratio", ratio }, { "dyn2_attack", 20 }, { "dyn2_release", 120 },
                      { "dyn3_thresh", -26 }, { "dyn3_ratio", ratio }, { "dyn3_attack", 20 }, { "dyn3_release", 120 } };
        // The groups are appended in the order the presets list them, because the comparison is by
        // position. An empty group inserts nothing and the imager pairs follow directly, as for
        // Dub Techno.
        pairs.insert (pairs.end(), exciter.begin(), exciter.end());
        const Pairs imager { { "img_on", 1 }, { "img_mono_on", 1 }, { "img_mono_freq", monoHz }, { "img2_width", midWidth },
                             { "img3_width", highWidth } };
        pairs.insert (pairs.end(), imager.begin(), imager.end());
        pairs.insert (pairs.end(), clipper.begin(), clipper.end());
        const Pairs maximizer { { "max_on", 1 }, { "max_threshold", threshold }, { "max_ceiling", -1 }, { "max_truepeak", 1 },
                                { "max_release", release } };
        pairs.insert (pairs.end(), maximizer.begin(), maximizer.end());
        return pairs;
    };

    // Clip ceiling min (clamp (4 - 2, 1, 3.5) - 1, 3) = 1; threshold -clamp (-8 + 16, 0, 20) = -8; -8 > -9.5: 60 ms.
    expectPairs (preset (1), profilePairs (22, 0.5f, 20, -10, 10, 1.5f,
                                           { { "exc_on", 1 }, { "exc1_amount", 0 }, { "exc3_amount", 10 }, { "exc3_mode", 0 } },
                                           120, 5, 10,
                                           { { "clip_on", 1 }, { "clip_drive", 0 }, { "clip_soft", 30 }, { "clip_ceiling", 1 } },
                                           -8, 60));
    // The two optional groups differ between profiles only in these arguments. A profile without
    // the group passes empty braces, since a group that is off is left out entirely rather than
    // listed with its switch at 0.
    auto exciter = [] (float highs) { return Pairs { { "exc_on", 1 }, { "exc1_amount", 0 }, { "exc3_amount", highs }, { "exc3_mode", 0 } }; };
    auto clipper = [] (float soft, float ceiling) { return Pairs { { "clip_on", 1 }, { "clip_drive", 0 }, { "clip_soft", soft }, { "clip_ceiling", ceiling } }; };
    // Here the threshold of -9 stands for -7 LUFS, as -(-7 + 16) = -9, and being louder than -9.5
    // it takes the 60 ms release.
    expectPairs (preset (2), profilePairs (22, 0.5f, 30, -15, 20, 2, exciter (15), 130, 0, 10, clipper (15, 0), -9, 60));
    expectPairs (preset (3), profilePairs (22, 0.5f, 15, 0, 5, 1.4f, {}, 120, 5, 12, clipper (40, 1.5f), -7, 60));
    expectPairs (preset (4), profilePairs (22, 0.5f, 10, 10, 5, 1.4f, exciter (10), 110, 8, 20, clipper (50, 2), -7, 60));
    // The -6 here stands for -10 LUFS, which is not above -9.5, so the release is 100 ms. The clip
    // ceiling of 2 comes from amount 1: 4 - 1 = 3, less 1 for the ceiling.
    expectPairs (preset (5), profilePairs (22, 0.5f, 25, -20, 5, 1.3f, exciter (5), 120, 5, 10, clipper (50, 2), -6, 100));
    // Threshold -clamp (-11 + 16, 0, 20) = -5; 100 ms.
    expectPairs (preset (6), profilePairs (22, 0.5f, 0, 15, 0, 1.25f, {}, 100, 10, 20, {}, -5, 100));
    expectPairs (preset (7), profilePairs (22, 0.5f, 20, -10, 10, 1.6f, {}, 120, 5, 10, clipper (30, 1), -8, 60));
    expectPairs (preset (8), profilePairs (22, 0.5f, 10, 0, 10, 1.4f, exciter (15), 120, 8, 12, clipper (50, 2), -6, 100));
    expectPairs (preset (9), profilePairs (30, -0.5f, 0, 0, 0, 1.4f, {}, 150, 0, 5, {}, -5, 100));
    // The -2 stands for -14 LUFS. The clip ceiling of 2.5 comes from amount 0.5: 4 - 0.5 = 3.5,
    // the top of the inner clamp, less 1.
    expectPairs (preset (10), profilePairs (22, 0.5f, 15, 0, 10, 1.4f, exciter (5), 120, 5, 10, clipper (50, 2.5f), -2, 100));
}

// Checksums over the style presets: the pair count, a hash of the
// identifiers joined by "," in order, the sum of the values and the sum of
// (position + 1) x value. They detect a change in a style table cell, a
// dropped, added or reordered pair; the derived values themselves are checked
// against worked-out figures below.
TEST (FactoryPresets, StylePresetsMatchTheirChecksums)
{
    // The plain sum misses two values that trade places, which the weighted one catches: 1 then
    // 120 gives 1 + 240 = 241, swapped it gives 120 + 2 = 122, while both sum to 121.
    struct Sum { size_t pairs; uint32_t idHash; double sum; double weighted; };
    // Rows follow the list from position 15. Equal hashes mark styles that list the same
    // identifiers in the same order, such as Festival, Raw Techno and Dark Driving Techno; those
    // differ only in their values.
    const Sum expected[] = {
        { 46, 0x8703086fu, 14542.8, 175812.2 },    // Studio (clean reference)
        { 69, 0x32269dceu, 14915.0, 243289.5 },    // Club (big system)
        { 70, 0x6d085becu, 15030.6, 248147.3 },    // Festival (outdoor, loudest)
        { 61, 0x8b31162du, 14958.3, 240289.7 },    // Radio (broadcast, small speakers)
        { 63, 0xe1f63ab8u, 15298.8889, 211963.2222 }, // Stereo (home hi-fi, headphones)
        { 63, 0xd793c689u, 15356.1, 213878.4 },    // Hypnotic Techno
        { 63, 0xd793c689u, 15100.0, 201639.0 },    // Dark Techno
        { 58, 0xf58573ddu, 14658.2, 184714.6 },    // Minimal Techno
        { 70, 0x6d085becu, 15040.4, 249206.4 },    // Raw Techno
        { 74, 0x2cae13a1u, 14987.0, 248382.5 },    // Peak Time Techno
        { 74, 0x2cae13a1u, 15037.1667, 249070.3333 }, // Hard Techno
        { 70, 0x6d085becu, 15063.2, 250789.9 },    // Dark Driving Techno
        { 71, 0xe9d0442bu, 15100.3889, 208978.2778 }, // Groove Techno
        { 59, 0x5dbd394bu, 15331.3889, 212276.2222 }, // Deep Techno
    };

    const auto& list = orvo::getFactoryPresets();
    // The 15 entries ahead of the styles are Default, ten profile presets and four fixes. The
    // check is fatal because the loop indexes the list from that offset.
    ASSERT_EQ (list.size(), 15 + std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& p = list[15 + i];
        std::string ids;
        // Summed in double, so that adding up to 74 float values into totals above 10000 does not
        // lose the small decimals the tolerances look at.
        double sum = 0.0, weighted = 0.0;
        for (size_t k = 0; k < p.values.size(); ++k)
        {
            const auto& [id, value] = p.values[k];
            // The comma keeps the borders between identifiers in the hash; without it, characters
            // moving from the end of one to the start of the next would go unnoticed.
            ids += (k == 0 ? "" : ",") + id.toStdString();
            sum += value;
            weighted += double (k + 1) * value;
        }

        SCOPED_TRACE (p.name.toStdString());
        EXPECT_EQ (p.values.size(), expected[i].pairs);
        // On a mismatch the joined identifiers are printed, since a hash alone does not show which
        // pair changed.
        EXPECT_EQ (fnv1a (ids), expected[i].idHash) << ids;
        // A single value that moves by more than 0.002 shows here, so a table cell changed by 0.1
        // is caught.
        EXPECT_NEAR (sum, expected[i].sum, 2e-3);
        // Looser than the plain sum, because a rounding error in a value is multiplied by its
        // position, up to 74 times.
        EXPECT_NEAR (weighted, expected[i].weighted, 5e-2);
    }
}

// Looks values up by identifier, where the pair-by-pair test goes by position. If only the order
// of pairs changes, this test still passes, which helps tell a reordering from a wrong value.
TEST (FactoryPresets, ProfilePresetsCarryTheDerivedValues)
{
    // Marks a row whose preset must not list a clipper at all.
    const float none = std::nanf ("");
    struct Row { float eq1Freq, eq7Gain, clipCeiling, maxThreshold, maxRelease; size_t pairs; bool exciter; };
    const Row expected[] = {
        { 22, 0.5f, 1, -8, 60, 42, true },     // Peak-Time / Berlin
        { 22, 0.5f, 0, -9, 60, 42, true },     // Hard / Industrial
        { 22, 0.5f, 1.5f, -7, 60, 38, false }, // Hypnotic / Raw Groove
        { 22, 0.5f, 2, -7, 60, 42, true },     // Melodic Techno
        { 22, 0.5f, 2, -6, 100, 42, true },    // Minimal
        { 22, 0.5f, none, -5, 100, 34, false },// Dub Techno
        { 22, 0.5f, 1, -8, 60, 38, false },    // Acid Techno
        { 22, 0.5f, 2, -6, 100, 42, true },    // Detroit / Machine Funk
        { 30, -0.5f, none, -5, 100, 34, false },// Vinyl Pre-Master
        { 22, 0.5f, 2.5f, -2, 100, 42, true }, // Streaming Version
    };

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        // Row 0 belongs to list position 1, as Default comes first.
        const auto& p = preset (i + 1);
        const auto& e = expected[i];
        SCOPED_TRACE (p.name.toStdString());
        // A missing identifier arrives here as NaN and fails the comparison, so presence needs no
        // separate check.
        EXPECT_FLOAT_EQ (valueOf (p, "eq1_freq"), e.eq1Freq);
        EXPECT_FLOAT_EQ (valueOf (p, "eq7_gain"), e.eq7Gain);
        // The marker has to be tested with isnan, because a comparison with NaN fails even when
        // both sides are NaN.
        if (std::isnan (e.clipCeiling))
            EXPECT_FALSE (lists (p, "clip_on"));
        else
            EXPECT_NEAR (valueOf (p, "clip_ceiling"), e.clipCeiling, 1e-5f);
        EXPECT_FLOAT_EQ (valueOf (p, "max_threshold"), e.maxThreshold);
        EXPECT_FLOAT_EQ (valueOf (p, "max_ceiling"), -1.0f);
        EXPECT_FLOAT_EQ (valueOf (p, "max_release"), e.maxRelease);
        EXPECT_EQ (lists (p, "exc_on"), e.exciter);
        // Catches an extra or missing pair that the lookups above do not ask for: 34 without
        // exciter and clipper, 38 with one of them, 42 with both.
        EXPECT_EQ (p.values.size(), e.pairs);
    }
}

// Covers the style values that are computed rather than copied from the table. A NaN in a row
// means the preset must leave that identifier out: Minimal Techno, for one, has no vc_ pairs.
TEST (FactoryPresets, StylePresetsCarryTheDerivedValues)
{
    const float none = std::nanf ("");
    struct Row { float maxThreshold, clipCeiling, dynMakeup, vcMakeup, vcAttack, vcRelease; size_t pairs; };
    const Row expected[] = {
        { -4, none, 0.4f, none, none, none, 46 },       // Studio (clean reference)
        { -8, 1, 1, 1.5f, 30, 250, 69 },                // Club (big system)
        { -9, 0, 1.4f, 1.8f, 30, 250, 70 },             // Festival (outdoor, loudest)
        { -4, none, 1.2f, 2.4f, 30, 250, 61 },          // Radio (broadcast, small speakers)
        { -5, none, 0.6f, 2.389f, 15, 500, 63 },        // Stereo (home hi-fi, headphones)
        { -7, 1.5f, 0.8f, 2.5f, 15, 500, 63 },          // Hypnotic Techno
        { -7.5f, 1.5f, 1, 1.5f, 30, 250, 63 },          // Dark Techno
        { -6, 2, 0.6f, none, none, none, 58 },          // Minimal Techno
        { -8, 0.5f, 1.2f, 2, 30, 250, 70 },             // Raw Techno
        { -8, 1, 1, 1.5f, 30, 250, 74 },                // Peak Time Techno
        { -9, 0, 2, 2.667f, 30, 250, 74 },              // Hard Techno
        { -8, 1, 1.2f, 1.8f, 30, 250, 70 },             // Dark Driving Techno
        { -6.5f, 2, 0.6f, 2.389f, 15, 250, 71 },        // Groove Techno
        { -5.5f, none, 0.6f, 2.389f, 15, 500, 59 },     // Deep Techno
    };

    // Either the identifier is absent or its value is near the wanted one. The tolerance of 0.0005
    // matches the table, where makeup figures such as 2.389 and 2.667 are rounded to three
    // decimals.
    auto expectValue = [] (const Preset& p, const char* id, float wanted)
    {
        if (std::isnan (wanted))
            EXPECT_FALSE (lists (p, id)) << id;
        else
            EXPECT_NEAR (valueOf (p, id), wanted, 5e-4f) << id;
    };

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& p = preset (i + 15);
        const auto& e = expected[i];
        SCOPED_TRACE (p.name.toStdString());
        expectValue (p, "max_threshold", e.maxThreshold);
        expectValue (p, "clip_ceiling", e.clipCeiling);
        // The three bands share one makeup value, so a single column checks all of them.
        for (const char* id : { "dyn1_gain", "dyn2_gain", "dyn3_gain" })
            expectValue (p, id, e.dynMakeup);
        expectValue (p, "vc_makeup", e.vcMakeup);
        expectValue (p, "vc_attack", e.vcAttack);
        expectValue (p, "vc_release", e.vcRelease);
        EXPECT_EQ (p.values.size(), e.pairs);
    }
}

// Keeps both gains out of the presets, so that a preset's pairs carry no value for either.
TEST (FactoryPresets, NoPresetListsAnIdentifierTwiceOrTouchesTheGains)
{
    for (const auto& p : orvo::getFactoryPresets())
    {
        std::set<juce::String> seen;
        for (const auto& [id, value] : p.values)
        {
            // insert reports false in second when the identifier is already in the set, and the
            // set starts empty for each preset, so only repeats within one preset count.
            EXPECT_TRUE (seen.insert (id).second) << p.name << ": " << id;
            EXPECT_NE (id, "input_gain") << p.name;
            EXPECT_NE (id, "output_gain") << p.name;
        }
    }
}

// Every pair must reach a real parameter with a value its range holds; a typo
// in an identifier would otherwise be skipped without a trace when applied.
TEST (FactoryPresets, EveryPairNamesAParameterAndFitsItsRange)
{
    // Supplies the real parameter layout, so identifiers and ranges come from the plug-in itself
    // and not from a second table that would need to be kept in step.
    orvo::OrvoMasterProcessor processor;

    for (const auto& p : orvo::getFactoryPresets())
        for (const auto& [id, value] : p.values)
        {
            auto* parameter = processor.apvts.getParameter (id);
            // Fatal because the next line dereferences the pointer. The first unknown identifier
            // therefore ends the whole test, and later ones show only once it is corrected.
            ASSERT_NE (parameter, nullptr) << p.name << ": " << id;
            const auto& range = parameter->getNormalisableRange();
            // Both ends of the range are allowed. Only the limits are checked: a value lying
            // between two steps of a stepped range passes.
            EXPECT_GE (value, range.start) << p.name << ": " << id;
            EXPECT_LE (value, range.end) << p.name << ": " << id;
        }
}

// The profile rule at the edges of its clamps, with profiles made up for it.
TEST (FactoryPresets, ProfileRuleLimits)
{
    // A copy, so the edits below do not reach the shared profile table.
    auto profile = orvo::getTechnoProfiles().front();

    // The first three figures go into the rule, the last three are expected from it. In the fifth
    // case 4 + 16 = 20 just reaches the threshold limit, and 3.5 - 0.3 = 3.2 is cut to 3. In the
    // last, 26 is cut to 20, and 4 - 5 = -1 is raised to 1, which less 1 gives 0.
    struct Case { float lufs, ceiling, clipAmount, threshold, release, clipCeiling; };
    const Case cases[] = {
        { -9.5f, -1.0f, 2.0f, -6.5f, 100, 1.0f },  // -9.5 exactly is not louder than -9.5
        { -9.4f, -1.0f, 2.0f, -6.6f, 60, 1.0f },
        { -16.0f, -1.0f, 0.5f, 0.0f, 100, 2.5f },
        { -30.0f, -1.0f, 3.0f, 0.0f, 100, 0.0f },   // 3 or more: 1 dB above the ceiling
        { 4.0f, -0.3f, 0.5f, -20.0f, 60, 3.0f },    // at most +3 dB
        { 10.0f, -1.0f, 5.0f, -20.0f, 60, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Only these three fields change from case to case; the others keep the first profile's
        // values, so the differences in the results come from these alone.
        profile.lufs = c.lufs;
        profile.ceiling = c.ceiling;
        profile.clipAmount = c.clipAmount;
        const auto p = orvo::presetFromProfile (profile);
        SCOPED_TRACE (c.lufs);
        EXPECT_NEAR (valueOf (p, "max_threshold"), c.threshold, 1e-5f);
        EXPECT_FLOAT_EQ (valueOf (p, "max_release"), c.release);
        EXPECT_NEAR (valueOf (p, "clip_ceiling"), c.clipCeiling, 1e-5f);
    }

    // An amount of exactly 0 removes the whole group, its switch included, which leaves the 34
    // pairs common to all profile presets.
    profile.clipAmount = 0.0f;
    profile.exciterHighs = 0.0f;
    const auto plain = orvo::presetFromProfile (profile);
    EXPECT_FALSE (lists (plain, "clip_on"));
    EXPECT_FALSE (lists (plain, "clip_ceiling"));
    EXPECT_FALSE (lists (plain, "exc_on"));
    EXPECT_FALSE (lists (plain, "exc3_amount"));
    EXPECT_EQ (plain.values.size(), 34u);
}

// The style rule's conditions and the Vintage Comp formulas, on made-up rows.
TEST (FactoryPresets, StyleRuleConditionsAndVintageCompModels)
{
    // A copy that the rest of the test keeps changing. Each step builds on the fields set before
    // it, so the order of the steps decides the pair counts.
    orvo::Style s = orvo::styles[9]; // every group present
    // Confirms the starting point of 74 pairs; the counts below are reductions from it, and would
    // mean nothing if this style already lacked a group.
    ASSERT_EQ (orvo::presetFromStyle (s).values.size(), 74u);

    s.ratio = 1.0f;            // exactly 1 leaves Dynamics out
    s.presenceDynDb = 0.0f;    // exactly 0 leaves the dynamic band out
    const auto fewer = orvo::presetFromStyle (s);
    // Both conditions together drop 21 pairs, leaving 53.
    EXPECT_EQ (fewer.values.size(), 74u - 18u - 3u);
    EXPECT_FALSE (lists (fewer, "dyn_on"));
    EXPECT_FALSE (lists (fewer, "eq5_dyn"));

    struct Case { int model; float thresh, ratio, attack, release, makeup; };
    // The first three cases share threshold and ratio and differ only in the model, so the step
    // from 1.5 to 3 is the bonus alone. They also show that attack and release follow the model:
    // 30 and 250, 15 and 500, 15 and 250.
    const Case cases[] = {
        { 0, -20, 2, 30, 250, 1.5f },   // Glue: no bonus
        { 1, -20, 2, 15, 500, 3.0f },   // Opto: bonus
        { 2, -20, 2, 15, 250, 3.0f },   // Vari-Mu: bonus
        { 0, -10, 2, 30, 250, 0.0f },   // negative result clamps to 0
        { 2, -50, 10, 15, 250, 6.0f },  // at most 6
    };
    for (const auto& c : cases)
    {
        // Ratio and presence are still at their neutral values from above, which does not matter
        // here as only the vc_ pairs are read.
        s.vcModel = c.model;
        s.vcThresh = c.thresh;
        s.vcRatio = c.ratio;
        const auto p = orvo::presetFromStyle (s);
        SCOPED_TRACE (c.model);
        EXPECT_FLOAT_EQ (valueOf (p, "vc_mode"), (float) c.model);
        EXPECT_FLOAT_EQ (valueOf (p, "vc_attack"), c.attack);
        EXPECT_FLOAT_EQ (valueOf (p, "vc_release"), c.release);
        EXPECT_NEAR (valueOf (p, "vc_makeup"), c.makeup, 1e-5f);
    }

    // Model 0 is a real choice, so a negative number stands for no Vintage Comp. The other
    // optional groups go at an amount of 0.
    s.vcModel = -1;
    s.tapeDrive = 0.0f;
    s.exciterHighs = 0.0f;
    s.clipAmount = 0.0f;
    s.resAmount = 0.0f;
    // All three bands are set to 0 together; a style with only some of them at 0 is not covered by
    // this count.
    s.trAttack[0] = s.trAttack[1] = s.trAttack[2] = 0.0f;
    // The 24 pairs left are the ones this style lists with its optional groups off, 29 fewer than
    // the 53 above.
    EXPECT_EQ (orvo::presetFromStyle (s).values.size(), 24u);
}

} // namespace
