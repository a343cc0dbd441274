/*
 * Pins the texts, indices and table orders that saved states depend on, by repeating them here as
 * literals. The fixed IDs and the generated per-band IDs are merged into one set, which must match
 * the IDs of the real parameter layout exactly. Further tests check the band numbering of the ID
 * builders, the module tables with their packed order, and the choice lists. The last test goes
 * through live choice parameters to show that an index selects the expected entry. A deliberate
 * change to any of these tables has to be made here as well.
 */
#include "Identifiers.h"
#include "LayoutHost.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Pairs a constant with the text it must hold, written out a second time so that editing the
// constant alone makes the test fail.
struct FixedId
{
    // A reference, so filling the table only binds to the constant and reads no String while
    // globals are still being constructed. It also lets the table name the constant itself, not a
    // copy.
    const juce::String& constant;
    const char* text;
};

// Saved states and preset tables store parameters under these exact texts.
const FixedId fixedIds[] = {
    { orvo::id::inputGain, "input_gain" }, { orvo::id::outputGain, "output_gain" },
    { orvo::id::eqOn, "eq_on" }, { orvo::id::dynOn, "dyn_on" }, { orvo::id::excOn, "exc_on" },
    { orvo::id::imgOn, "img_on" }, { orvo::id::maxOn, "max_on" }, { orvo::id::leOn, "le_on" },
    { orvo::id::clipOn, "clip_on" },
    { orvo::id::leFreq, "le_freq" }, { orvo::id::lePunch, "le_punch" }, { orvo::id::leSustain, "le_sustain" },
    { orvo::id::leSub, "le_sub" }, { orvo::id::leHarm, "le_harm" },
    { orvo::id::clipDrive, "clip_drive" }, { orvo::id::clipCeiling, "clip_ceiling" }, { orvo::id::clipSoft, "clip_soft" },
    { orvo::id::dynX1, "dyn_xover1" }, { orvo::id::dynX2, "dyn_xover2" }, { orvo::id::dynKnee, "dyn_knee" },
    { orvo::id::dynMix, "dyn_mix" },
    { orvo::id::excX1, "exc_xover1" }, { orvo::id::excX2, "exc_xover2" }, { orvo::id::excMix, "exc_mix" },
    { orvo::id::imgX1, "img_xover1" }, { orvo::id::imgX2, "img_xover2" }, { orvo::id::imgMonoOn, "img_mono_on" },
    { orvo::id::imgMonoFreq, "img_mono_freq" },
    { orvo::id::maxThreshold, "max_threshold" }, { orvo::id::maxCeiling, "max_ceiling" },
    { orvo::id::maxRelease, "max_release" }, { orvo::id::maxMode, "max_mode" }, { orvo::id::maxTruePeak, "max_truepeak" },
    { orvo::id::ditherOn, "dither_on" }, { orvo::id::ditherBits, "dither_bits" }, { orvo::id::ditherShape, "dither_shape" },
    { orvo::id::leChan, "le_chan" }, { orvo::id::dynChan, "dyn_chan" }, { orvo::id::excChan, "exc_chan" },
    { orvo::id::clipChan, "clip_chan" },
    { orvo::id::maxLink, "max_link" }, { orvo::id::maxQuality, "max_quality" },
    { orvo::id::matchOn, "match_on" }, { orvo::id::matchAmount, "match_amount" },
    { orvo::id::matchSmooth, "match_smooth" }, { orvo::id::matchChan, "match_chan" },
    { orvo::id::resOn, "res_on" }, { orvo::id::resAmount, "res_amount" }, { orvo::id::resSens, "res_sens" },
    { orvo::id::resFocus, "res_focus" }, { orvo::id::resSpeed, "res_speed" }, { orvo::id::resLo, "res_lo" },
    { orvo::id::resHi, "res_hi" }, { orvo::id::resChan, "res_chan" },
    { orvo::id::trOn, "tr_on" }, { orvo::id::trX1, "tr_xover1" }, { orvo::id::trX2, "tr_xover2" },
    { orvo::id::trChan, "tr_chan" },
    { orvo::id::tapeOn, "tape_on" }, { orvo::id::tapeDrive, "tape_drive" }, { orvo::id::tapeSpeed, "tape_speed" },
    { orvo::id::tapeBump, "tape_bump" }, { orvo::id::tapeHigh, "tape_high" }, { orvo::id::tapeMix, "tape_mix" },
    { orvo::id::tapeChan, "tape_chan" },
    { orvo::id::vcOn, "vc_on" }, { orvo::id::vcMode, "vc_mode" }, { orvo::id::vcThresh, "vc_thresh" },
    { orvo::id::vcRatio, "vc_ratio" }, { orvo::id::vcAttack, "vc_attack" }, { orvo::id::vcRelease, "vc_release" },
    { orvo::id::vcMakeup, "vc_makeup" }, { orvo::id::vcMix, "vc_mix" }, { orvo::id::vcHpf, "vc_hpf" },
    { orvo::id::vcChan, "vc_chan" },
};

// Builds 102 IDs: 8 EQ bands with 9 keys give 72, and 3 bands with 5 + 2 + 2 + 1 keys give 30. A
// new per-band parameter needs its key added here, and the total checked below changes with it.
std::vector<juce::String> perBandIds()
{
    std::vector<juce::String> ids;
    for (int b = 0; b < 8; ++b)
        for (auto* key : { "on", "type", "chan", "freq", "gain", "q", "dyn", "thresh", "range" })
            ids.push_back (orvo::id::eq (b, key));
    for (int b = 0; b < 3; ++b)
    {
        for (auto* key : { "thresh", "ratio", "attack", "release", "gain" })
            ids.push_back (orvo::id::dyn (b, key));
        for (auto* key : { "amount", "mode" })
            ids.push_back (orvo::id::exc (b, key));
        for (auto* key : { "attack", "sustain" })
            ids.push_back (orvo::id::tr (b, key));
        // The width ID is put together by hand, with the same one-based number as the builders
        // use: b = 0 gives "img1_width".
        ids.push_back ("img" + juce::String (b + 1) + "_width");
    }
    return ids;
}
} // namespace

TEST (Identifiers, FixedAndPerBandIdsNameEveryParameterOnce)
{
    // Changes together with the table above; the total of 177 further down includes it.
    ASSERT_EQ (std::size (fixedIds), 75u);

    std::set<juce::String> all;
    for (const auto& fixed : fixedIds)
    {
        EXPECT_EQ (fixed.constant, fixed.text);
        // The insert reports false for an ID already in the set, so two constants sharing one text
        // are caught here, and a clash with a per-band ID in the next loop.
        EXPECT_TRUE (all.insert (fixed.constant).second) << "repeated " << fixed.text;
    }
    for (const auto& perBand : perBandIds())
        EXPECT_TRUE (all.insert (perBand).second) << "repeated " << perBand;

    orvo::test::LayoutHost host;
    std::set<juce::String> layoutIds;
    // The cast result is used directly, so the layout must hold only parameters that carry an ID.
    for (auto* parameter : host.getParameters())
        layoutIds.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID());

    // 75 fixed IDs + 72 for the EQ + 30 for the three-band modules.
    EXPECT_EQ (all.size(), 177u);
    // Equality works both ways: a parameter missing from the layout fails, and so does one added
    // to the layout but not listed here.
    EXPECT_EQ (all, layoutIds);
}

TEST (Identifiers, PerBandBuildersCountBandsFromZero)
{
    // The builders take a zero-based band and write it one-based, so band 7 becomes "eq8". Passing
    // a one-based number would name the next band's parameter.
    EXPECT_EQ (orvo::id::eq (0, "freq"), "eq1_freq");
    EXPECT_EQ (orvo::id::eq (7, "range"), "eq8_range");
    EXPECT_EQ (orvo::id::dyn (2, "attack"), "dyn3_attack");
    EXPECT_EQ (orvo::id::exc (1, "mode"), "exc2_mode");
    EXPECT_EQ (orvo::id::tr (0, "attack"), "tr1_attack");
    EXPECT_EQ (orvo::id::eq (-1, "freq"), "eq0_freq"); // no range check
}

TEST (Identifiers, PowerParamFollowsModuleIndex)
{
    // The position in this list is the module index, the same numbering as in the module names and
    // the processing order below.
    const char* expected[] = { "eq_on", "le_on", "dyn_on", "exc_on", "img_on", "clip_on",
                               "max_on", "match_on", "res_on", "tr_on", "tape_on", "vc_on" };
    for (int module = 0; module < 12; ++module)
        EXPECT_EQ (orvo::powerParam (module), expected[module]) << "module " << module;

    // It hands out the constants themselves, not copies.
    EXPECT_EQ (&orvo::powerParam (7), &orvo::id::matchOn);
    EXPECT_EQ (&orvo::powerParam (1), &orvo::id::leOn);
}

TEST (Identifiers, ModuleTables)
{
    const char* names[] = { "Equalizer", "Low End", "Dynamics", "Exciter", "Imager", "Clipper",
                            "Maximizer", "Match EQ", "Resonance", "Transients", "Tape", "Vintage Comp" };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_STREQ (orvo::module::names[i], names[i]);

    // Each entry is a module index, so the order reads Equalizer, Match EQ, Resonance, Low End,
    // and so on to the Imager.
    const std::array<int32_t, 10> order { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4 };
    EXPECT_EQ (orvo::module::defaultOrder, order);

    // Ten entries and ten distinct values mean that no module appears twice.
    std::set<int32_t> seen (order.begin(), order.end());
    EXPECT_EQ (seen.size(), 10u);
    EXPECT_EQ (seen.count (5), 0u); // the Clipper and the Maximizer stay out
    EXPECT_EQ (seen.count (6), 0u);

    // Each slot takes four bits, the first slot lowest. Read from the right, the hex digits are 0,
    // 7, 8, 1, 9, 2, B (11), A (10), 3, 4. Ten slots fill 40 bits, hence the 64-bit literal, and
    // an index must stay below 16 to fit.
    EXPECT_EQ (orvo::module::packOrder (orvo::module::defaultOrder), 0x43AB291870ull);
    EXPECT_EQ (orvo::module::defaultOrderPacked, 0x43AB291870ull);
    EXPECT_EQ (orvo::module::unpackOrder (0x43AB291870ull), order);
}

TEST (Identifiers, SharedConstantTables)
{
    const std::array<float, 10> centres { 31.5f, 63.0f, 125.0f, 250.0f, 500.0f,
                                          1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
    EXPECT_EQ (orvo::octaveCentres, centres);

    EXPECT_STREQ (orvo::bandNames[0], "Low");
    EXPECT_STREQ (orvo::bandNames[1], "Mid");
    EXPECT_STREQ (orvo::bandNames[2], "High");

    // Choice tables: the order of the entries is part of the saved state.
    EXPECT_EQ (orvo::eqTypeNames, juce::StringArray ({ "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch" }));
    EXPECT_EQ (orvo::eqChannelNames, juce::StringArray ({ "Stereo", "Mid", "Side" }));
    EXPECT_EQ (orvo::channelModeNames, juce::StringArray ({ "Stereo", "Mid", "Side" }));
    // The two lists hold equal texts but must remain separate objects.
    EXPECT_NE (&orvo::eqChannelNames, &orvo::channelModeNames);
    EXPECT_EQ (orvo::exciterModeNames, juce::StringArray ({ "Warm", "Tube", "Tape", "Retro" }));
    EXPECT_EQ (orvo::maximizerModeNames,
               juce::StringArray ({ "Clean", "Punch", "Loud", "Transparent", "Smooth", "Aggressive" }));
    // The entries are not in ascending order. Sorting them would swap the meaning of the stored
    // indices 1 and 2.
    EXPECT_EQ (orvo::ditherBitNames, juce::StringArray ({ "16 bit", "24 bit", "20 bit" }));
    EXPECT_EQ (orvo::ditherShapeNames, juce::StringArray ({ "Flat (TPDF)", "Noise shaped" }));
    EXPECT_EQ (orvo::truePeakQualityNames, juce::StringArray ({ "4x", "8x", "16x" }));
    EXPECT_EQ (orvo::tapeSpeedNames, juce::StringArray ({ "7.5 ips", "15 ips", "30 ips" }));
    EXPECT_EQ (orvo::vintageModeNames, juce::StringArray ({ "Glue", "Opto", "Vari-Mu" }));

    struct Band { int type; float freq; float q; bool on; };
    // The type is an index into eqTypeNames: a Low Cut (3) and a High Cut (4) at the ends, both
    // off, then a Low Shelf (1) and a High Shelf (2) around four Bells (0).
    const Band bands[] = { { 3, 30.0f, 0.71f, false }, { 1, 90.0f, 0.71f, true },   { 0, 250.0f, 1.0f, true },
                           { 0, 800.0f, 1.0f, true },  { 0, 2500.0f, 1.0f, true },  { 0, 6000.0f, 1.0f, true },
                           { 2, 12000.0f, 0.71f, true }, { 4, 20000.0f, 0.71f, false } };
    for (size_t b = 0; b < 8; ++b)
    {
        EXPECT_EQ (orvo::eqDefaults[b].type, bands[b].type) << "band " << b + 1;
        EXPECT_EQ (orvo::eqDefaults[b].freq, bands[b].freq) << "band " << b + 1;
        EXPECT_EQ (orvo::eqDefaults[b].q, bands[b].q) << "band " << b + 1;
        EXPECT_EQ (orvo::eqDefaults[b].on, bands[b].on) << "band " << b + 1;
    }
}

TEST (Identifiers, ChoiceIndexReadsItsTableEntry)
{
    orvo::test::LayoutHost host;
    // Sets the parameter by index and reads back the name. The host-facing setter takes a value
    // from 0 to 1, so the index is converted first: entry 3 of the six EQ types becomes 3 / 5 =
    // 0.6. The reference cast throws if the ID does not belong to a choice parameter.
    const auto entryAt = [&] (const juce::String& identifier, int index)
    {
        auto& p = dynamic_cast<juce::AudioParameterChoice&> (host.parameter (identifier));
        p.setValueNotifyingHost (p.convertTo0to1 (static_cast<float> (index)));
        return p.getCurrentChoiceName();
    };

    // Index 2 is the entry that a sorted list would put elsewhere.
    EXPECT_EQ (entryAt (orvo::id::ditherBits, 2), "20 bit");
    EXPECT_EQ (entryAt (orvo::id::maxQuality, 2), "16x");
    EXPECT_EQ (entryAt (orvo::id::eq (0, "type"), 3), "Low Cut");
    EXPECT_EQ (entryAt (orvo::id::tapeSpeed, 0), "7.5 ips");
}
