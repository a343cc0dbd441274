#pragma once

#include "HalfBandDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvo
{

// Stereo 4x oversampling with the filters, fractional delay and stated
// latency of juce::dsp::Oversampling<float> (2 channels, 2 stages,
// filterHalfBandPolyphaseIIR, maximum quality, integer latency), and the same
// calls, so that it stands in for it. JUCE runs each channel, each branch
// and each stage through the block on its own; here one four-lane vector
// carries both branches of both channels (first direct, first delayed,
// second direct, second delayed) and each host sample goes through all
// stages at once, so the stages' recurrences overlap.
class FourTimesOversampler
{
public:
    typedef float Lanes __attribute__ ((vector_size (16)));

    // A cascade of first-order allpasses, one per lane. A branch with fewer
    // sections than the other is padded with a = 1, which with its state at
    // 0 passes the sample through unchanged.
    template <size_t sections>
    struct AllpassCascade
    {
        Lanes coefficient[sections];
        Lanes state[sections];
    };

    // Sections per stage (the longer branch), as JUCE's design gives them.
    static constexpr size_t firstUpSections = 4, secondUpSections = 3, secondDownSections = 2, firstDownSections = 3;

    AllpassCascade<firstUpSections> firstUp;
    AllpassCascade<secondUpSections> secondUp;
    AllpassCascade<secondDownSections> secondDown;
    AllpassCascade<firstDownSections> firstDown;
    Lanes firstDownDelayed {}, secondDownDelayed {}; // each stage's last delayed-branch output

    // The fractional delay after decimation: a first-order Thiran allpass
    // y[n] = x[n-1] + alpha (x[n] - y[n-1]), as JUCE's DelayLine runs it.
    bool fractionalDelayOn = false;
    float thiranAlpha = 0.0f;
    Lanes thiranInput {}, thiranOutput {};

    float uncompensatedLatency = 0.0f, fractionalDelay = 0.0f;

    std::vector<float> upFirst, upSecond;
    float* upChannels[2] {};

    FourTimesOversampler();

    // Sizes the oversampled buffers for pieces of up to maxBlock host samples
    // and clears the filters.
    void initProcessing (size_t maxBlock);

    // Clears every filter state and the fractional delay.
    void reset() noexcept;

    // The delay in host samples, a whole number up to float rounding.
    float getLatencyInSamples() const noexcept { return uncompensatedLatency + fractionalDelay; }

    // Interpolates the two channels of input (at most maxBlock samples) and
    // returns the oversampled block, which stays valid until the next call.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Decimates the oversampled block back into output's two channels.
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    size_t preparedBlock = 0;
};

} // namespace orvo
