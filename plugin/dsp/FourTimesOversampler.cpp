#include "FourTimesOversampler.h"

#include <cmath>
#include <cstring>

namespace orvo
{

namespace
{
using Lanes = FourTimesOversampler::Lanes;

template <size_t sections>
void fill (FourTimesOversampler::AllpassCascade<sections>& cascade, const HalfBandAllpasses& allpasses)
{
    jassert (allpasses.direct.size() <= sections && allpasses.delayed.size() <= sections);
    for (size_t k = 0; k < sections; ++k)
    {
        const float direct = k < allpasses.direct.size() ? allpasses.direct[k] : 1.0f;
        const float delayed = k < allpasses.delayed.size() ? allpasses.delayed[k] : 1.0f;
        cascade.coefficient[k] = Lanes { direct, delayed, direct, delayed };
        cascade.state[k] = Lanes {};
    }
}

template <size_t sections>
void clear (FourTimesOversampler::AllpassCascade<sections>& cascade) noexcept
{
    for (auto& s : cascade.state)
        s = Lanes {};
}

// One sample per lane through the cascade, with JUCE's order of operations so
// that every lane rounds as JUCE's scalar loop does.
template <size_t sections>
inline Lanes run (const Lanes (&a)[sections], Lanes (&state)[sections], Lanes x) noexcept
{
    for (size_t k = 0; k < sections; ++k)
    {
        const Lanes y = a[k] * x + state[k];
        state[k] = x - a[k] * y;
        x = y;
    }
    return x;
}

// Each channel's delayed branch moved onto its direct lane.
inline Lanes delayedOntoDirect (Lanes v) noexcept
{
    return __builtin_shufflevector (v, v, 1, 1, 3, 3);
}
} // namespace

FourTimesOversampler::FourTimesOversampler()
{
    const HalfBandStageDesign first = steepHalfBandStage (0), second = steepHalfBandStage (1);
    fill (firstUp, first.up);
    fill (secondUp, second.up);
    fill (secondDown, second.down);
    fill (firstDown, first.down);

    // As juce::dsp::Oversampling adds up its stages' latencies and tops them
    // up to a whole number with a delay of 0.618 to 1.618 samples.
    uncompensatedLatency = first.latency / 2.0f;
    uncompensatedLatency += second.latency / 4.0f;
    fractionalDelay = 1.0f - (uncompensatedLatency - std::floor (uncompensatedLatency));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    // JUCE's Thiran delay line takes such a delay whole as the allpass's
    // fraction, reading the newest sample and the one before.
    fractionalDelayOn = fractionalDelay > 0.0f;
    thiranAlpha = (1.0f - fractionalDelay) / (1.0f + fractionalDelay);
}

void FourTimesOversampler::initProcessing (size_t maxBlock)
{
    preparedBlock = maxBlock;
    upFirst.assign (4 * maxBlock, 0.0f);
    upSecond.assign (4 * maxBlock, 0.0f);
    reset();
}

void FourTimesOversampler::reset() noexcept
{
    clear (firstUp);
    clear (secondUp);
    clear (secondDown);
    clear (firstDown);
    firstDownDelayed = secondDownDelayed = Lanes {};
    thiranInput = thiranOutput = Lanes {};
}

juce::dsp::AudioBlock<float> FourTimesOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    jassert (input.getNumChannels() == 2 && input.getNumSamples() <= preparedBlock);
    const size_t n = input.getNumSamples();
    const float* first = input.getChannelPointer (0);
    const float* second = input.getChannelPointer (1);
    float* upA = upChannels[0] = upFirst.data();
    float* upB = upChannels[1] = upSecond.data();

    // Local copies, so that the states stay in registers through the loop.
    auto a1 = firstUp;
    auto a2 = secondUp;
    for (size_t i = 0; i < n; ++i)
    {
        // Both branches of the first stage give the even and odd samples at 2x;
        // each of those goes through both branches of the second stage.
        const Lanes twice = run (a1.coefficient, a1.state, Lanes { first[i], first[i], second[i], second[i] });
        const Lanes even = run (a2.coefficient, a2.state, __builtin_shufflevector (twice, twice, 0, 0, 2, 2));
        const Lanes odd = run (a2.coefficient, a2.state, __builtin_shufflevector (twice, twice, 1, 1, 3, 3));

        const Lanes outFirst = __builtin_shufflevector (even, odd, 0, 1, 4, 5);
        const Lanes outSecond = __builtin_shufflevector (even, odd, 2, 3, 6, 7);
        std::memcpy (upA + 4 * i, &outFirst, sizeof outFirst);
        std::memcpy (upB + 4 * i, &outSecond, sizeof outSecond);
    }
    firstUp = a1;
    secondUp = a2;

    return juce::dsp::AudioBlock<float> (upChannels, 2, 4 * n);
}

void FourTimesOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    jassert (output.getNumChannels() == 2 && output.getNumSamples() <= preparedBlock);
    const size_t n = output.getNumSamples();
    float* first = output.getChannelPointer (0);
    float* second = output.getChannelPointer (1);
    const float* upA = upFirst.data();
    const float* upB = upSecond.data();

    auto a2 = secondDown;
    auto a1 = firstDown;
    Lanes delayed2 = secondDownDelayed, delayed1 = firstDownDelayed;
    Lanes thiranIn = thiranInput, thiranOut = thiranOutput;
    const Lanes alpha = Lanes {} + thiranAlpha;
    const Lanes half = Lanes {} + 0.5f;

    for (size_t i = 0; i < n; ++i)
    {
        Lanes fromFirst, fromSecond;
        std::memcpy (&fromFirst, upA + 4 * i, sizeof fromFirst);
        std::memcpy (&fromSecond, upB + 4 * i, sizeof fromSecond);

        // The second stage: the even 4x sample into the direct branch, the odd
        // one into the delayed branch; the output adds the direct branch to
        // the delayed one of the sample before, halved.
        const Lanes early = run (a2.coefficient, a2.state, __builtin_shufflevector (fromFirst, fromSecond, 0, 1, 4, 5));
        const Lanes twiceEven = (delayedOntoDirect (delayed2) + early) * half;
        const Lanes late = run (a2.coefficient, a2.state, __builtin_shufflevector (fromFirst, fromSecond, 2, 3, 6, 7));
        const Lanes twiceOdd = (delayedOntoDirect (early) + late) * half;
        delayed2 = late;

        // The first stage on the two 2x samples, then the fractional delay.
        const Lanes host = run (a1.coefficient, a1.state, __builtin_shufflevector (twiceEven, twiceOdd, 0, 4, 2, 6));
        Lanes y = (delayedOntoDirect (delayed1) + host) * half;
        delayed1 = host;

        if (fractionalDelayOn)
        {
            const Lanes delayedY = thiranIn + alpha * (y - thiranOut);
            thiranIn = y;
            thiranOut = delayedY;
            y = delayedY;
        }

        first[i] = y[0];
        second[i] = y[2];
    }

    secondDown = a2;
    firstDown = a1;
    secondDownDelayed = delayed2;
    firstDownDelayed = delayed1;
    thiranInput = thiranIn;
    thiranOutput = thiranOut;
}

} // namespace orvo
