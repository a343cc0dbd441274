/*
 * Saturates a stereo signal in three frequency bands at twice the host rate. process hands the
 * piece to runOversampled with two callbacks: processOversampled, which splits, shapes, sums and
 * DC-blocks the raised signal, and clearHistory, which silences the filters. The crossover and the
 * dcIn/dcOut pairs carry over from call to call, and processSample advances the same ones, so both
 * routes continue one history. prepare has to run before either.
 */
#include "Exciter.h"

#include "BranchFree.h"
#include "FastAtan.h"
#include "FastTanh.h"
#include "FiniteState.h"
#include "StereoSplit.h"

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
    // Both halves share one fastTanh call, with masks choosing the scaling. h = 1 gives about
    // 0.762, h = -1 gives tanh (-1.6) / 1.6, about -0.576.
    const uint32_t negative = maskIf (isNegative (h));
    const float t = fastTanh (select (negative, 1.6f * h, h));
    return select (negative, t / 1.6f, t);
}

// The factors pi/2 inside and 2/pi outside give slope 1 at 0 and limits of +-1; h = 1 gives about
// 0.639.
inline float tapeCurve (float h) noexcept { return fastAtan (1.5707963f * h) * 0.63661975f; }

inline float retroCurve (float h) noexcept
{
    using namespace branchfree;
    const float magnitude = fromBits (bitsOf (h) & ~signBit);
    // Held at +-1, where the cubic peaks at 1.5 (1 - 1/3) = 1 with slope 0, so the flat part joins
    // without a corner. Unclamped, the cubic would fold back. A NaN fails the comparison and
    // passes on as h.
    const float c = select (maskIf (aboveButNotNaN (magnitude, 1.0f)), withSignOf (1.0f, h), h);
    return 1.5f * (c - c * c * c / 3.0f);
}

// Blends one band with its curve, as processSample does for one sample.
template <typename Curve>
void blendBand (float* v, int count, float drive, float amount, float mix, Curve curve) noexcept
{
    // Dividing by the drive inside blend undoes the gain put in before the curve. With the warm
    // curve, v = 0.5, drive 2, amount 0.5 and mix 1: tanh (1) / 2 is about 0.381, and halfway
    // there from 0.5 is about 0.440.
    for (int i = 0; i < count; ++i)
        v[i] = Exciter::blend (v[i], curve (v[i] * drive), drive, amount, mix);
}

} // namespace

void Exciter::prepare (double hostRate, int maxBlock)
{
    preparedBlock = std::max (maxBlock, 1);
    prepareOversampled (oversampler, dryPath, hostRate, preparedBlock);
    crossover.prepare (2.0 * hostRate);
    // Pole of the DC blocker for a corner near 8 Hz, worked out at the doubled rate because the
    // blocker runs before decimation. At a 48 kHz host rate it is about 0.99948.
    dcCoeff = static_cast<float> (std::exp (-2.0 * 3.14159265358979323846 * 8.0 / (2.0 * hostRate)));
    dcIn[0] = dcIn[1] = dcOut[0] = dcOut[1] = 0.0f;
}

// Leaves dryPath untouched; resetState clears that as well.
void Exciter::clearHistory() noexcept
{
    oversampler.reset();
    finitestate::clear (crossover);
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

float Exciter::driveGainFor (float amountPercent) noexcept
{
    // 50 percent is 6 dB, a gain of about 2; 100 percent is 12 dB, about 3.98. The result is above
    // zero, as blend's division needs.
    return std::pow (10.0f, (amountPercent * 0.12f) * 0.05f);
}

float Exciter::processSample (int channel, float x) noexcept
{
    float band[3];
    crossover.split (channel, x, band[0], band[1], band[2]);

    // A channel that isn't wanted still passes the crossover and DC blocker, so it gets the same
    // filtering and its states stay current.
    const bool wanted = channel == 0 ? processFirst : processSecond;
    if (wanted)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (amount[k] > 0.0f)
                band[k] = shape (mode[k], band[k], driveGain[k], amount[k], mix);
        }
    }

    const float u = band[0] + band[1] + band[2];
    // A constant input makes the difference zero, and the remaining output decays by dcCoeff per
    // sample.
    const float out = dcCoeff * dcOut[channel] + (u - dcIn[channel]);
    dcIn[channel] = u;
    dcOut[channel] = out;
    return out;
}

void Exciter::processOversampled (float* first, float* second, int count) noexcept
{
    // Bounds the band buffers on the stack, whatever the count: 300 samples go through as 128, 128
    // and 44.
    constexpr int chunk = 128;
    float bands[2][3][chunk]; // per channel the low, mid and high band
    const bool wanted[2] = { processFirst, processSecond };

    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min (chunk, count - start);
        float* a = first + start;
        float* b = second + start;
        splitStereo (crossover, a, b, n, bands[0], bands[1]);

        // The curves, on the bands of the channels the module works on.
        for (int c = 0; c < 2; ++c)
        {
            for (int k = 0; k < 3; ++k)
            {
                // Written as a negated comparison, so a NaN amount skips the band too, as in
                // processSample.
                if (! wanted[c] || ! (amount[k] > 0.0f))
                    continue;
                float* v = bands[c][k];
                // The curve is chosen once per band and chunk, which keeps the choice out of the
                // sample loop.
                switch (mode[k])
                {
                    case 0: blendBand (v, n, driveGain[k], amount[k], mix, warmCurve); break;
                    case 1: blendBand (v, n, driveGain[k], amount[k], mix, tubeCurve); break;
                    case 2: blendBand (v, n, driveGain[k], amount[k], mix, tapeCurve); break;
                    default: blendBand (v, n, driveGain[k], amount[k], mix, retroCurve); break;
                }
            }
        }

        // Band sum and DC blocker, both channels side by side.
        float in0 = dcIn[0], out0 = dcOut[0], in1 = dcIn[1], out1 = dcOut[1];
        for (int i = 0; i < n; ++i)
        {
            const float u0 = bands[0][0][i] + bands[0][1][i] + bands[0][2][i];
            const float u1 = bands[1][0][i] + bands[1][1][i] + bands[1][2][i];
            out0 = dcCoeff * out0 + (u0 - in0);
            out1 = dcCoeff * out1 + (u1 - in1);
            in0 = u0;
            in1 = u1;
            a[i] = out0;
            b[i] = out1;
        }
        // The next chunk starts from these values, so chunk borders leave no step in the output.
        dcIn[0] = in0;
        dcOut[0] = out0;
        dcIn[1] = in1;
        dcOut[1] = out1;
    }
}

void Exciter::process (float* first, float* second, int numSamples) noexcept
{
    runOversampled (oversampler, dryPath, preparedBlock, first, second, numSamples, processFirst, processSecond,
                    [this] (float* up0, float* up1, int count) noexcept { processOversampled (up0, up1, count); },
                    [this]() noexcept { clearHistory(); });
}

} // namespace orvo
