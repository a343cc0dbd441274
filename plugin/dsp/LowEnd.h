#pragma once

#include "Biquad.h"
#include "EnvelopePair.h"

#include <atomic>

namespace orvo
{

// Shapes the band below a crossover frequency: punch and sustain from the
// transient detector, a 50 Hz sub shelf and rectified (even) harmonics. The
// upper band passes untouched, so with neutral settings the output is the
// Linkwitz-Riley sum of the input.
class LowEnd
{
public:
    // Largest |gainDb| since the window last exchanged it with 0.
    std::atomic<float> activityDb { 0.0f };
    double sampleRate = 44100.0;

    // Last designed "le_freq" and "le_sub"; preparation sets values no
    // parameter takes so that the next mapping redesigns for the new rate.
    float lastFreq = -1.0f;
    float lastSubDb = -100.0f;

    float punch = 0.0f;     // -1..1
    float sustain = 0.0f;   // -1..1
    float harmonics = 0.0f; // 0..1

    // Butterworth stages at lastFreq: 0 and 1 for the first channel, 2 and 3 for the second.
    Biquad lowPass[4], highPass[4];
    Biquad subShelf[2];
    Biquad harmonicHighPass, harmonicLowPass;

    EnvelopePair envelope;
    float smoothCoeff = 0.0f;

    bool processFirst = true, processSecond = true;

    void prepare (double rate);
    void process (float* first, float* second, int numSamples);

private:
    void clearState() noexcept;
    void recoverFromNonFiniteState() noexcept;
};

} // namespace orvo
