/*
 * Builds the complete set of host-visible parameters, each with its identifier, display name,
 * range, default and text conversion, and hands it back as one layout. Small range helpers choose
 * how a value spreads over the normalised 0 to 1 travel, and three local lambdas wrap the result
 * in a float, switch or choice parameter. The lambdas share one version hint by reference, so each
 * parameter gets the hint in force when it is added, and the order of statements matters.
 * Identifiers, choice tables and EQ defaults come from Identifiers.h, which the rest of the
 * plug-in uses to find the same parameters.
 */
#include "ParameterLayout.h"

#include "Identifiers.h"
#include "ParameterText.h"

#include <cmath>

namespace orvo
{
namespace
{
    using TextFunction = juce::String (*) (float, int);

    // Values snap to multiples of the step counted from the start: with a step of 0.1, a request
    // for 3.14 dB becomes 3.1 dB. Hosts that record automation as normalised values will replay it
    // at different settings if the ends of a range change.
    juce::NormalisableRange<float> linear (float start, float end, float step)
    {
        return { start, end, step };
    }

    // A skewed range whose centre sits at normalised 0.5.
    juce::NormalisableRange<float> centred (float start, float end, float step, float centre)
    {
        // The centre must lie strictly between the ends, because the skew is log (0.5) / log
        // ((centre - start) / (end - start)).
        juce::NormalisableRange<float> range { start, end, step };
        range.setSkewForCentre (centre);
        return range;
    }

    // Frequency ranges centre on the geometric mean of their ends.
    juce::NormalisableRange<float> frequency (float start, float end)
    {
        // For 20 to 20000 Hz the centre is sqrt (400000), about 632 Hz. Only that midpoint agrees
        // with a logarithmic scale, since the skew is a power curve: normalised 0.25 gives about
        // 39 Hz here, where a true logarithmic scale would give about 112 Hz. A step of 0 leaves
        // the frequency unsnapped. Both ends must be positive.
        return centred (start, end, 0.0f, std::sqrt (start * end));
    }

    // Each text function reads back with the matching parser, so a host's
    // text field accepts the text the parameter itself shows.
    juce::AudioParameterFloatAttributes floatAttributes (TextFunction toText)
    {
        // The choice compares function addresses, so every formatter except formatHz is paired
        // with valueFromText. A new formatter whose text that parser cannot read needs its own
        // case here.
        const auto fromText = (toText == &formatHz) ? &hzFromText : &valueFromText;
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (toText)
            .withValueFromStringFunction (fromText);
    }
} // namespace

// The order of the add calls becomes the order of the parameters in the processor, which matters
// to anything that addresses them by index. Identifiers must be unique, as the value tree looks
// parameters up by them and saves their values under them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // JUCE uses this hint when it orders parameters in Audio Units, so that later additions do not
    // displace earlier ones. A parameter already in use should therefore keep its number.
    int versionHint = 1;

    auto addFloat = [&] (const juce::String& identifier, const juce::String& name,
                         juce::NormalisableRange<float> range, float defaultValue, TextFunction toText)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, versionHint },
                                                                 name, range, defaultValue,
                                                                 floatAttributes (toText)));
    };

    auto addBool = [&] (const juce::String& identifier, const juce::String& name, bool defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { identifier, versionHint },
                                                                name, defaultValue));
    };

    // The default is an index into the table. The normalised value is index / (entries - 1), so
    // even appending a name moves the existing ones: index 1 of three entries is 0.5, but of four
    // it is 0.33.
    auto addChoice = [&] (const juce::String& identifier, const juce::String& name,
                          const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { identifier, versionHint },
                                                                  name, choices, defaultIndex));
    };

    // Display names count bands from one, as the identifiers do: band 0 gives "EQ 1 Freq" beside
    // "eq1_freq".
    const auto number = [] (int bandIndex) { return juce::String (bandIndex + 1); };

    // Both gains stay far above the -100 dB at which gainFromDb returns zero, so neither control
    // can mute. The extremes multiply by about 15.8 and 0.063.
    addFloat (id::inputGain, "Input Gain", linear (-24.0f, 24.0f, 0.1f), 0.0f, formatDb);
    addFloat (id::outputGain, "Output Gain", linear (-24.0f, 24.0f, 0.1f), 0.0f, formatDb);

    // Of the twelve modules, just the Equalizer and the Maximizer start switched on. This order is
    // not the module index; powerParam does that mapping.
    addBool (id::eqOn, "EQ On", true);
    addBool (id::dynOn, "Dynamics On", false);
    addBool (id::excOn, "Exciter On", false);
    addBool (id::imgOn, "Imager On", false);
    addBool (id::maxOn, "Maximizer On", true);
    addBool (id::leOn, "Low End On", false);
    addBool (id::clipOn, "Clipper On", false);

    addFloat (id::leFreq, "Low End Freq", frequency (60.0f, 250.0f), 120.0f, formatHz);
    addFloat (id::lePunch, "Low End Punch", linear (-100.0f, 100.0f, 0.1f), 0.0f, formatSignedPercent);
    addFloat (id::leSustain, "Low End Sustain", linear (-100.0f, 100.0f, 0.1f), 0.0f, formatSignedPercent);
    addFloat (id::leSub, "Low End Sub", linear (-6.0f, 6.0f, 0.01f), 0.0f, formatDb);
    addFloat (id::leHarm, "Low End Harmonics", linear (0.0f, 100.0f, 0.1f), 0.0f, formatPercent);

    addFloat (id::clipDrive, "Clip Drive", linear (0.0f, 12.0f, 0.01f), 0.0f, formatDb);
    // This ceiling may go above 0 dB and starts at +1 dB, unlike the Maximizer's, which ends at 0
    // dB and starts at -1 dB.
    addFloat (id::clipCeiling, "Clip Ceiling", linear (-6.0f, 3.0f, 0.01f), 1.0f, formatDb);
    addFloat (id::clipSoft, "Clip Softness", linear (0.0f, 100.0f, 0.1f), 30.0f, formatPercent);

    // The count must not exceed the size of eqDefaults, which is indexed without a range check.
    for (int b = 0; b < 8; ++b)
    {
        const auto& defaults = eqDefaults[static_cast<size_t> (b)];
        const auto prefix = "EQ " + number (b) + " ";

        // The previous band left the hint at 2, so it has to go back before this band's original
        // parameters are added.
        versionHint = 1;
        addBool (id::eq (b, "on"), prefix + "On", defaults.on);
        addChoice (id::eq (b, "type"), prefix + "Type", eqTypeNames, defaults.type);
        addChoice (id::eq (b, "chan"), prefix + "Channel", eqChannelNames, 0);
        addFloat (id::eq (b, "freq"), prefix + "Freq", frequency (20.0f, 20000.0f), defaults.freq, formatHz);
        addFloat (id::eq (b, "gain"), prefix + "Gain", linear (-18.0f, 18.0f, 0.01f), 0.0f, formatDb);
        // Q 1 sits at the middle of the travel, which gives the broad settings from 0.1 to 1 as
        // much room as those from 1 to 18.
        addFloat (id::eq (b, "q"), prefix + "Q", centred (0.1f, 18.0f, 0.0f, 1.0f), defaults.q, formatPlain);

        // The dynamic-band parameters came with a later version.
        versionHint = 2;
        addBool (id::eq (b, "dyn"), prefix + "Dynamic", false);
        addFloat (id::eq (b, "thresh"), prefix + "Dyn Threshold", linear (-70.0f, 0.0f, 0.1f), -30.0f, formatDb);
        addFloat (id::eq (b, "range"), prefix + "Dyn Range", linear (-12.0f, 12.0f, 0.1f), -4.0f, formatDb);
    }
    // Without this reset, everything from the Dynamics crossovers to the dither bit depth would
    // take the hint of the last EQ band.
    versionHint = 1;

    // The two crossover ranges overlap between 500 and 2000 Hz, and nothing in the layout keeps
    // the first below the second. The same holds for the Exciter, Imager and Transients pairs.
    addFloat (id::dynX1, "Dyn Crossover 1", frequency (40.0f, 2000.0f), 150.0f, formatHz);
    addFloat (id::dynX2, "Dyn Crossover 2", frequency (500.0f, 16000.0f), 4000.0f, formatHz);
    addFloat (id::dynKnee, "Dyn Knee", linear (0.0f, 24.0f, 0.1f), 6.0f, formatDb);
    addFloat (id::dynMix, "Dyn Mix", linear (0.0f, 100.0f, 1.0f), 100.0f, formatPercent);

    for (int b = 0; b < 3; ++b)
    {
        const auto prefix = "Dyn " + number (b) + " ";
        addFloat (id::dyn (b, "thresh"), prefix + "Threshold", linear (-60.0f, 0.0f, 0.1f), -18.0f, formatDb);
        // The middle of the travel is 3:1, so half of it covers the gentle ratios and the other
        // half runs from 3:1 to 20:1.
        addFloat (id::dyn (b, "ratio"), prefix + "Ratio", centred (1.0f, 20.0f, 0.1f, 3.0f), 2.0f, formatRatio);
        addFloat (id::dyn (b, "attack"), prefix + "Attack", centred (0.1f, 200.0f, 0.1f, 15.0f), 20.0f, formatMs);
        addFloat (id::dyn (b, "release"), prefix + "Release", centred (10.0f, 2000.0f, 1.0f, 200.0f), 150.0f, formatMs);
        addFloat (id::dyn (b, "gain"), prefix + "Makeup", linear (-12.0f, 12.0f, 0.1f), 0.0f, formatDb);
    }

    addFloat (id::excX1, "Exc Crossover 1", frequency (40.0f, 2000.0f), 200.0f, formatHz);
    addFloat (id::excX2, "Exc Crossover 2", frequency (500.0f, 16000.0f), 5000.0f, formatHz);
    addFloat (id::excMix, "Exc Mix", linear (0.0f, 100.0f, 1.0f), 100.0f, formatPercent);

    // Both tables are indexed by band, low to high: only the high band starts with an amount, 20
    // %, and in Warm mode.
    constexpr float exciterAmounts[] { 0.0f, 0.0f, 20.0f };
    constexpr int exciterModes[] { 1, 2, 0 }; // Tube, Tape, Warm

    for (int b = 0; b < 3; ++b)
    {
        const auto prefix = "Exc " + number (b) + " ";
        addFloat (id::exc (b, "amount"), prefix + "Amount", linear (0.0f, 100.0f, 0.1f), exciterAmounts[b], formatPercent);
        addChoice (id::exc (b, "mode"), prefix + "Mode", exciterModeNames, exciterModes[b]);
    }

    addFloat (id::imgX1, "Img Crossover 1", frequency (40.0f, 2000.0f), 200.0f, formatHz);
    addFloat (id::imgX2, "Img Crossover 2", frequency (500.0f, 16000.0f), 5000.0f, formatHz);

    // Here n is already one-based, so it goes into the identifier unchanged: "img1_width" to
    // "img3_width".
    for (int n = 1; n <= 3; ++n)
        addFloat ("img" + juce::String (n) + "_width", "Img " + juce::String (n) + " Width",
                  linear (-100.0f, 100.0f, 0.1f), 0.0f, formatPercent);

    addBool (id::imgMonoOn, "Mono Bass On", false);
    addFloat (id::imgMonoFreq, "Mono Bass Freq", frequency (40.0f, 400.0f), 120.0f, formatHz);

    // processBlock turns this into gain ahead of the limiter: 0 dB leaves the level alone, while
    // -6 dB gives 10^0.3, about twice the amplitude.
    addFloat (id::maxThreshold, "Max Threshold", linear (-24.0f, 0.0f, 0.1f), 0.0f, formatDb);
    addFloat (id::maxCeiling, "Max Ceiling", linear (-6.0f, 0.0f, 0.01f), -1.0f, formatDb);
    addFloat (id::maxRelease, "Max Release", centred (1.0f, 1000.0f, 0.1f, 100.0f), 100.0f, formatMs);
    addChoice (id::maxMode, "Max Mode", maximizerModeNames, 0);
    addBool (id::maxTruePeak, "True Peak", true);

    addBool (id::ditherOn, "Dither On", false);
    addChoice (id::ditherBits, "Dither Bits", ditherBitNames, 0);

    // Everything from here on came with the later version.
    versionHint = 2;
    // The hint stays at 2 from here to the end, so a parameter inserted below inherits it unless
    // the hint is changed first.
    addChoice (id::ditherShape, "Dither Shape", ditherShapeNames, 0);

    addChoice (id::leChan, "Low End Channel", channelModeNames, 0);
    addChoice (id::dynChan, "Dyn Channel", channelModeNames, 0);
    addChoice (id::excChan, "Exc Channel", channelModeNames, 0);
    addChoice (id::clipChan, "Clip Channel", channelModeNames, 0);

    addFloat (id::maxLink, "Max Stereo Link", linear (0.0f, 100.0f, 1.0f), 100.0f, formatPercent);
    addChoice (id::maxQuality, "Max True Peak Quality", truePeakQualityNames, 0);

    addBool (id::matchOn, "Match EQ On", false);
    addFloat (id::matchAmount, "Match Amount", linear (0.0f, 100.0f, 1.0f), 70.0f, formatPercent);
    addFloat (id::matchSmooth, "Match Smoothing", linear (0.0f, 100.0f, 1.0f), 50.0f, formatPercent);
    addChoice (id::matchChan, "Match Channel", channelModeNames, 0);

    addBool (id::resOn, "Resonance On", false);
    addFloat (id::resAmount, "Resonance Amount", linear (0.0f, 100.0f, 0.1f), 50.0f, formatPercent);
    addFloat (id::resSens, "Resonance Sensitivity", linear (0.0f, 100.0f, 0.1f), 50.0f, formatPercent);
    addFloat (id::resFocus, "Resonance Focus", linear (0.0f, 100.0f, 0.1f), 50.0f, formatPercent);
    addFloat (id::resSpeed, "Resonance Speed", linear (0.0f, 100.0f, 0.1f), 50.0f, formatPercent);
    // Both limits share one full range, so "From" can be set above "To"; only the defaults, 200
    // and 12000 Hz, are ordered.
    addFloat (id::resLo, "Resonance From", frequency (20.0f, 20000.0f), 200.0f, formatHz);
    addFloat (id::resHi, "Resonance To", frequency (20.0f, 20000.0f), 12000.0f, formatHz);
    addChoice (id::resChan, "Resonance Channel", channelModeNames, 0);

    addBool (id::trOn, "Transients On", false);
    addFloat (id::trX1, "Transients Crossover 1", frequency (40.0f, 2000.0f), 150.0f, formatHz);
    addFloat (id::trX2, "Transients Crossover 2", frequency (500.0f, 16000.0f), 4000.0f, formatHz);
    addChoice (id::trChan, "Transients Channel", channelModeNames, 0);

    for (int b = 0; b < 3; ++b)
    {
        const auto prefix = "Transients " + number (b) + " ";
        // Zero lies at the middle of this linear range, so the default is normalised 0.5, with
        // equal travel for reduction and boost.
        addFloat (id::tr (b, "attack"), prefix + "Attack", linear (-100.0f, 100.0f, 0.1f), 0.0f, formatSignedPercent);
        addFloat (id::tr (b, "sustain"), prefix + "Sustain", linear (-100.0f, 100.0f, 0.1f), 0.0f, formatSignedPercent);
    }

    addBool (id::tapeOn, "Tape On", false);
    addFloat (id::tapeDrive, "Tape Drive", linear (0.0f, 100.0f, 0.1f), 30.0f, formatPercent);
    // Index 1 selects "15 ips", the middle entry of the table.
    addChoice (id::tapeSpeed, "Tape Speed", tapeSpeedNames, 1);
    addFloat (id::tapeBump, "Tape Low Bump", linear (0.0f, 100.0f, 0.1f), 40.0f, formatPercent);
    addFloat (id::tapeHigh, "Tape High Softening", linear (0.0f, 100.0f, 0.1f), 40.0f, formatPercent);
    addFloat (id::tapeMix, "Tape Mix", linear (0.0f, 100.0f, 1.0f), 100.0f, formatPercent);
    addChoice (id::tapeChan, "Tape Channel", channelModeNames, 0);

    addBool (id::vcOn, "Vintage Comp On", false);
    addChoice (id::vcMode, "Vintage Comp Model", vintageModeNames, 0);
    addFloat (id::vcThresh, "Vintage Comp Threshold", linear (-50.0f, 0.0f, 0.1f), -18.0f, formatDb);
    // The range begins at 1.2:1, so this ratio cannot be set to 1:1 as the one in Dynamics can.
    addFloat (id::vcRatio, "Vintage Comp Ratio", centred (1.2f, 10.0f, 0.1f, 3.0f), 2.0f, formatRatio);
    // Attack and release both default to the centre of their skewed ranges, 10 ms and 300 ms, so
    // both controls start at half travel.
    addFloat (id::vcAttack, "Vintage Comp Attack", centred (0.3f, 100.0f, 0.1f, 10.0f), 10.0f, formatMs);
    addFloat (id::vcRelease, "Vintage Comp Release", centred (50.0f, 2000.0f, 1.0f, 300.0f), 300.0f, formatMs);
    addFloat (id::vcMakeup, "Vintage Comp Makeup", linear (-6.0f, 12.0f, 0.1f), 0.0f, formatDb);
    addFloat (id::vcMix, "Vintage Comp Mix", linear (0.0f, 100.0f, 1.0f), 100.0f, formatPercent);
    addFloat (id::vcHpf, "Vintage Comp Sidechain HP", frequency (20.0f, 300.0f), 90.0f, formatHz);
    addChoice (id::vcChan, "Vintage Comp Channel", channelModeNames, 0);

    return layout;
}
} // namespace orvo
