#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace orvo
{
// Pointers to the raw parameter values the audio path reads, looked up once
// when the processor is built, so that a block reads plain atomics and never
// composes an identifier or searches the parameter tree.
struct ParameterRefs
{
    using Ref = const std::atomic<float>*;

    struct EqBand { Ref on, type, chan, freq, gain, q, dyn, thresh, range; };
    struct DynBand { Ref thresh, ratio, attack, release, gain; };
    struct ExcBand { Ref amount, mode; };
    struct TrBand { Ref attack, sustain; };

    explicit ParameterRefs (juce::AudioProcessorValueTreeState& apvts);

    // Identifiers the layout did not hold; their refs read a constant 0.
    int missing = 0;

    Ref inputGain, outputGain;

    EqBand eq[8];

    Ref dynXover1, dynXover2, dynKnee, dynMix, dynChan;
    DynBand dyn[3];

    Ref excXover1, excXover2, excMix, excChan;
    ExcBand exc[3];

    Ref imgXover1, imgXover2, imgWidth[3], imgMonoOn, imgMonoFreq;

    Ref leFreq, leSub, lePunch, leSustain, leHarm, leChan;

    Ref clipDrive, clipCeiling, clipSoft, clipChan;

    Ref trXover1, trXover2, trChan;
    TrBand tr[3];

    Ref tapeDrive, tapeMix, tapeSpeed, tapeBump, tapeHigh, tapeChan;

    Ref vcMode, vcThresh, vcRatio, vcAttack, vcRelease, vcMakeup, vcMix, vcHpf, vcChan;

    Ref resAmount, resSens, resFocus, resSpeed, resLo, resHi, resChan;

    Ref matchAmount, matchChan;

    Ref maxThreshold, maxCeiling, maxMode, maxTruePeak, maxLink, maxQuality, maxRelease;
};

// Relaxed load of a raw parameter value.
inline float read (ParameterRefs::Ref ref) noexcept
{
    return ref->load (std::memory_order_relaxed);
}
} // namespace orvo
