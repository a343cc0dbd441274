#include "SpectrumAnalyzer.h"
#include "FrequencyAxis.h"
#include "TraceArea.h"
#include "../../dsp/ScopeBuffer.h"

#include <atomic>
#include <cmath>

namespace orvo
{
namespace
{
// Level in dB of a bin magnitude, as a full-scale sine reads +6 dB on a window
// that sums to fftSize; a torn or overflowing frame reads as the floor.
float magnitudeToDb (float magnitude)
{
    const float m = magnitude * 4.0f / (float) SpectrumAnalyzer::fftSize;
    if (! (m > 0.0f) || ! std::isfinite (m))
        return SpectrumAnalyzer::floorDb;
    return juce::jmax (20.0f * std::log10 (m), SpectrumAnalyzer::floorDb);
}

// 4.5 dB per octave around 1 kHz, so that the falling spectrum of a mix reads
// nearly level.
float tiltDb (float frequency)
{
    return 4.5f * std::log2 (juce::jmax (frequency, 1.0f) / 1000.0f);
}

// Bin position limited before the conversion, so no value beyond int is truncated.
int binBelow (float position, int lowest, int highest)
{
    return (int) juce::jlimit ((float) lowest, (float) highest, position);
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
    : fft (fftOrder),
      window ((size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true),
      fftData ((size_t) (2 * fftSize), 0.0f),
      levels ((size_t) numBins, floorDb),
      tilt ((size_t) numBins, 0.0f)
{
}

void SpectrumAnalyzer::update (const ScopeBuffer& scope, double newSampleRate)
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // Unsigned arithmetic and the mask keep every index inside the ring,
    // whatever writePos holds.
    const auto oldest = (unsigned) scope.writePos.load (std::memory_order_relaxed) - (unsigned) fftSize;
    std::fill (fftData.begin(), fftData.end(), 0.0f);
    for (int i = 0; i < fftSize; ++i)
    {
        const auto index = (oldest + (unsigned) i) & (unsigned) ScopeBuffer::mask;
        fftData[(size_t) i] = (scope.leftAt ((int) index) + scope.rightAt ((int) index)) * 0.5f;
    }
    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data(), true);

    if (tiltRate != sampleRate)
    {
        tiltRate = sampleRate;
        const float binWidth = (float) (sampleRate / fftSize);
        for (int k = 1; k < numBins; ++k)
            tilt[(size_t) k] = tiltDb ((float) k * binWidth);
    }
    for (int k = 1; k < numBins; ++k)
    {
        const float target = magnitudeToDb (fftData[(size_t) k]) + tilt[(size_t) k];
        float& level = levels[(size_t) k];
        if (level < target)
            level = target;
        else
            level += (target - level) * 0.25f;
    }
}

void SpectrumAnalyzer::placeColumns (juce::Rectangle<float> area) const
{
    // Where each column falls among the bins depends only on the area and the
    // rate, so it is found once for them rather than twice per column and call.
    if (area == columnsArea && sampleRate == columnsRate && ! columns.empty())
        return;
    columnsArea = area;
    columnsRate = sampleRate;
    columns.clear();
    const float right = area.getRight();
    const float binWidth = (float) (sampleRate / fftSize);
    // The last vertex sits on the right edge, so that a fill closes straight
    // down there and changes only between its old and new trace.
    for (int column = 0;; ++column)
    {
        Column c;
        c.x = juce::jmin (area.getX() + 2.0f * (float) column, right);
        const float lowPosition = axis::xToFrequency (c.x, area) / binWidth;
        const float highPosition = axis::xToFrequency (c.x + 2.0f, area) / binWidth;
        c.lo = binBelow (lowPosition, 1, numBins - 1);
        c.hi = juce::jmax (binBelow (highPosition, 0, numBins - 1), c.lo);
        c.below = binBelow (lowPosition, 1, numBins - 2);
        c.fraction = juce::jlimit (0.0f, 1.0f, lowPosition - (float) c.below);
        columns.push_back (c);
        if (c.x >= right)
            break;
    }
}

std::vector<juce::Point<float>> SpectrumAnalyzer::createTrace (juce::Rectangle<float> area, float minDb, float maxDb) const
{
    std::vector<juce::Point<float>> trace;
    if (area.getRight() < area.getX())
        return trace;

    placeColumns (area);
    trace.reserve (columns.size());
    for (const auto& c : columns)
    {
        float level;
        if (c.hi > c.lo)
        {
            // Several bins in this column: show the loudest.
            level = floorDb;
            for (int k = c.lo; k <= c.hi; ++k)
                level = juce::jmax (level, levels[(size_t) k]);
        }
        else
        {
            // A bin wider than the column: interpolate between neighbours.
            const auto i = (size_t) c.below;
            level = levels[i] + (levels[i + 1] - levels[i]) * c.fraction;
        }
        trace.emplace_back (c.x, juce::jlimit (area.getY(), area.getBottom(), axis::levelToY (level, minDb, maxDb, area)));
    }
    return trace;
}

juce::Path SpectrumAnalyzer::createPath (juce::Rectangle<float> area, float minDb, float maxDb, bool closed) const
{
    return TraceArea::pathThrough (createTrace (area, minDb, maxDb), area, closed);
}
} // namespace orvo
