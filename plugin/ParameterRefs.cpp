/*
 * Resolves each parameter identifier to a pointer to its live value, so later reads need no string
 * work. The constructor sends every lookup through one small finder, which swaps an unknown
 * identifier for a shared zero and counts it. The pointers lead into the parameter tree, which
 * must therefore outlive this object.
 */
#include "ParameterRefs.h"

namespace orvo
{
namespace
{
    // Stands in for a parameter the layout does not hold, so a lookup never
    // leaves a null pointer behind; it is never written.
    const std::atomic<float> missingParameter { 0.0f };

    // Holds the counter by reference, so even a const finder updates the total in the object being
    // built.
    struct Finder
    {
        juce::AudioProcessorValueTreeState& apvts;
        int& missing;

        ParameterRefs::Ref operator() (const juce::String& identifier) const
        {
            // The tree returns null for an identifier it does not hold, and only that case falls
            // through to the count.
            if (auto* value = apvts.getRawParameterValue (identifier))
                return value;
            ++missing;
            return &missingParameter;
        }

        // Bands count from 0 in code but from 1 in identifiers: "eq", 0 and "on" give "eq1_on".
        ParameterRefs::Ref band (const char* prefix, int band, const char* key) const
        {
            return (*this) (juce::String (prefix) + juce::String (band + 1) + "_" + key);
        }
    };
} // namespace

ParameterRefs::ParameterRefs (juce::AudioProcessorValueTreeState& apvts)
{
    // The counter already holds its initial zero here, because member initialisers run before the
    // constructor body.
    const Finder find { apvts, missing };

    inputGain = find ("input_gain");
    outputGain = find ("output_gain");

    // The values fill the struct by position and all have the same type, so a swapped pair would
    // compile and silently cross two controls. Keep this order equal to the field order in EqBand.
    for (int b = 0; b < 8; ++b)
        eq[b] = { find.band ("eq", b, "on"), find.band ("eq", b, "type"), find.band ("eq", b, "chan"),
                  find.band ("eq", b, "freq"), find.band ("eq", b, "gain"), find.band ("eq", b, "q"),
                  find.band ("eq", b, "dyn"), find.band ("eq", b, "thresh"), find.band ("eq", b, "range") };

    dynXover1 = find ("dyn_xover1");
    dynXover2 = find ("dyn_xover2");
    dynKnee = find ("dyn_knee");
    dynMix = find ("dyn_mix");
    dynChan = find ("dyn_chan");
    // Positional as well: the order must follow DynBand.
    for (int b = 0; b < 3; ++b)
        dyn[b] = { find.band ("dyn", b, "thresh"), find.band ("dyn", b, "ratio"), find.band ("dyn", b, "attack"),
                   find.band ("dyn", b, "release"), find.band ("dyn", b, "gain") };

    excXover1 = find ("exc_xover1");
    excXover2 = find ("exc_xover2");
    excMix = find ("exc_mix");
    excChan = find ("exc_chan");
    for (int b = 0; b < 3; ++b)
        exc[b] = { find.band ("exc", b, "amount"), find.band ("exc", b, "mode") };

    imgXover1 = find ("img_xover1");
    imgXover2 = find ("img_xover2");
    // Each band has just one value, so the identifier is joined by hand, giving "img1_width" to
    // "img3_width".
    for (int b = 0; b < 3; ++b)
        imgWidth[b] = find ("img" + juce::String (b + 1) + "_width");
    imgMonoOn = find ("img_mono_on");
    imgMonoFreq = find ("img_mono_freq");

    leFreq = find ("le_freq");
    leSub = find ("le_sub");
    lePunch = find ("le_punch");
    leSustain = find ("le_sustain");
    leHarm = find ("le_harm");
    leChan = find ("le_chan");

    clipDrive = find ("clip_drive");
    clipCeiling = find ("clip_ceiling");
    clipSoft = find ("clip_soft");
    clipChan = find ("clip_chan");

    trXover1 = find ("tr_xover1");
    trXover2 = find ("tr_xover2");
    trChan = find ("tr_chan");
    for (int b = 0; b < 3; ++b)
        tr[b] = { find.band ("tr", b, "attack"), find.band ("tr", b, "sustain") };

    tapeDrive = find ("tape_drive");
    tapeMix = find ("tape_mix");
    tapeSpeed = find ("tape_speed");
    tapeBump = find ("tape_bump");
    tapeHigh = find ("tape_high");
    tapeChan = find ("tape_chan");

    vcMode = find ("vc_mode");
    vcThresh = find ("vc_thresh");
    vcRatio = find ("vc_ratio");
    vcAttack = find ("vc_attack");
    vcRelease = find ("vc_release");
    vcMakeup = find ("vc_makeup");
    vcMix = find ("vc_mix");
    vcHpf = find ("vc_hpf");
    vcChan = find ("vc_chan");

    resAmount = find ("res_amount");
    resSens = find ("res_sens");
    resFocus = find ("res_focus");
    resSpeed = find ("res_speed");
    resLo = find ("res_lo");
    resHi = find ("res_hi");
    resChan = find ("res_chan");

    matchAmount = find ("match_amount");
    matchChan = find ("match_chan");

    // Choices and switches such as max_mode and max_truepeak are stored as floats like the rest;
    // the code that reads them converts them to an index or a bool.
    maxThreshold = find ("max_threshold");
    maxCeiling = find ("max_ceiling");
    maxMode = find ("max_mode");
    maxTruePeak = find ("max_truepeak");
    maxLink = find ("max_link");
    maxQuality = find ("max_quality");
    maxRelease = find ("max_release");
}
} // namespace orvo
