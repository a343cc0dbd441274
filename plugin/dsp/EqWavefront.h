#pragma once

#include "Biquad.h"
#include "EqDynamicGain.h"
#include "CpuFeatures.h"

#include <cstdint>

namespace orvo
{
// The Equalizer's bands as one chain of biquad stages, run as a wavefront: at
// step t, stage j filters sample t - 2j, taking what stage j - 1 gave two
// steps earlier. The stages of one step do not wait on each other, so they run side
// by side in vector lanes, where a sample taken through all stages in turn
// waits on every one of them. Each stage still sees its own input in order and
// does the arithmetic of Biquad::process, so the result is bit for bit that of
// the plain loop. A piece starts and ends with every stage on its own samples.
//
// Here lane 2j holds the mid signal's stage j, lane 2j + 1 the side signal's;
// the run arranges them in its registers as it needs.
// A lane that passes its input on unchanged stands for the channel a Mid or
// Side band leaves alone.
//
// A dynamic band's stage also has a detector on its input, followed by an
// envelope; after every sixteenth sample the band's gain follows the
// envelope, and where it moved far enough the owner gives the stage new
// coefficients, which act from the stage's next sample on.
class EqWavefront
{
public:
    static constexpr int maxStages = 16;
    static constexpr int maxLanes = 2 * maxStages;

    // One biquad per lane, in the form of Biquad.
    struct Lanes
    {
        alignas (32) double b0[maxLanes];
        alignas (32) double b1[maxLanes];
        alignas (32) double b2[maxLanes];
        alignas (32) double a1[maxLanes];
        alignas (32) double a2[maxLanes];
        alignas (32) double s1[maxLanes];
        alignas (32) double s2[maxLanes];

        void setCoeffs (int lane, const BiquadCoeffs& c) noexcept
        {
            b0[lane] = c.b0;
            b1[lane] = c.b1;
            b2[lane] = c.b2;
            a1[lane] = c.a1;
            a2[lane] = c.a2;
        }
    };

    // Called when a stage's gain moved far enough: sets the stage's
    // coefficients for gainDb (setCoeffs).
    using Redesign = void (*) (void* owner, EqWavefront& wavefront, int stage, float gainDb);

    // Empties the chain.
    void clear() noexcept { stageCount = 0; }

    // Adds a stage after the last one: the mid lane runs from mid, the side
    // lane from side (coefficients and states). A lane that passes hands on
    // its input instead. Returns the stage's number.
    int addStage (const Biquad& mid, const Biquad& side, bool passMid, bool passSide) noexcept;

    // What a detecting stage starts from: its envelope, its gain rule, its
    // gain and the gain its coefficients were designed for.
    struct Dynamics
    {
        float envelope;
        EqDynamicGain rule;
        float gainDb;
        float appliedDb;
    };

    // Gives stage j a detector (from the two Biquads, each heard or not).
    void addDetector (int j, const Biquad& mid, const Biquad& side, bool hearMid, bool hearSide,
                      const Dynamics& start) noexcept;

    // Stage j's coefficients in both lanes, from the next sample on.
    void setCoeffs (int j, const BiquadCoeffs& coeffs) noexcept;

    // The states after a run go back to the Biquads given (null: not kept).
    void storeStage (int j, Biquad* mid, Biquad* side) const noexcept;
    void storeDetector (int j, Biquad* mid, Biquad* side) const noexcept;
    float envelopeOf (int j) const noexcept { return envelope[j]; }
    float gainDbOf (int j) const noexcept { return gainDb[j]; }
    float appliedDbOf (int j) const noexcept { return appliedDb[j]; }
    // The gain of the largest magnitude the run gave stage j (the first of
    // them), 0 without any.
    float largestGainDbOf (int j) const noexcept { return largestGainDb[j]; }

    int size() const noexcept { return stageCount; }

    // Runs a piece of n samples in place: the channels are converted to mid
    // and side (non-finite samples counting as silence), taken through every
    // stage and converted back. With redesign not null the detectors run and
    // each detecting stage's gain follows its envelope after the stage's
    // sample firstUpdate and every sixteenth from there on.
    void run (float* left, float* right, int n, int firstUpdate, Redesign redesign, void* owner) noexcept;

    float attack = 0.0f, release = 0.0f;   // the envelopes' one-pole coefficients

    // The lanes, stage by stage.
    Lanes stages;
    alignas (32) std::int64_t passesInput[maxLanes];   // all bits set: the lane hands on its input
    Lanes detectors;
    alignas (16) std::int32_t levelCounts[maxLanes];   // all bits set: the lane's level adds to its stage's
    alignas (16) float envelope[maxStages];
    bool detects[maxStages];
    EqDynamicGain rules[maxStages];
    float gainDb[maxStages], appliedDb[maxStages], largestGainDb[maxStages];

private:
    void setStage (int j, const Biquad& mid, const Biquad& side, bool passMid, bool passSide) noexcept;

    int stageCount = 0;
    // 0: SSE2 (or the target's own vectors), 1: AVX2, 2: AVX-512VL.
    int instructionSet = cpuHasAvx512vl() ? 2 : cpuHasAvx2() ? 1 : 0;
};
} // namespace orvo
