#include "HalfBandDesign.h"

#include <juce_dsp/juce_dsp.h>

namespace orvo
{

namespace
{
using Design = juce::dsp::FilterDesign<float>;
using Polynomial = juce::dsp::Polynomial<float>;

// Numerator and denominator of a cascade of JUCE IIR sections, multiplied
// out in float.
void multiplyOut (const juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>& sections,
                  Polynomial& numerator, Polynomial& denominator)
{
    for (auto* section : sections)
    {
        const float* c = section->getRawCoefficients();
        if (section->getFilterOrder() == 1)
        {
            numerator = numerator.getProductWith (Polynomial ({ c[0], c[1] }));
            denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[2] }));
        }
        else
        {
            numerator = numerator.getProductWith (Polynomial ({ c[0], c[1], c[2] }));
            denominator = denominator.getProductWith (Polynomial ({ 1.0f, c[3], c[4] }));
        }
    }
}

// JUCE's latency figure for a half-band design: the phase delay, at a
// frequency of 0.0001 of the rate, of the whole filter written as one
// direct-form IIR in float. Worked out the same way, step for step, since the
// oversampler's fractional delay and stated latency follow from it.
float statedLatency (const Design::IIRPolyphaseAllpassStructure& structure)
{
    Polynomial numerator1 ({ 1.0f }), denominator1 ({ 1.0f }), numerator2 ({ 1.0f }), denominator2 ({ 1.0f });
    multiplyOut (structure.directPath, numerator1, denominator1);
    multiplyOut (structure.delayedPath, numerator2, denominator2);

    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> whole;
    whole.coefficients.clear();
    const float inversion = 1.0f / denominator[0];
    for (int i = 0; i <= numerator.getOrder(); ++i)
        whole.coefficients.add (numerator[i] * inversion);
    for (int i = 1; i <= denominator.getOrder(); ++i)
        whole.coefficients.add (denominator[i] * inversion);

    constexpr double frequency = 0.0001;
    return static_cast<float> (-whole.getPhaseForFrequency (frequency, 1.0) / (frequency * juce::MathConstants<double>::twoPi));
}

// The first section of the delayed path is the plain z^-1 that the polyphase
// form replaces by taking the odd samples.
HalfBandAllpasses allpassesOf (const Design::IIRPolyphaseAllpassStructure& structure)
{
    HalfBandAllpasses allpasses;
    for (int i = 0; i < structure.directPath.size(); ++i)
        allpasses.direct.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        allpasses.delayed.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
    return allpasses;
}
} // namespace

HalfBandStageDesign steepHalfBandStage (int index)
{
    // The widths and levels juce::dsp::Oversampling picks at maximum quality:
    // the stage at the host rate is twice as steep, each later one 10 dB laxer.
    const float firstStageFactor = index == 0 ? 0.5f : 1.0f;
    const auto up = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * firstStageFactor, -90.0f + 10.0f * static_cast<float> (index));
    const auto down = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * firstStageFactor, -75.0f + 10.0f * static_cast<float> (index));

    HalfBandStageDesign stage;
    stage.up = allpassesOf (up);
    stage.down = allpassesOf (down);
    stage.latency = statedLatency (up);
    stage.latency += statedLatency (down);
    return stage;
}

} // namespace orvo
