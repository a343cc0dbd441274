/*
 * Carries plain settings from a test into one dynamics module, then offers the signal tools to
 * exercise it. The `apply` overloads share one path: a throwaway processor is built, its module is
 * prepared at the rate of the module under test, the parameters are set, `updateDspParameters`
 * maps them, and the results are copied across. The module under test must therefore have its
 * sample rate before `apply` runs. After that, `run` sends a signal through the module in place,
 * with `sine` to make an input and `tone` and `toDb` to measure the output; `runProcessor` does
 * the same for a whole processor.
 */
#pragma once

// Settings helpers for the dynamics-family tests: they set the host
// parameters of a processor, let its parameter mapping fill that
// processor's module, and copy the fields the mapping sets into the module
// under test. The settings keep the values the parameters took after their
// own rounding. Plus a few signal helpers.

#include "../plugin/dsp/BiquadCoeffs.h"
#include "../plugin/dsp/LowEnd.h"
#include "../plugin/dsp/MultibandDynamics.h"
#include "../plugin/dsp/Transients.h"
#include "../plugin/dsp/VintageComp.h"
#include "../plugin/Identifiers.h"
#include "../plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <vector>

namespace dyntest
{
constexpr double pi = 3.14159265358979323846;
// One over the square root of two, the Q at which a second-order low-pass is maximally flat.
constexpr double butterworthQ = 0.70710678;

// The factor 0.05 is 1/20, so 6 dB gives about 1.995. At -100 dB and below the result is exactly
// zero rather than a tiny gain.
inline float dbToGain (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; }

// Sets a host parameter by its plain value and returns the value it took
// (the parameter snaps to its step).
inline float setParameter (orvo::OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    // The pointer is used unchecked, so the id has to name an existing parameter. Hosts speak in
    // normalised values, hence the conversion to 0..1 before the write.
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
    return p.apvts.getRawParameterValue (id)->load();
}

// Both arrays share the one deduced length, so a difference in stage count fails to compile. Only
// `coeffs` is assigned; whatever else a stage holds in the target stays as it was.
template <typename Stage, size_t n>
void copyCoefficients (Stage (&to)[n], const Stage (&from)[n])
{
    for (size_t i = 0; i < n; ++i)
        to[i].coeffs = from[i].coeffs;
}

template <typename Module>
void copyChannelFlags (Module& to, const Module& from)
{
    to.processFirst = from.processFirst;
    to.processSecond = from.processSecond;
}

// `apply` overwrites the float fields with the values the parameters took, so a test should
// compute its expectations from the struct after the call. `chan` is an index and is left as
// given.
struct LowEndSettings
{
    float freq = 120.0f, punch = 0.0f, sustain = 0.0f, sub = 0.0f, harm = 0.0f;
    int chan = 0;
};

// A fresh processor for each call keeps settings from an earlier call from leaking in: a parameter
// not set here is at its default.
inline void apply (orvo::LowEnd& m, LowEndSettings& s)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    // This has to come before the mapping, so that the coefficients are worked out for the rate of
    // the module under test.
    p->lowEnd.prepare (m.sampleRate);
    s.freq = setParameter (*p, orvo::id::leFreq, s.freq);
    s.punch = setParameter (*p, orvo::id::lePunch, s.punch);
    s.sustain = setParameter (*p, orvo::id::leSustain, s.sustain);
    s.sub = setParameter (*p, orvo::id::leSub, s.sub);
    s.harm = setParameter (*p, orvo::id::leHarm, s.harm);
    setParameter (*p, orvo::id::leChan, (float) s.chan);
    // The mapping reads the parameters as they stand, so it belongs after the last `setParameter`
    // and before the first copy.
    p->updateDspParameters();

    const auto& mapped = p->lowEnd;
    copyCoefficients (m.lowPass, mapped.lowPass);
    copyCoefficients (m.highPass, mapped.highPass);
    copyCoefficients (m.subShelf, mapped.subShelf);
    m.harmonicHighPass.coeffs = mapped.harmonicHighPass.coeffs;
    m.harmonicLowPass.coeffs = mapped.harmonicLowPass.coeffs;
    // These travel with the filter coefficients, so the module under test holds the same
    // combination of values and coefficients as the mapped one.
    m.lastFreq = mapped.lastFreq;
    m.lastSubDb = mapped.lastSubDb;
    m.punch = mapped.punch;
    m.sustain = mapped.sustain;
    m.harmonics = mapped.harmonics;
    copyChannelFlags (m, mapped);
}

struct TransientSettings
{
    float xover1 = 150.0f, xover2 = 4000.0f;
    float attack[3] {}, sustain[3] {};
    int chan = 0;
};

inline void apply (orvo::Transients& m, TransientSettings& s)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->transients.prepare (m.sampleRate);
    s.xover1 = setParameter (*p, orvo::id::trX1, s.xover1);
    s.xover2 = setParameter (*p, orvo::id::trX2, s.xover2);
    for (int k = 0; k < 3; ++k)
    {
        // The id is built from the zero-based band index and the key, so the same loop index
        // addresses the parameter here and the array element in the copy below.
        s.attack[k] = setParameter (*p, orvo::id::tr (k, "attack"), s.attack[k]);
        s.sustain[k] = setParameter (*p, orvo::id::tr (k, "sustain"), s.sustain[k]);
    }
    setParameter (*p, orvo::id::trChan, (float) s.chan);
    p->updateDspParameters();

    const auto& mapped = p->transients;
    // The crossover is set through its own setter instead of by copying coefficients. The edges
    // come from the mapped module, not from the settings, so whatever the mapping made of the two
    // frequencies carries over.
    m.crossover.setFrequencies (mapped.crossover.lowEdgeHz, mapped.crossover.highEdgeHz);
    for (int k = 0; k < 3; ++k)
    {
        m.attackAmount[k] = mapped.attackAmount[k];
        m.sustainAmount[k] = mapped.sustainAmount[k];
    }
    copyChannelFlags (m, mapped);
}

struct DynBand
{
    float thresh = -18.0f, ratio = 2.0f, attack = 20.0f, release = 150.0f, gain = 0.0f;
};

struct DynamicsSettings
{
    float xover1 = 150.0f, xover2 = 4000.0f, knee = 6.0f, mix = 100.0f;
    DynBand band[3];
    int chan = 0;
};

// Follows the same steps as the other overloads, with five parameters for each of the three bands.
inline void apply (orvo::MultibandDynamics& m, DynamicsSettings& s)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->dynamics.prepare (m.sampleRate);
    s.xover1 = setParameter (*p, orvo::id::dynX1, s.xover1);
    s.xover2 = setParameter (*p, orvo::id::dynX2, s.xover2);
    s.knee = setParameter (*p, orvo::id::dynKnee, s.knee);
    s.mix = setParameter (*p, orvo::id::dynMix, s.mix);
    setParameter (*p, orvo::id::dynChan, (float) s.chan);
    for (int k = 0; k < 3; ++k)
    {
        s.band[k].thresh = setParameter (*p, orvo::id::dyn (k, "thresh"), s.band[k].thresh);
        s.band[k].ratio = setParameter (*p, orvo::id::dyn (k, "ratio"), s.band[k].ratio);
        s.band[k].attack = setParameter (*p, orvo::id::dyn (k, "attack"), s.band[k].attack);
        s.band[k].release = setParameter (*p, orvo::id::dyn (k, "release"), s.band[k].release);
        s.band[k].gain = setParameter (*p, orvo::id::dyn (k, "gain"), s.band[k].gain);
    }
    p->updateDspParameters();

    const auto& mapped = p->dynamics;
    m.crossover.setFrequencies (mapped.crossover.lowEdgeHz, mapped.crossover.highEdgeHz);
    m.kneeDb = mapped.kneeDb;
    m.mix = mapped.mix;
    for (int k = 0; k < 3; ++k)
    {
        m.bands[k].thresholdDb = mapped.bands[k].thresholdDb;
        m.bands[k].ratio = mapped.bands[k].ratio;
        // Times and gain arrive already converted by the mapping, so no conversion formula is
        // repeated here that could drift from the plugin's own.
        m.attackCoeff[k] = mapped.attackCoeff[k];
        m.releaseCoeff[k] = mapped.releaseCoeff[k];
        m.makeupGain[k] = mapped.makeupGain[k];
    }
    copyChannelFlags (m, mapped);
}

struct VintageSettings
{
    int mode = 0;
    float thresh = -18.0f, ratio = 2.0f, attack = 10.0f, release = 300.0f, makeup = 0.0f, mix = 100.0f, hpf = 90.0f;
    int chan = 0;
};

inline void apply (orvo::VintageComp& m, VintageSettings& s)
{
    auto p = std::make_unique<orvo::OrvoMasterProcessor>();
    p->vintageComp.prepare (m.sampleRate);
    setParameter (*p, orvo::id::vcMode, (float) s.mode);
    s.thresh = setParameter (*p, orvo::id::vcThresh, s.thresh);
    s.ratio = setParameter (*p, orvo::id::vcRatio, s.ratio);
    s.attack = setParameter (*p, orvo::id::vcAttack, s.attack);
    s.release = setParameter (*p, orvo::id::vcRelease, s.release);
    s.makeup = setParameter (*p, orvo::id::vcMakeup, s.makeup);
    s.mix = setParameter (*p, orvo::id::vcMix, s.mix);
    s.hpf = setParameter (*p, orvo::id::vcHpf, s.hpf);
    setParameter (*p, orvo::id::vcChan, (float) s.chan);
    p->updateDspParameters();

    const auto& mapped = p->vintageComp;
    m.model = mapped.model;
    m.kneeDb = mapped.kneeDb;
    m.thresholdDb = mapped.thresholdDb;
    m.ratio = mapped.ratio;
    m.attackCoeff = mapped.attackCoeff;
    m.releaseCoeff = mapped.releaseCoeff;
    m.fastReleaseCoeff = mapped.fastReleaseCoeff;
    m.slowReleaseCoeff = mapped.slowReleaseCoeff;
    m.slowAttackCoeff = mapped.slowAttackCoeff;
    m.makeupGain = mapped.makeupGain;
    m.mix = mapped.mix;
    // The sidechain frequency and the high-pass coefficients go over together, so the two agree in
    // the module under test.
    m.sidechainHz = mapped.sidechainHz;
    copyCoefficients (m.sidechainHighPass, mapped.sidechainHighPass);
    copyChannelFlags (m, mapped);
}

// Runs a stereo signal through a module in pieces of the given size.
template <typename Module>
void run (Module& m, std::vector<float>& first, std::vector<float>& second, int piece = 512)
{
    // The length comes from `first` alone, so `second` must be at least as long.
    const int n = static_cast<int> (first.size());
    // The output replaces the input. The last piece is whatever remains: 1200 samples at a piece
    // of 512 run as 512, 512 and 176.
    for (int start = 0; start < n; start += piece)
        m.process (first.data() + start, second.data() + start, std::min (piece, n - start));
}

// The phase is in radians. The argument is computed in double and only the finished sample is
// narrowed to float, so long signals don't drift in phase.
inline std::vector<float> sine (double freq, double amplitude, double rate, int n, double phase = 0.0)
{
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * pi * freq * i / rate + phase));
    return x;
}

// Complex DFT coefficient (amplitude-scaled) of x[start, start + count) at freq.
inline std::complex<double> tone (const std::vector<float>& x, double freq, double rate, int start, int count)
{
    std::complex<double> sum = 0.0;
    // Phase is counted from `start`, not from the beginning of `x`, so the angle of the result
    // depends on where the window begins.
    const double w = 2.0 * pi * freq / rate;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (x[static_cast<size_t> (start + i)]) * std::polar (1.0, -w * i);
    // Over a whole number of periods a sine of amplitude 0.5 sums to a magnitude of 0.5 * count /
    // 2, and this factor brings it back to 0.5. With a broken period, neighbouring frequencies
    // leak in.
    return sum * (2.0 / count);
}

// An amplitude ratio of 0.5 gives about -6.02 dB; zero gives minus infinity.
inline double toDb (double linear) { return 20.0 * std::log10 (linear); }

// Runs a stereo signal through processBlock in blocks of the given size.
inline void runProcessor (orvo::OrvoMasterProcessor& p, std::vector<float>& left, std::vector<float>& right, int block)
{
    // The processor must already be prepared by the caller, since nothing here calls
    // `prepareToPlay`.
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int n = static_cast<int> (left.size());
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        // The processor takes its block length from the buffer, so a short last block needs a
        // shorter buffer. The final `true` lets the resize keep the existing memory.
        buffer.setSize (2, count, false, false, true);
        buffer.copyFrom (0, 0, left.data() + start, count);
        buffer.copyFrom (1, 0, right.data() + start, count);
        p.processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), count, left.data() + start);
        std::copy_n (buffer.getReadPointer (1), count, right.data() + start);
    }
}

} // namespace dyntest
