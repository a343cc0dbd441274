#pragma once

#include <vector>

namespace orvo
{

// The allpass coefficients of one polyphase half-band lowpass: the branch fed
// with the even samples and the one fed with the odd samples (the branch that
// sits behind the filter's z^-1). Each section is (a + z^-2) / (1 + a z^-2)
// at the higher rate, that is a first-order allpass at the lower one.
struct HalfBandAllpasses
{
    std::vector<float> direct, delayed;
};

// One 2x stage of juce::dsp::Oversampling<float> with
// filterHalfBandPolyphaseIIR at maximum quality: the interpolating and the
// decimating filter it designs, and the latency it states for the pair, in
// samples of the stage's lower rate.
struct HalfBandStageDesign
{
    HalfBandAllpasses up, down;
    float latency = 0.0f;
};

// Stage `index` (0 is the one at the host rate) as JUCE designs it, with the
// same transition widths, stopband levels and latency estimate, so that an
// oversampler built on it gives the same output and states the same delay.
HalfBandStageDesign steepHalfBandStage (int index);

} // namespace orvo
