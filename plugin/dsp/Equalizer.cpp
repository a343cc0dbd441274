/*
 * Runs the eight equalizer bands over a stereo piece in place, working on mid and side. Each call
 * lines up the bands that are on as stages of the shared wavefront, runs the whole piece through
 * them, then copies filter states, envelopes and gains back into eqBands, where they wait for the
 * next call. Dynamic bands are redesigned during the run through a callback. prepareEqualizer has
 * to come first, since it sets the sample rate and detector smoothing used here.
 */
#include "../PluginProcessor.h"
#include "AtomicMax.h"
#include "FiniteSample.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>

namespace orvo
{
namespace
{
constexpr int stereoChannel = 0, midChannel = 1, sideChannel = 2;

bool isCut (int type) noexcept
{
    return type == (int) EqType::lowCut || type == (int) EqType::highCut;
}

// A sample that overflowed inside the bands leaves a non-finite state, which
// would stay for good: the band starts again from a clear state instead.
void clearNonFiniteStates (EqBandState (&bands)[8]) noexcept
{
    for (auto& band : bands)
    {
        // One test on the total covers the whole band: infinities of opposite sign add up to NaN,
        // so a bad state can't cancel out.
        double total = band.detectorEnvelope;
        for (const auto& stage : band.stages)
            total += finitestate::sum (stage);
        for (const auto& stage : band.detectors)
            total += finitestate::sum (stage);
        if (finitestate::isFinite (total))
            continue;

        for (auto& stage : band.stages)
            stage.reset();
        for (auto& stage : band.detectors)
            stage.reset();
        band.detectorEnvelope = 0.0f;
    }
}
} // namespace

void OrvoMasterProcessor::prepareEqualizer (double rate)
{
    eqSampleRate = rate;

    for (int b = 0; b < 8; ++b)
    {
        auto& band = eqBands[b];
        for (auto& stage : band.stages)
            stage.reset();
        for (auto& detector : band.detectors)
            detector.reset();
        band.detectorEnvelope = 0.0f;
        band.dynGainDb = 0.0f;
        band.appliedDynGainDb = 0.0f;

        // Back to the value a new EqBandParams holds, which is no real frequency.
        eqParams[b].freq = -1.0f;
        eqDynamicGainDb[b].exchange (0.0f);
    }

    // One-pole smoothing factors for time constants of 3 ms and 120 ms. At 48 kHz they are about
    // 0.99308 and 0.999826 per sample.
    eqDetectorAttack = (float) std::exp (-1.0 / (0.003 * rate));
    eqDetectorRelease = (float) std::exp (-1.0 / (0.12 * rate));
    eqDynamicCounter = 0;
}

void OrvoMasterProcessor::processEqualizer (float* left, float* right, int n)
{
    bool dynamic = false;
    for (int b = 0; b < 8; ++b)
        dynamic = dynamic || isDynamicCapable (eqParams[b]);

    // The bands that are on, in order, as one chain of stages; a Mid band's
    // side lanes and a Side band's mid lanes hand their input on.
    struct Chain
    {
        OrvoMasterProcessor* processor;
        // Maps a stage to its band. With a bell in band 0 and a low cut in band 1, the entries are
        // 0, 1, 1.
        int bandOfStage[EqWavefront::maxStages];
    } chain { this, {} };

    auto& wavefront = eqWavefront;
    wavefront.clear();
    for (int b = 0; b < 8; ++b)
    {
        const auto& params = eqParams[b];
        if (! params.on)
            continue;

        auto& band = eqBands[b];
        const bool passMid = params.channel == sideChannel, passSide = params.channel == midChannel;
        const int first = wavefront.addStage (band.stages[0], band.stages[2], passMid, passSide);
        chain.bandOfStage[first] = b;
        // A cut takes a second stage, directly after its first; the write-back below relies on the
        // two being neighbours.
        if (isCut (params.type))
            chain.bandOfStage[wavefront.addStage (band.stages[1], band.stages[3], passMid, passSide)] = b;
        if (dynamic && isDynamicCapable (params))
            wavefront.addDetector (first, band.detectors[0], band.detectors[1], ! passMid, ! passSide,
                                   { band.detectorEnvelope, band.gainRule, band.dynGainDb, band.appliedDynGainDb });
    }

    // A dynamic band has to be on, so none exists here and the update counter can stay as it is.
    if (wavefront.size() == 0)
    {
        for (int t = 0; t < n; ++t)
        {
            const float l = finiteOrSilence (left[t]), r = finiteOrSilence (right[t]);
            const float mid = (l + r) * 0.5f, side = (l - r) * 0.5f;
            left[t] = mid + side;
            right[t] = mid - side;
        }
        return;
    }

    // A dynamic band whose gain moved far enough is designed again; the new
    // coefficients act from the band's next sample on and keep the states.
    EqWavefront::Redesign redesign = [] (void* owner, EqWavefront& lanes, int stage, float gainDb)
    {
        // The lambda captures nothing, so the processor and the stage map reach it through the
        // owner pointer given to run.
        auto& c = *static_cast<Chain*> (owner);
        const auto& params = c.processor->eqParams[c.bandOfStage[stage]];
        // The dynamic gain is added to the band's set gain: 3 dB set and -2 dB dynamic design a 1
        // dB band.
        const auto coeffs = BiquadCoeffs::make ((EqType) params.type, c.processor->eqSampleRate, params.freq, params.q,
                                                params.gainDb + gainDb);
        // All four stages are written, even on a lane that is passed through, so they keep equal
        // coefficients for later calls; setCoeffs updates the run in progress.
        for (auto& s : c.processor->eqBands[c.bandOfStage[stage]].stages)
            s.coeffs = coeffs;
        lanes.setCoeffs (stage, coeffs);
    };

    // The counter runs across pieces: the first update follows the sample at
    // which it reaches 15.
    const int firstUpdate = eqDynamicCounter >= 15 ? 0 : 15 - eqDynamicCounter;
    wavefront.attack = eqDetectorAttack;
    wavefront.release = eqDetectorRelease;
    wavefront.run (left, right, n, firstUpdate, dynamic ? redesign : nullptr, &chain);
    // Counts the samples since the last update, so the spacing of 16 doesn't depend on the piece
    // length. From 0 with n = 20, the update falls on sample 15 and (20 - 1 - 15) % 16 leaves 4;
    // the next call then updates at its sample 11.
    if (dynamic)
        eqDynamicCounter = n <= firstUpdate ? eqDynamicCounter + n : (n - 1 - firstUpdate) % 16;

    for (int j = 0; j < wavefront.size(); ++j)
    {
        const int b = chain.bandOfStage[j];
        const auto& params = eqParams[b];
        auto& band = eqBands[b];
        // The previous stage having the same band marks this as a cut's second one, whose states
        // belong in stages[1] and [3].
        const bool second = j > 0 && chain.bandOfStage[j - 1] == b;
        Biquad* mid = params.channel == sideChannel ? nullptr : &band.stages[second ? 1 : 0];
        Biquad* side = params.channel == midChannel ? nullptr : &band.stages[second ? 3 : 2];
        wavefront.storeStage (j, mid, side);
        if (wavefront.detects[j])
        {
            wavefront.storeDetector (j, mid != nullptr ? &band.detectors[0] : nullptr,
                                     side != nullptr ? &band.detectors[1] : nullptr);
            band.detectorEnvelope = wavefront.envelopeOf (j);
            band.dynGainDb = wavefront.gainDbOf (j);
            band.appliedDynGainDb = wavefront.appliedDbOf (j);
            storeLargerMagnitude (eqDynamicGainDb[b], wavefront.largestGainDbOf (j));
        }
    }

    // Has to follow the write-back, because it examines eqBands and not the wavefront.
    clearNonFiniteStates (eqBands);
}
} // namespace orvo
