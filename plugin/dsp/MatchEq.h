#pragma once
#include "Biquad.h"
#include <juce_core/juce_core.h>
#include <atomic>

namespace orvo
{
// Fifteen fixed peaking sections whose gains the message thread fits and
// stages; the audio thread picks them up with a single try of the lock.
class MatchEq
{
public:
    static constexpr int numBands = 15;

    // Centre of correction band k, computed in single precision.
    static double bandCentreHz (int k);
    // The bank's peaking section (Q 1.6) for a gain in dB.
    static BiquadCoeffs peakingSection (double sampleRate, double centreHz, double gainDb);
    // Whether the bank runs a section for this applied gain: gains below
    // 0.02 dB and centres at or above 0.45 x rate are left out.
    static bool runsSection (float gainDb, double centreHz, double sampleRate);

    // The bank's response for fifteen fitted gains scaled by an amount (0..1),
    // made of the same sections the audio runs.
    struct Response
    {
        BiquadCoeffs sections[numBands];
        int count = 0;
        double sampleRate = 44100.0;

        double magnitudeDb (double freq) const;
    };
    static Response responseFor (const float* gainsDb, float amount, double sampleRate);

    void prepare (double rate);
    void process (float* first, float* second, int n);

    // Message thread: hands fifteen fitted gains to the audio thread.
    void stageGains (const float* gainsDb);

    double sampleRate = 44100.0;
    Biquad filters[2][numBands];
    int activeBands[numBands] {};
    int activeCount = 0;
    float currentGains[numBands] {};
    float stagedGains[numBands] {};
    juce::SpinLock stagingLock;
    std::atomic<int> stagingVersion { 0 };
    int appliedVersion = -1;
    float amount = 0.7f;
    float appliedAmount = -1.0f;
    bool processFirst = true;
    bool processSecond = true;

private:
    void pickUpStagedGains();
    void filterActiveSections (float* first, float* second, int n) noexcept;
    void processBothChannels (float* first, float* second, int n) noexcept;
    void clearNonFiniteStates() noexcept;
};
} // namespace orvo
