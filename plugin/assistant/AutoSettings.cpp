/*
 * Turns what the meters and the band analyser have gathered into parameter values, a written
 * report and the start values for fine-tuning, in one straight pass. Measurements become zone
 * deviations, these become five clamped gains, and the same gains go both to the parameters and to
 * the report, so the sentences quote the values that were set. The state changes last, once the
 * settings and counters for the next phase are in place.
 */
#include "../PluginProcessor.h"
#include "../Identifiers.h"
#include "AssistantPhase.h"
#include "AssistantText.h"
#include "Measurements.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The end of the assistant's listening phase: the track's octave zones are
// compared with the target curve and its loudness with the target loudness,
// seven modules are set by fixed rules, and every decision is explained.
namespace orvo
{
namespace
{
    // One parameter write. The value is in the parameter's own unit, such as 90.0 for a frequency
    // in Hz, and switches and choices travel as floats too, so one list can mix them.
    struct Setting
    {
        juce::String identifier;
        float plainValue;
    };

    // The imager's widths have no helper in the identifiers: band is zero-based.
    juce::String widthParam (int band) { return "img" + juce::String (band + 1) + "_width"; }

    constexpr float on = 1.0f, off = 0.0f;

    // Choice indices
    constexpr float bell = 0.0f, lowShelf = 1.0f, highShelf = 2.0f, lowCut = 3.0f;
    // Both are 0 because they index different parameters: warm is an exciter mode, clean a limiter
    // mode.
    constexpr float warm = 0.0f, clean = 0.0f;

    // How far a change must go before a line reports it as a correction.
    constexpr float audibleChangeDb = 0.3f;
} // namespace

// The target and all measurements are copied into locals before the first parameter is written, so
// every rule below works from the same snapshot.
void OrvoMasterProcessor::finishSourceAnalysis()
{
    const TechnoProfile target = currentTargetProfile();
    // Without a measurement this is -100. The clamps further down then take over: the compressor
    // thresholds stop at -60 dB and, with a target of -8 LUFS, the limiter threshold stops at -24
    // dB.
    const float src = assistant::readLoudness (inputMeter.integrated);

    float levels[assistant::numBands];
    float zones[assistant::numZones];
    assistant::bandLevels (bandAnalyzer, levels);
    assistant::zoneLevels (levels, zones);

    float deviation[assistant::numZones];
    assistant::alignedDeviations (zones, target.curve, deviation);

    // Zones are paired into the ranges the equalizer bands act on. Zone 5 gets no correction of
    // its own; it only counts toward the middle that the alignment subtracts.
    const float dSub = deviation[0];
    const float dBass = (deviation[1] + deviation[2]) * 0.5f;
    const float dLowMid = (deviation[3] + deviation[4]) * 0.5f;
    const float dPresence = (deviation[6] + deviation[7]) * 0.5f;
    const float dAir = (deviation[8] + deviation[9]) * 0.5f;

    // A vinyl cut cannot take a bright top end.
    const float maxBoost = target.vinyl ? 1.0f : 4.0f;
    // Gains oppose the deviation and correct only part of it. Here the factor is a half, so 4 dB
    // too much sub gives -2 dB, and the limit of 3 dB is reached at a deviation of 6 dB.
    const float subChange = juce::jlimit (-3.0f, 3.0f, -0.5f * dSub);
    // A top end more than 2 dB under the target also gets 10 points more exciter, except for
    // vinyl, where extra highs are unwanted.
    const bool dullTop = dAir < -2.0f && ! target.vinyl;
    const float excHigh = juce::jlimit (0.0f, 40.0f, target.exciterHighs + (dullTop ? 10.0f : 0.0f));

    const float bassGain = juce::jlimit (-4.0f, 4.0f, -0.6f * dBass);
    const float lowMidGain = juce::jlimit (-2.5f, 2.5f, -0.5f * dLowMid);
    const float presenceGain = juce::jlimit (-2.5f, 2.5f, -0.5f * dPresence);
    // The upper limit alone depends on the medium: with dAir at -5 the rule asks for +3 dB, which
    // vinyl reduces to +1 dB. Cuts may reach -4 dB in either case.
    const float airGain = juce::jlimit (-4.0f, maxBoost, -0.6f * dAir);
    const float lowCutHz = target.vinyl ? 30.0f : 22.0f;

    // Writes the settings one by one in list order.
    const auto apply = [this] (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            setParameterFromAssistant (s.identifier, s.plainValue);
    };

    // Equalizer; bands 4 and 6 keep everything but their gain.
    apply ({
        { id::eqOn, on },
        { id::eq (0, "on"), on }, { id::eq (0, "type"), lowCut }, { id::eq (0, "freq"), lowCutHz }, { id::eq (0, "q"), 0.71f },
        { id::eq (1, "on"), on }, { id::eq (1, "type"), lowShelf }, { id::eq (1, "freq"), 90.0f }, { id::eq (1, "q"), 0.71f }, { id::eq (1, "gain"), bassGain },
        { id::eq (2, "on"), on }, { id::eq (2, "type"), bell }, { id::eq (2, "freq"), 320.0f }, { id::eq (2, "q"), 0.8f }, { id::eq (2, "gain"), lowMidGain },
        { id::eq (3, "gain"), 0.0f },
        { id::eq (4, "on"), on }, { id::eq (4, "type"), bell }, { id::eq (4, "freq"), 2800.0f }, { id::eq (4, "q"), 0.8f }, { id::eq (4, "gain"), presenceGain },
        { id::eq (5, "gain"), 0.0f },
        { id::eq (6, "on"), on }, { id::eq (6, "type"), highShelf }, { id::eq (6, "freq"), 10000.0f }, { id::eq (6, "q"), 0.71f }, { id::eq (6, "gain"), airGain },
        { id::eq (7, "on"), off },
    });

    // Drops the sentences of an earlier run, so the report describes this one only.
    reportLines.clear();
    explain ("Bass (60-125 Hz)", dBass, bassGain, "Low shelf at 90 Hz");
    explain ("Low mids (250-500 Hz)", dLowMid, lowMidGain, "Bell at 320 Hz");
    explain ("Presence (2-4 kHz)", dPresence, presenceGain, "Bell at 2.8 kHz");
    explain ("Air (8-16 kHz)", dAir, airGain, "High shelf at 10 kHz");
    explain ("Sub (around 30 Hz)", dSub, subChange, "Low End sub level");
    reportLines.add ("Rumble: low cut at " + juce::String (target.vinyl ? 30 : 22)
                     + " Hz removes energy below what speakers can play.");

    // Compressor thresholds sit just under the track's loudness; the outer
    // bands get a slightly gentler ratio.
    const float outerRatio = std::max (target.ratio - 0.1f, 1.0f);
    // For a track at -14 LUFS the low, mid and high bands get -16, -18 and -24 dB.
    const auto thresholdBelowSource = [src] (float dB) { return juce::jlimit (-60.0f, 0.0f, src - dB); };

    // The clipper is set through its ceiling while its drive stays at 0: a larger clip amount
    // lowers the ceiling toward the target's. With a target ceiling of -1 dB and an amount of 1.5,
    // the margin is 2.5 and the ceiling 1.5 dB.
    apply ({
        { id::leOn, on }, { id::leFreq, 120.0f }, { id::lePunch, target.lePunch }, { id::leSustain, target.leSustain },
        { id::leHarm, target.leHarm }, { id::leSub, subChange },

        { id::dynOn, on }, { id::dynKnee, 10.0f }, { id::dynMix, 100.0f }, { id::dynX1, 150.0f }, { id::dynX2, 4000.0f },
        { id::dyn (0, "thresh"), thresholdBelowSource (2.0f) }, { id::dyn (0, "ratio"), outerRatio },
        { id::dyn (0, "attack"), 40.0f }, { id::dyn (0, "release"), 200.0f }, { id::dyn (0, "gain"), 0.0f },
        { id::dyn (1, "thresh"), thresholdBelowSource (4.0f) }, { id::dyn (1, "ratio"), target.ratio },
        { id::dyn (1, "attack"), 20.0f }, { id::dyn (1, "release"), 120.0f }, { id::dyn (1, "gain"), 0.0f },
        { id::dyn (2, "thresh"), thresholdBelowSource (10.0f) }, { id::dyn (2, "ratio"), outerRatio },
        { id::dyn (2, "attack"), 20.0f }, { id::dyn (2, "release"), 120.0f }, { id::dyn (2, "gain"), 0.0f },

        { id::excOn, excHigh > 0.0f ? on : off }, { id::exc (0, "amount"), 0.0f }, { id::exc (1, "amount"), 0.0f },
        { id::exc (2, "amount"), excHigh }, { id::exc (2, "mode"), warm },

        { id::imgOn, on }, { widthParam (0), 0.0f }, { widthParam (1), target.midWidth }, { widthParam (2), target.highWidth },
        { id::imgMonoOn, on }, { id::imgMonoFreq, target.monoHz },

        { id::clipOn, target.clipAmount > 0.0f ? on : off }, { id::clipDrive, 0.0f }, { id::clipSoft, target.clipSoft },
        { id::clipCeiling, std::min (target.ceiling + juce::jlimit (1.0f, 3.5f, 4.0f - target.clipAmount), 3.0f) },
    });

    using assistant::oneDecimal;
    using assistant::wholeNumber;
    reportLines.add ("Dynamics: thresholds sit just under your track's level (" + oneDecimal (src)
                     + " LUFS), so the compressor only catches peaks. The low band has a slower attack to keep the kick's punch.");

    // Same condition as the exciter's switch above, so a module left off gets no sentence.
    if (excHigh > 0.0f)
        reportLines.add ("Exciter: " + wholeNumber (excHigh) + "% on the highs"
                         + (dullTop ? " (extra, because the top end was dull)." : "."));

    reportLines.add ("Stereo: everything below " + wholeNumber (target.monoHz)
                     + " Hz is mono so the kick and bass hit hard on club systems"
                     + (target.vinyl ? " and cut cleanly to vinyl." : "."));

    // The limiter starts from a threshold that roughly covers the loudness
    // gap; fine-tuning then measures the output and corrects it.
    apply ({
        { id::maxOn, on },
        { id::maxCeiling, target.ceiling },
        { id::maxTruePeak, on },
        { id::maxMode, clean },
        { id::maxRelease, target.lufs > -9.5f ? 60.0f : 100.0f },
        { id::maxThreshold, juce::jlimit (-24.0f, 0.0f, -1.1f * (target.lufs - src)) },
    });

    // Hand-over to fine-tuning at the next tick; the timer keeps running.
    sourceLufs = src;
    // Asks for a fresh output measurement, so that loudness gathered under the old settings does
    // not steer the tuning.
    outputMeter.resetRequested.store (true);
    tunePass = 0;
    tuneTicks = 0;
    assistantState = assistant::fineTuning;
}

// Adds one report sentence for a zone range. The deviation is what was measured, the change is the
// gain already worked out from it.
void OrvoMasterProcessor::explain (const juce::String& name, float deviation, float change, const juce::String& action)
{
    // Indices below the profile count are built-in targets; an index from there on stands for the
    // reference track.
    const juce::String targetPhrase = assistantTarget < (int) getTechnoProfiles().size()
                                          ? "a typical " + currentTargetProfile().name + " master"
                                          : juce::String ("your reference track");
    const float size = std::abs (deviation);
    using assistant::oneDecimal;

    // The test is on the gain, not the deviation: at a factor of 0.6, deviations under 0.5 dB fall
    // below it.
    if (std::abs (change) < audibleChangeDb)
    {
        // The floor keeps the sentence from claiming a closer match than 0.5 dB; a deviation of
        // 0.2 reads as "within 0.5 dB".
        reportLines.add (name + ": within " + oneDecimal (std::max (size, 0.5f)) + " dB of " + targetPhrase
                         + ", so left alone.");
        return;
    }

    // Size is unsigned, so the direction comes from the word. The plus sign is added by hand
    // because the formatter writes only a minus: 5 dB too much bass reads "5.0 dB more" and ends
    // in "-3.0 dB".
    reportLines.add (name + ": your track had " + oneDecimal (size) + " dB " + (deviation > 0.0f ? "more" : "less")
                     + " than " + targetPhrase + ". " + action + " " + (change > 0.0f ? "+" : "")
                     + oneDecimal (change) + " dB.");
}
} // namespace orvo
