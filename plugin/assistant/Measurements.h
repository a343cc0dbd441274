#pragma once
#include "../dsp/BandAnalyzer.h"

#include <atomic>
#include <cmath>

// What the assistant reads from the band analyser and the loudness meters.
namespace orvo::assistant
{
constexpr int numBands = 30;
constexpr int numZones = 10;

// Loudness value meaning "no measurement".
constexpr float noLoudness = -100.0f;

// A meter value as the assistant uses it: anything that is not a finite
// number (NaN audio upstream) counts as no measurement.
inline float readLoudness (const std::atomic<float>& value)
{
    const float v = value.load();
    return std::isfinite (v) ? v : noLoudness;
}

// Mean band power in dB; the 1e-20 floor turns an empty band into -200 dB.
inline void bandLevels (const bands::Analyzer& analyzer, float (&levels)[numBands])
{
    const double n = analyzer.frameCount < 2 ? 1.0 : (double) analyzer.frameCount;
    for (int i = 0; i < numBands; ++i)
        levels[i] = (float) (10.0 * std::log10 (analyzer.bandSums[i] / n + 1e-20));
}

// Octave zone z is the power sum of bands 3z, 3z+1 and 3z+2.
inline void zoneLevels (const float (&levels)[numBands], float (&zones)[numZones])
{
    for (int z = 0; z < numZones; ++z)
    {
        const auto power = [&] (int band) { return std::pow (10.0, levels[band] / 10.0); };
        zones[z] = (float) (10.0 * std::log10 (power (3 * z) + power (3 * z + 1) + power (3 * z + 2) + 1e-20));
    }
}

// How far each octave zone lies from the target curve once both are aligned
// on the middle zones (250 Hz to 2 kHz): only the shape of the spectrum
// counts, not its level. Positive means more energy than the target.
inline void alignedDeviations (const float (&zones)[numZones], const float (&target)[numZones], float (&deviation)[numZones])
{
    for (int z = 0; z < numZones; ++z)
        deviation[z] = zones[z] - target[z];
    const float middle = 0.25f * (deviation[3] + deviation[4] + deviation[5] + deviation[6]);
    for (auto& d : deviation)
        d -= middle;
}
} // namespace orvo::assistant
