#pragma once

// Settings helpers for the dynamics-family tests: they fill the module
// fields from parameter values the way the processor's parameter mapping
// does, plus a few signal helpers.

#include "../plugin/dsp/BiquadCoeffs.h"
#include "../plugin/dsp/LowEnd.h"
#include "../plugin/dsp/MultibandDynamics.h"
#include "../plugin/dsp/Transients.h"
#include "../plugin/dsp/VintageComp.h"
#include "../plugin/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace dyntest
{
constexpr double pi = 3.14159265358979323846;
constexpr double butterworthQ = 0.70710678;

inline float dbToGain (float db) { return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f; }
inline float coeffForMs (float ms, double rate) { return std::exp (-1.0f / (ms * 0.001f * static_cast<float> (rate))); }
inline bool firstFlag (int chan) { return chan != 2; }
inline bool secondFlag (int chan) { return chan != 1; }

struct LowEndSettings
{
    float freq = 120.0f, punch = 0.0f, sustain = 0.0f, sub = 0.0f, harm = 0.0f;
    int chan = 0;
};

inline void apply (orvo::LowEnd& m, const LowEndSettings& s)
{
    using orvo::BiquadCoeffs;
    using orvo::EqType;
    const double r = m.sampleRate;
    if (s.freq != m.lastFreq)
    {
        m.lastFreq = s.freq;
        for (auto& b : m.lowPass)
            b.coeffs = BiquadCoeffs::make (EqType::highCut, r, s.freq, butterworthQ, 0.0);
        for (auto& b : m.highPass)
            b.coeffs = BiquadCoeffs::make (EqType::lowCut, r, s.freq, butterworthQ, 0.0);
        m.harmonicHighPass.coeffs = BiquadCoeffs::make (EqType::lowCut, r, s.freq / 2.0, butterworthQ, 0.0);
        m.harmonicLowPass.coeffs = BiquadCoeffs::make (EqType::highCut, r, 2.5 * s.freq, butterworthQ, 0.0);
    }
    if (s.sub != m.lastSubDb)
    {
        m.lastSubDb = s.sub;
        for (auto& b : m.subShelf)
            b.coeffs = BiquadCoeffs::make (EqType::lowShelf, r, 50.0, 0.71, s.sub);
    }
    m.punch = s.punch * 0.01f;
    m.sustain = s.sustain * 0.01f;
    m.harmonics = s.harm * 0.01f;
    m.processFirst = firstFlag (s.chan);
    m.processSecond = secondFlag (s.chan);
}

struct TransientSettings
{
    float xover1 = 150.0f, xover2 = 4000.0f;
    float attack[3] {}, sustain[3] {};
    int chan = 0;
};

inline void apply (orvo::Transients& m, const TransientSettings& s)
{
    m.crossover.setFrequencies (s.xover1, s.xover2);
    for (int k = 0; k < 3; ++k)
    {
        m.attackAmount[k] = s.attack[k] * 0.01f;
        m.sustainAmount[k] = s.sustain[k] * 0.01f;
    }
    m.processFirst = firstFlag (s.chan);
    m.processSecond = secondFlag (s.chan);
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

inline void apply (orvo::MultibandDynamics& m, const DynamicsSettings& s)
{
    const float rate = static_cast<float> (m.sampleRate);
    m.crossover.setFrequencies (s.xover1, s.xover2);
    m.kneeDb = s.knee;
    m.mix = s.mix * 0.01f;
    for (int k = 0; k < 3; ++k)
    {
        m.bands[k].thresholdDb = s.band[k].thresh;
        m.bands[k].ratio = s.band[k].ratio;
        m.attackCoeff[k] = std::exp (-1.0f / (s.band[k].attack * 0.001f * rate));
        m.releaseCoeff[k] = std::exp (-1.0f / (s.band[k].release * 0.001f * rate));
        m.makeupGain[k] = dbToGain (s.band[k].gain);
    }
    m.processFirst = firstFlag (s.chan);
    m.processSecond = secondFlag (s.chan);
}

struct VintageSettings
{
    int mode = 0;
    float thresh = -18.0f, ratio = 2.0f, attack = 10.0f, release = 300.0f, makeup = 0.0f, mix = 100.0f, hpf = 90.0f;
    int chan = 0;
};

inline float onePole (double seconds, double rate) { return static_cast<float> (std::exp (-1.0 / (seconds * rate))); }

inline void apply (orvo::VintageComp& m, const VintageSettings& s)
{
    const double r = m.sampleRate;
    m.model = std::min (std::max (s.mode, 0), 2);
    m.kneeDb = m.model == 0 ? 6.0f : (m.model == 1 ? 12.0f : 24.0f);
    m.thresholdDb = s.thresh;
    m.ratio = s.ratio;
    const double attack = (m.model == 1 && s.attack < 8.0f) ? 0.008 : s.attack * 0.001;
    m.attackCoeff = onePole (attack, r);
    const double release = s.release * 0.001;
    m.releaseCoeff = onePole (release, r);
    m.fastReleaseCoeff = onePole (0.25 * release, r);
    m.slowReleaseCoeff = onePole (5.0 * release, r);
    m.slowAttackCoeff = onePole (0.4, r);
    m.makeupGain = dbToGain (s.makeup);
    m.mix = s.mix * 0.01f;
    if (s.hpf != m.sidechainHz)
    {
        m.sidechainHz = s.hpf;
        for (auto& b : m.sidechainHighPass)
            b.coeffs = orvo::BiquadCoeffs::make (orvo::EqType::lowCut, r, s.hpf, 0.71, 0.0);
    }
    m.processFirst = firstFlag (s.chan);
    m.processSecond = secondFlag (s.chan);
}

// Runs a stereo signal through a module in pieces of the given size.
template <typename Module>
void run (Module& m, std::vector<float>& first, std::vector<float>& second, int piece = 512)
{
    const int n = static_cast<int> (first.size());
    for (int start = 0; start < n; start += piece)
        m.process (first.data() + start, second.data() + start, std::min (piece, n - start));
}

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
    const double w = 2.0 * pi * freq / rate;
    for (int i = 0; i < count; ++i)
        sum += static_cast<double> (x[static_cast<size_t> (start + i)]) * std::polar (1.0, -w * i);
    return sum * (2.0 / count);
}

inline double toDb (double linear) { return 20.0 * std::log10 (linear); }

// Sets a host parameter by its plain value and returns the value it took
// (the parameter snaps to its step).
inline float setParameter (orvo::OrvoMasterProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
    return p.apvts.getRawParameterValue (id)->load();
}

// Runs a stereo signal through processBlock in blocks of the given size.
inline void runProcessor (orvo::OrvoMasterProcessor& p, std::vector<float>& left, std::vector<float>& right, int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int n = static_cast<int> (left.size());
    for (int start = 0; start < n; start += block)
    {
        const int count = std::min (block, n - start);
        buffer.setSize (2, count, false, false, true);
        buffer.copyFrom (0, 0, left.data() + start, count);
        buffer.copyFrom (1, 0, right.data() + start, count);
        p.processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), count, left.data() + start);
        std::copy_n (buffer.getReadPointer (1), count, right.data() + start);
    }
}

} // namespace dyntest
