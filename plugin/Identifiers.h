#pragma once
#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The shared vocabulary of the plug-in: parameter identifiers, choice names
// and the small constant tables that several places read. Everything here is
// immutable after load and may be read from any thread without locking.
// `inline` variables give exactly one instance per program however many
// files include this header.
namespace orvo
{
namespace id
{
    // Gains
    inline const juce::String inputGain { "input_gain" };
    inline const juce::String outputGain { "output_gain" };

    // Module switches
    inline const juce::String eqOn { "eq_on" };
    inline const juce::String dynOn { "dyn_on" };
    inline const juce::String excOn { "exc_on" };
    inline const juce::String imgOn { "img_on" };
    inline const juce::String maxOn { "max_on" };
    inline const juce::String leOn { "le_on" };
    inline const juce::String clipOn { "clip_on" };

    // Low End
    inline const juce::String leFreq { "le_freq" };
    inline const juce::String lePunch { "le_punch" };
    inline const juce::String leSustain { "le_sustain" };
    inline const juce::String leSub { "le_sub" };
    inline const juce::String leHarm { "le_harm" };

    // Clipper
    inline const juce::String clipDrive { "clip_drive" };
    inline const juce::String clipCeiling { "clip_ceiling" };
    inline const juce::String clipSoft { "clip_soft" };

    // Dynamics
    inline const juce::String dynX1 { "dyn_xover1" };
    inline const juce::String dynX2 { "dyn_xover2" };
    inline const juce::String dynKnee { "dyn_knee" };
    inline const juce::String dynMix { "dyn_mix" };

    // Exciter
    inline const juce::String excX1 { "exc_xover1" };
    inline const juce::String excX2 { "exc_xover2" };
    inline const juce::String excMix { "exc_mix" };

    // Imager
    inline const juce::String imgX1 { "img_xover1" };
    inline const juce::String imgX2 { "img_xover2" };
    inline const juce::String imgMonoOn { "img_mono_on" };
    inline const juce::String imgMonoFreq { "img_mono_freq" };

    // Maximizer
    inline const juce::String maxThreshold { "max_threshold" };
    inline const juce::String maxCeiling { "max_ceiling" };
    inline const juce::String maxRelease { "max_release" };
    inline const juce::String maxMode { "max_mode" };
    inline const juce::String maxTruePeak { "max_truepeak" };

    // Dither
    inline const juce::String ditherOn { "dither_on" };
    inline const juce::String ditherBits { "dither_bits" };
    inline const juce::String ditherShape { "dither_shape" };

    // Channel modes
    inline const juce::String leChan { "le_chan" };
    inline const juce::String dynChan { "dyn_chan" };
    inline const juce::String excChan { "exc_chan" };
    inline const juce::String clipChan { "clip_chan" };

    // Maximizer, added later
    inline const juce::String maxLink { "max_link" };
    inline const juce::String maxQuality { "max_quality" };

    // Match EQ
    inline const juce::String matchOn { "match_on" };
    inline const juce::String matchAmount { "match_amount" };
    inline const juce::String matchSmooth { "match_smooth" };
    inline const juce::String matchChan { "match_chan" };

    // Resonance
    inline const juce::String resOn { "res_on" };
    inline const juce::String resAmount { "res_amount" };
    inline const juce::String resSens { "res_sens" };
    inline const juce::String resFocus { "res_focus" };
    inline const juce::String resSpeed { "res_speed" };
    inline const juce::String resLo { "res_lo" };
    inline const juce::String resHi { "res_hi" };
    inline const juce::String resChan { "res_chan" };

    // Transients
    inline const juce::String trOn { "tr_on" };
    inline const juce::String trX1 { "tr_xover1" };
    inline const juce::String trX2 { "tr_xover2" };
    inline const juce::String trChan { "tr_chan" };

    // Tape
    inline const juce::String tapeOn { "tape_on" };
    inline const juce::String tapeDrive { "tape_drive" };
    inline const juce::String tapeSpeed { "tape_speed" };
    inline const juce::String tapeBump { "tape_bump" };
    inline const juce::String tapeHigh { "tape_high" };
    inline const juce::String tapeMix { "tape_mix" };
    inline const juce::String tapeChan { "tape_chan" };

    // Vintage Comp
    inline const juce::String vcOn { "vc_on" };
    inline const juce::String vcMode { "vc_mode" };
    inline const juce::String vcThresh { "vc_thresh" };
    inline const juce::String vcRatio { "vc_ratio" };
    inline const juce::String vcAttack { "vc_attack" };
    inline const juce::String vcRelease { "vc_release" };
    inline const juce::String vcMakeup { "vc_makeup" };
    inline const juce::String vcMix { "vc_mix" };
    inline const juce::String vcHpf { "vc_hpf" };
    inline const juce::String vcChan { "vc_chan" };

    // Per-band identifiers: prefix, band + 1, "_", key. The band is
    // zero-based and not range-checked: eq (0, "freq") is "eq1_freq".
    juce::String eq (int band, const char* key);
    juce::String dyn (int band, const char* key);
    juce::String exc (int band, const char* key);
    juce::String tr (int band, const char* key);
} // namespace id

// Choice names. A choice parameter stores an index into its table, so the
// order of the entries is part of the saved state and must not change.
inline const juce::StringArray eqTypeNames { "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch" };
inline const juce::StringArray eqChannelNames { "Stereo", "Mid", "Side" };
inline const juce::StringArray channelModeNames { "Stereo", "Mid", "Side" };
inline const juce::StringArray exciterModeNames { "Warm", "Tube", "Tape", "Retro" };
inline const juce::StringArray maximizerModeNames { "Clean", "Punch", "Loud", "Transparent", "Smooth", "Aggressive" };
inline const juce::StringArray ditherBitNames { "16 bit", "24 bit", "20 bit" }; // index 2 is 20 bits
inline const juce::StringArray ditherShapeNames { "Flat (TPDF)", "Noise shaped" };
inline const juce::StringArray truePeakQualityNames { "4x", "8x", "16x" };
inline const juce::StringArray tapeSpeedNames { "7.5 ips", "15 ips", "30 ips" };
inline const juce::StringArray vintageModeNames { "Glue", "Opto", "Vari-Mu" };

// Factory settings of one EQ band; `type` indexes eqTypeNames.
struct EqBandDefault
{
    int32_t type;
    float freq;
    float q;
    bool on;
};

inline constexpr std::array<EqBandDefault, 8> eqDefaults { {
    { 3, 30.0f, 0.71f, false },   // Low Cut
    { 1, 90.0f, 0.71f, true },    // Low Shelf
    { 0, 250.0f, 1.0f, true },    // Bell
    { 0, 800.0f, 1.0f, true },
    { 0, 2500.0f, 1.0f, true },
    { 0, 6000.0f, 1.0f, true },
    { 2, 12000.0f, 0.71f, true }, // High Shelf
    { 4, 20000.0f, 0.71f, false } // High Cut
} };

namespace module
{
    // The module index used everywhere is the position in this table.
    inline constexpr std::array<const char*, 12> names { "Equalizer", "Low End", "Dynamics", "Exciter",
                                                         "Imager", "Clipper", "Maximizer", "Match EQ",
                                                         "Resonance", "Transients", "Tape", "Vintage Comp" };

    // Every module except the Clipper (5) and the Maximizer (6), by slot.
    inline constexpr std::array<int32_t, 10> defaultOrder { 0, 7, 8, 1, 9, 2, 11, 10, 3, 4 };

    // Four bits per slot, slot 0 in the lowest bits: the form the processor keeps.
    constexpr uint64_t packOrder (const std::array<int32_t, 10>& order)
    {
        uint64_t packed = 0;
        for (size_t slot = 0; slot < order.size(); ++slot)
            packed |= (static_cast<uint64_t> (order[slot]) & 0xfu) << (4 * slot);
        return packed;
    }

    constexpr std::array<int32_t, 10> unpackOrder (uint64_t packed)
    {
        std::array<int32_t, 10> order {};
        for (size_t slot = 0; slot < order.size(); ++slot)
            order[slot] = static_cast<int32_t> ((packed >> (4 * slot)) & 0xfu);
        return order;
    }

    inline constexpr uint64_t defaultOrderPacked = packOrder (defaultOrder);
    static_assert (defaultOrderPacked == 0x43AB291870ull);
} // namespace module

// Centres in Hz of the ten octave zones of the tonal balance.
inline constexpr std::array<float, 10> octaveCentres { 31.5f, 63.0f, 125.0f, 250.0f, 500.0f,
                                                       1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

// Captions of the three bands of the three-band modules.
inline constexpr std::array<const char*, 3> bandNames { "Low", "Mid", "High" };

// The on/off parameter of a module, by module index 0..11 (not range-checked).
const juce::String& powerParam (int moduleIndex);
} // namespace orvo
