#include "Tape.h"

#include "AtomicMax.h"
#include "BiquadPair.h"
#include "BranchFree.h"
#include "FastTanh.h"
#include "TapeSpeeds.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

void Tape::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    sampleRate = 2.0 * hostRate;
    clearHistory();
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 6.0 / sampleRate));
    speed = -1; // the next parameter mapping designs the filters
    drivePeak.store (0.0f);
    shaped.assign (static_cast<size_t> (2 * 2 * preparedBlock), 0.0f);
}

void Tape::clearHistory() noexcept
{
    oversampler.reset();
    for (auto& ch : channels)
    {
        ch.emphasis.reset();
        ch.deEmphasis.reset();
        ch.headBump.reset();
        ch.rollOff.reset();
        ch.dcIn = 0.0f;
        ch.dcOut = 0.0f;
    }
}

float Tape::driveGainFor (float drivePercent) noexcept
{
    return std::pow (10.0f, (0.16f * drivePercent) * 0.05f);
}

float Tape::biasFor (float drivePercent) noexcept
{
    return std::clamp (drivePercent * 0.01f, 0.0f, 1.0f) * 0.12f;
}

BiquadCoeffs Tape::headBumpFor (double rate, int speed, float bumpPercent) noexcept
{
    const auto s = (size_t) std::clamp (speed, 0, 2);
    return BiquadCoeffs::make (EqType::bell, rate, tapeSpeeds::bumpHz[s], 0.9, 0.03 * bumpPercent);
}

BiquadCoeffs Tape::rollOffFor (double rate, int speed) noexcept
{
    const auto s = (size_t) std::clamp (speed, 0, 2);
    return BiquadCoeffs::make (EqType::highCut, rate, tapeSpeeds::rollHz[s], 0.6, 0.0);
}

void Tape::resetState() noexcept
{
    clearHistory();
    dryPath.reset();
}

// Per oversampled sample x of each channel: e = emphasis (x); d = e x drive / 4;
// s = (tanh (bias + d) - tanh (bias)) / (1 - tanh (bias)^2) x 4 / drive;
// r = rollOff (headBump (deEmphasis (s))); o = DC-blocked r; out = x + (o - x) x mix.
// Run in three passes (filters, curve, filters) so the curve loop vectorises
// and the filter loops carry both channels side by side.
void Tape::processOversampled (float* first, float* second, int count) noexcept
{
    using namespace branchfree;
    float* shapedFirst = shaped.data();
    float* shapedSecond = shaped.data() + 2 * preparedBlock;
    auto& c0 = channels[0];
    auto& c1 = channels[1];

    BiquadPair emphasis;
    emphasis.load (c0.emphasis, c1.emphasis);
    for (int i = 0; i < count; ++i)
    {
        const DoublePair e = emphasis.process (makePair (first[i], second[i]));
        shapedFirst[i] = static_cast<float> (e[0]);
        shapedSecond[i] = static_cast<float> (e[1]);
    }
    emphasis.store (c0.emphasis, c1.emphasis);

    // tanh (bias) is constant over the piece: the offset the curve removes and
    // the slope at rest it is normalised by.
    const float drive = driveGain;
    const float restLevel = fastTanh (bias);
    const float restSlope = 1.0f - restLevel * restLevel;
    uint32_t peakBits = 0; // of |d|, over both channels whatever the flags
    for (float* s : { shapedFirst, shapedSecond })
    {
        for (int i = 0; i < count; ++i)
        {
            const float d = s[i] * drive * 0.25f;
            s[i] = saturate (s[i], drive, bias, restLevel, restSlope);
            peakBits = std::max (peakBits, bitsOf (d) & ~signBit);
        }
    }
    piecePeak = std::max (piecePeak, fromBits (peakBits));

    BiquadPair deEmphasis, headBump, rollOff;
    deEmphasis.load (c0.deEmphasis, c1.deEmphasis);
    headBump.load (c0.headBump, c1.headBump);
    rollOff.load (c0.rollOff, c1.rollOff);
    const float wet = mix;
    float dcIn0 = c0.dcIn, dcOut0 = c0.dcOut, dcIn1 = c1.dcIn, dcOut1 = c1.dcOut;
    for (int i = 0; i < count; ++i)
    {
        const DoublePair r = rollOff.process (headBump.process (deEmphasis.process (makePair (shapedFirst[i], shapedSecond[i]))));
        const float r0 = static_cast<float> (r[0]);
        const float r1 = static_cast<float> (r[1]);
        const float o0 = dcCoeff * dcOut0 + (r0 - dcIn0);
        const float o1 = dcCoeff * dcOut1 + (r1 - dcIn1);
        dcIn0 = r0;
        dcOut0 = o0;
        dcIn1 = r1;
        dcOut1 = o1;
        first[i] = first[i] + (o0 - first[i]) * wet;
        second[i] = second[i] + (o1 - second[i]) * wet;
    }
    deEmphasis.store (c0.deEmphasis, c1.deEmphasis);
    headBump.store (c0.headBump, c1.headBump);
    rollOff.store (c0.rollOff, c1.rollOff);
    c0.dcIn = dcIn0;
    c0.dcOut = dcOut0;
    c1.dcIn = dcIn1;
    c1.dcOut = dcOut1;
}

void Tape::process (float* first, float* second, int numSamples) noexcept
{
    piecePeak = 0.0f;
    runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples, processFirst, processSecond,
                    [this] (float* up0, float* up1, int count) noexcept { processOversampled (up0, up1, count); },
                    [this]() noexcept { clearHistory(); });

    if (piecePeak > 0.0f)
        storeMax (drivePeak, piecePeak);
}

} // namespace orvo
