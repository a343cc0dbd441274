#include "Exciter.h"

#include "BiquadPair.h"
#include "BranchFree.h"
#include "FastAtan.h"
#include "FastTanh.h"

#include <algorithm>
#include <cmath>

namespace orvo
{

namespace
{
// The four curves. Each keeps a NaN a NaN, so a poisoned filter shows at the output.
inline float warmCurve (float h) noexcept { return fastTanh (h); }

inline float tubeCurve (float h) noexcept
{
    // tanh (h) for h >= 0, tanh (1.6 h) / 1.6 below: same slope at 0, but the
    // negative half levels off at -1 / 1.6, so the curve is lopsided.
    using namespace branchfree;
    const uint32_t negative = maskIf (isNegative (h));
    const float t = fastTanh (select (negative, 1.6f * h, h));
    return select (negative, t / 1.6f, t);
}

inline float tapeCurve (float h) noexcept { return fastAtan (1.5707963f * h) * 0.63661975f; }

inline float retroCurve (float h) noexcept
{
    using namespace branchfree;
    const float magnitude = fromBits (bitsOf (h) & ~signBit);
    const float c = select (maskIf (aboveButNotNaN (magnitude, 1.0f)), withSignOf (1.0f, h), h);
    return 1.5f * (c - c * c * c / 3.0f);
}

// Blends one band with its curve, as processSample does for one sample.
template <typename Curve>
void blendBand (float* v, int count, float drive, float amount, float mix, Curve curve) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float y = curve (v[i] * drive);
        v[i] = v[i] + (y / drive - v[i]) * amount * mix;
    }
}

// Crossover3::split for both channels over a block, the same stages in the
// same order, with the two channels side by side.
void splitBlock (Crossover3& crossover, const float* first, const float* second, int count,
                 float* low[2], float* mid[2], float* high[2]) noexcept
{
    auto& c0 = crossover.channels[0];
    auto& c1 = crossover.channels[1];
    BiquadPair lowPass1[2], highPass1[2], lowPass2[2], highPass2[2], compLowPass[2], compHighPass[2];
    for (int s = 0; s < 2; ++s)
    {
        lowPass1[s].load (c0.lowPass1[s], c1.lowPass1[s]);
        highPass1[s].load (c0.highPass1[s], c1.highPass1[s]);
        lowPass2[s].load (c0.lowPass2[s], c1.lowPass2[s]);
        highPass2[s].load (c0.highPass2[s], c1.highPass2[s]);
        compLowPass[s].load (c0.compLowPass[s], c1.compLowPass[s]);
        compHighPass[s].load (c0.compHighPass[s], c1.compHighPass[s]);
    }

    for (int i = 0; i < count; ++i)
    {
        const DoublePair x = makePair (first[i], second[i]);
        const DoublePair lowRaw = lowPass1[1].process (lowPass1[0].process (x));
        const DoublePair rest = highPass1[1].process (highPass1[0].process (x));
        const DoublePair m = lowPass2[1].process (lowPass2[0].process (rest));
        const DoublePair h = highPass2[1].process (highPass2[0].process (rest));
        const DoublePair a = compLowPass[1].process (compLowPass[0].process (lowRaw));
        const DoublePair b = compHighPass[1].process (compHighPass[0].process (lowRaw));
        const DoublePair l = roundedToFloat (b + a); // a float sum, as in split

        for (int c = 0; c < 2; ++c)
        {
            low[c][i] = static_cast<float> (l[c]);
            mid[c][i] = static_cast<float> (m[c]);
            high[c][i] = static_cast<float> (h[c]);
        }
    }

    for (int s = 0; s < 2; ++s)
    {
        lowPass1[s].store (c0.lowPass1[s], c1.lowPass1[s]);
        highPass1[s].store (c0.highPass1[s], c1.highPass1[s]);
        lowPass2[s].store (c0.lowPass2[s], c1.lowPass2[s]);
        highPass2[s].store (c0.highPass2[s], c1.highPass2[s]);
        compLowPass[s].store (c0.compLowPass[s], c1.compLowPass[s]);
        compHighPass[s].store (c0.compHighPass[s], c1.compHighPass[s]);
    }
}
} // namespace

void Exciter::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    crossover.prepare (2.0 * hostRate);
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 8.0 / (2.0 * hostRate)));
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
    bands.assign (static_cast<size_t> (2 * 3 * 2 * preparedBlock), 0.0f);
}

void Exciter::clearHistory() noexcept
{
    oversampler.reset();
    for (auto& ch : crossover.channels)
        for (auto* stages : { ch.lowPass1, ch.highPass1, ch.lowPass2, ch.highPass2, ch.compLowPass, ch.compHighPass })
        {
            stages[0].reset();
            stages[1].reset();
        }
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
}

void Exciter::resetState() noexcept
{
    clearHistory();
    dryPath.reset();
}

float Exciter::curve (int curveMode, float h) noexcept
{
    switch (curveMode)
    {
        case 0: return warmCurve (h);
        case 1: return tubeCurve (h);
        case 2: return tapeCurve (h);
        default: return retroCurve (h);
    }
}

float Exciter::processSample (int channel, float x) noexcept
{
    float band[3];
    crossover.split (channel, x, band[0], band[1], band[2]);

    const bool wanted = channel == 0 ? processFirst : processSecond;
    if (wanted)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (amount[k] > 0.0f)
            {
                const float y = curve (mode[k], band[k] * driveGain[k]);
                band[k] = band[k] + (y / driveGain[k] - band[k]) * amount[k] * mix;
            }
        }
    }

    const float u = band[0] + band[1] + band[2];
    const float out = dcCoeff * dcOut[channel] + (u - dcIn[channel]);
    dcIn[channel] = u;
    dcOut[channel] = out;
    return out;
}

void Exciter::processOversampled (float* first, float* second, int count) noexcept
{
    float* channelBands[2][3];
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
            channelBands[c][k] = bands.data() + static_cast<size_t> ((c * 3 + k) * 2 * preparedBlock);
    float* low[2] = { channelBands[0][0], channelBands[1][0] };
    float* mid[2] = { channelBands[0][1], channelBands[1][1] };
    float* high[2] = { channelBands[0][2], channelBands[1][2] };

    splitBlock (crossover, first, second, count, low, mid, high);

    // The curves, on the bands of the channels the module works on.
    const bool wanted[2] = { processFirst, processSecond };
    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (! wanted[c] || ! (amount[k] > 0.0f))
                continue;
            float* v = channelBands[c][k];
            switch (mode[k])
            {
                case 0: blendBand (v, count, driveGain[k], amount[k], mix, warmCurve); break;
                case 1: blendBand (v, count, driveGain[k], amount[k], mix, tubeCurve); break;
                case 2: blendBand (v, count, driveGain[k], amount[k], mix, tapeCurve); break;
                default: blendBand (v, count, driveGain[k], amount[k], mix, retroCurve); break;
            }
        }
    }

    // Band sum and DC blocker, both channels side by side.
    float in0 = dcIn[0], out0 = dcOut[0], in1 = dcIn[1], out1 = dcOut[1];
    for (int i = 0; i < count; ++i)
    {
        const float u0 = low[0][i] + mid[0][i] + high[0][i];
        const float u1 = low[1][i] + mid[1][i] + high[1][i];
        out0 = dcCoeff * out0 + (u0 - in0);
        out1 = dcCoeff * out1 + (u1 - in1);
        in0 = u0;
        in1 = u1;
        first[i] = out0;
        second[i] = out1;
    }
    dcIn[0] = in0;
    dcOut[0] = out0;
    dcIn[1] = in1;
    dcOut[1] = out1;
}

void Exciter::process (float* first, float* second, int numSamples) noexcept
{
    if (dryPath.layoutSwitched (processFirst, processSecond))
    {
        // The history holds the other signal domain (left/right against mid/side).
        clearHistory();
        dryPath.clearRings();
    }

    const bool finite = runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples,
                                        processFirst, processSecond,
                                        [this] (float* up0, float* up1, int count) noexcept
                                        { processOversampled (up0, up1, count); });
    if (! finite)
        clearHistory();
}

} // namespace orvo
