#include "LowEndAnalysis.h"

#include "dsp/BiquadCoeffs.h"
#include "dsp/BiquadPair.h"
#include "dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace orvo
{
namespace
{
constexpr float floorDb = -120.0f;
constexpr float kickFloorDb = -80.0f;
constexpr float energyFloorDb = -100.0f;
// The correlation filters settle over the oldest samples before they count.
constexpr int settleSamples = 2048;
} // namespace

LowEndAnalysis::LowEndAnalysis()
    : levels ((size_t) numBins, floorDb),
      fftData ((size_t) (2 * fftSize), 0.0f),
      left ((size_t) fftSize, 0.0f),
      right ((size_t) fftSize, 0.0f),
      window ((size_t) fftSize)
{
    // Symmetric Hann window.
    const double step = 2.0 * juce::MathConstants<double>::pi / (fftSize - 1);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (step * i));
}

void LowEndAnalysis::update (const ScopeBuffer& ring, double sampleRate, float takenActivityDb)
{
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return; // no bin width to measure with
    copyRing (ring);
    binHz = (float) (sampleRate / fftSize);
    updateSpectrum();
    updateKick();
    updateCorrelation (sampleRate);
    punchActivity = finiteOr (std::max (punchActivity * 0.85f, takenActivityDb), 0.0f);
}

void LowEndAnalysis::copyRing (const ScopeBuffer& ring)
{
    // The audio thread may be writing while we copy; a torn frame only
    // disturbs one picture. Non-finite samples count as silence so that no
    // NaN reaches the smoothed values.
    const int start = ring.writePos.load (std::memory_order_acquire);
    for (int i = 0; i < fftSize; ++i)
    {
        const int index = (start + i) & ScopeBuffer::mask;
        left[(size_t) i] = finiteOrSilence (ring.leftAt (index));
        right[(size_t) i] = finiteOrSilence (ring.rightAt (index));
    }
}

void LowEndAnalysis::updateSpectrum()
{
    std::fill (fftData.begin(), fftData.end(), 0.0f);
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f * window[(size_t) i];
    // Bin k comes out as the complex pair at 2k, 2k + 1.
    fft.performRealOnlyForwardTransform (fftData.data(), true);
    const auto* bins = reinterpret_cast<const std::complex<float>*> (fftData.data());

    // The display interpolates between a bin and the next one up to
    // highestHz; the kick and energy bands lie below it. The bins above would
    // cost a magnitude and a logarithm each for nothing shown.
    const int lastBin = std::min ((int) (highestHz / binHz) + 1, numBins - 1);
    double subSum = 0.0, bassSum = 0.0;
    for (int k = 1; k <= lastBin; ++k)
    {
        const float a = std::abs (bins[k]) * 4.0f / (float) fftSize;
        const float level = a > 0.0f ? std::max (20.0f * std::log10 (a), floorDb) : floorDb;
        // A spectrum that overflowed the transform starts again from the floor.
        float& smoothed = levels[(size_t) k];
        smoothed = finiteOr (smoothed < level ? level : smoothed + (level - smoothed) * 0.2f, floorDb);

        const float f = (float) k * binHz;
        const double power = (double) a * (double) a;
        if (f >= 20.0f && f < 60.0f)
            subSum += power;
        else if (f >= 60.0f && f < 250.0f)
            bassSum += power;
    }

    subDb = finiteOr (subDb + ((float) (10.0 * std::log10 (subSum + 1e-12)) - subDb) * 0.2f, energyFloorDb);
    bassDb = finiteOr (bassDb + ((float) (10.0 * std::log10 (bassSum + 1e-12)) - bassDb) * 0.2f, energyFloorDb);
}

void LowEndAnalysis::updateKick()
{
    // The highest local maximum of the smoothed spectrum between 30 and
    // 100 Hz above -80 dB, refined by a parabola through its neighbours.
    const int lo = std::max ((int) (30.0f / binHz), 1);
    const int hi = std::min ((int) (100.0f / binHz), numBins - 2);
    int peak = -1;
    float best = kickFloorDb;
    for (int k = lo; k <= hi; ++k)
    {
        const float level = levels[(size_t) k];
        if (level > best && level >= levels[(size_t) (k - 1)] && level >= levels[(size_t) (k + 1)])
        {
            peak = k;
            best = level;
        }
    }

    if (peak < 0)
    {
        kickHz = 0.0f;
        return;
    }

    const float a = levels[(size_t) (peak - 1)], b = levels[(size_t) peak], c = levels[(size_t) (peak + 1)];
    const float d = a - 2.0f * b + c;
    const float offset = std::abs (d) > 1e-6f ? juce::jlimit (-0.5f, 0.5f, 0.5f * (a - c) / d) : 0.0f;
    const float estimate = binHz * ((float) peak + offset);
    kickHz = finiteOr (kickHz <= 0.0f ? estimate : kickHz + (estimate - kickHz) * 0.3f, 0.0f);
}

void LowEndAnalysis::updateCorrelation (double sampleRate)
{
    // Two Butterworth sections in series (fourth order) at 150 Hz per channel,
    // from rest on every tick.
    // Both channels side by side, each computed exactly as a Biquad would.
    const auto lowPass = BiquadCoeffs::make (EqType::highCut, sampleRate, 150.0, 0.70710678118654752, 0.0);
    Biquad rest;
    rest.coeffs = lowPass;
    BiquadPair first, second;
    first.load (rest, rest);
    second.load (rest, rest);

    double product = 0.0, leftPower = 0.0, rightPower = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        const auto y = second.process (first.process (makePair (left[(size_t) i], right[(size_t) i])));
        // In double: the squares of samples near the float limit overflow a float.
        const double yL = y[0], yR = y[1];
        if (i < settleSamples)
            continue;
        product += yL * yR;
        leftPower += yL * yL;
        rightPower += yR * yR;
    }

    const float correlation = leftPower > 1e-9 && rightPower > 1e-9
                                  ? (float) (product / std::sqrt (leftPower * rightPower))
                                  : 1.0f;
    lowCorrelation = finiteOr (lowCorrelation + (correlation - lowCorrelation) * 0.25f, 1.0f);
    hasSignal = leftPower > 1e-7;
}
} // namespace orvo
