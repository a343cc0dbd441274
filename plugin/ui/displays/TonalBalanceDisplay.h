#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

#include "../../LearnedAnalysis.h"
#include "../../dsp/BandAnalyzer.h"

namespace orvo
{
class OrvoMasterProcessor;

// The finished master against the assistant's target, octave by octave: ten
// dots at each zone's deviation from the target curve over a green band of
// +-3 dB, and a column that says for six regions whether they are in range.
// The tonal-balance panel measures the output into octaveEnergy; the editor's
// timer writes the target. No timer, no mouse handling.
class TonalBalanceDisplay : public juce::Component
{
public:
    static constexpr int numZones = 10;
    // Deviations within this many dB of the target are in range.
    static constexpr float inRangeDb = 3.0f;

    explicit TonalBalanceDisplay (OrvoMasterProcessor&);
    ~TonalBalanceDisplay() override;

    void paint (juce::Graphics&) override;

    // Forgets the measurement: the next analysis starts afresh.
    void clearMeasurement();

    // Each zone's deviation in dB from the target curve, both aligned on the
    // middle zones; a zone without energy sits at -200 dB before alignment.
    static std::array<float, numZones> deviations (const double (&energy)[numZones], const float (&target)[numZones]);

    // What the column says about a region deviating by `deviationDb`.
    struct Verdict
    {
        juce::String text;
        bool inRange;
    };
    static Verdict verdict (float deviationDb);

    // The curve the master is compared with for targetIndex: a profile's, or
    // the captured reference's (the first profile's while none is captured).
    // The captured one is the copy taken now, or while a host thread holds the
    // processor's state the last copy, and the display is painted again.
    using Curve = float[numZones];
    const Curve& targetCurve();

    int targetIndex = 0;
    juce::String targetName;
    OrvoMasterProcessor& processor;
    bands::Analyzer analyzer;
    std::vector<float> leftBuffer, rightBuffer;
    double octaveEnergy[numZones] {};
    bool active = false;
    int refreshCount = 0;

private:
    LearnedAnalysis learned;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalBalanceDisplay)
};
} // namespace orvo
