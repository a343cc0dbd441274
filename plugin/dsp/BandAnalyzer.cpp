#include "BandAnalyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace orvo::bands
{

namespace
{
constexpr double bandEdgeRatio = 1.122462;
constexpr int lastBin = Analyzer::frameSize / 2 - 1;

// Symmetric Hann window whose first and last points are 0.
const std::array<float, Analyzer::frameSize>& hannWindow()
{
    static const auto window = []
    {
        std::array<float, Analyzer::frameSize> w {};
        const float step = 2.0f * juce::MathConstants<float>::pi / float (Analyzer::frameSize - 1);
        for (int j = 0; j < Analyzer::frameSize; ++j)
            w[(size_t) j] = 0.5f - 0.5f * std::cos (step * float (j));
        return w;
    }();
    return window;
}

int clampedBin (double bin, int lowest)
{
    return static_cast<int> (std::clamp (bin, double (lowest), double (lastBin)));
}
} // namespace

float Analyzer::bandCentre (int band)
{
    return 1000.0f * std::pow (2.0f, float (band - 16) / 3.0f);
}

Analyzer::BinRange Analyzer::binRange (int band, double sampleRate)
{
    const double binWidth = sampleRate / frameSize;
    const double centre = bandCentre (band);
    double lo = std::ceil (centre / bandEdgeRatio / binWidth);
    double hi = std::floor (centre * bandEdgeRatio / binWidth);

    // A band narrower than a bin takes its nearest bin.
    if (hi < lo)
        lo = hi = std::round (centre / binWidth);

    BinRange range;
    range.lo = clampedBin (lo, 1);
    range.hi = clampedBin (hi, range.lo);
    return range;
}

void Analyzer::add (const float* frame, double sampleRate)
{
    // Without a usable rate there are no band edges; the frame is not counted.
    if (frame == nullptr || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    const auto& window = hannWindow();
    for (int j = 0; j < frameSize; ++j)
        work[(size_t) j] = frame[j] * window[(size_t) j];
    std::fill (work.begin() + frameSize, work.end(), 0.0f);

    // Unscaled magnitudes of all bins; the upper half of work is zeroed again.
    fft.performFrequencyOnlyForwardTransform (work.data());

    for (int band = 0; band < numBands; ++band)
    {
        const auto range = binRange (band, sampleRate);
        double power = 0.0;
        for (int k = range.lo; k <= range.hi; ++k)
            power += double (work[(size_t) k]) * double (work[(size_t) k]);
        bandSums[band] += power;
    }

    ++frameCount;
}

void Analyzer::reset()
{
    std::fill (std::begin (bandSums), std::end (bandSums), 0.0);
    frameCount = 0;
}

} // namespace orvo::bands
