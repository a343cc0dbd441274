#include "../PluginProcessor.h"
#include "AtomicMax.h"
#include "FiniteSample.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ORVO_EQ_LANES_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
 #include <arm_neon.h>
 #define ORVO_EQ_LANES_NEON 1
#endif

namespace orvo
{
namespace
{
// The mid signal in lane 0 and the side signal in lane 1, so that a Stereo
// band runs its mid and side stages in one register.
struct MidSide
{
#if ORVO_EQ_LANES_SSE2
    __m128d v;

    static MidSide of (double mid, double side) noexcept { return { _mm_set_pd (side, mid) }; }
    double mid() const noexcept { return _mm_cvtsd_f64 (v); }
    double side() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    MidSide withMid (double m) const noexcept { return { _mm_move_sd (v, _mm_set_sd (m)) }; }
    MidSide withSide (double s) const noexcept { return { _mm_unpacklo_pd (v, _mm_set_sd (s)) }; }
    MidSide roundedToFloat() const noexcept { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }
    friend MidSide operator+ (MidSide a, MidSide b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend MidSide operator- (MidSide a, MidSide b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend MidSide operator* (MidSide a, MidSide b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
#elif ORVO_EQ_LANES_NEON
    float64x2_t v;

    static MidSide of (double mid, double side) noexcept { return { vsetq_lane_f64 (side, vdupq_n_f64 (mid), 1) }; }
    double mid() const noexcept { return vgetq_lane_f64 (v, 0); }
    double side() const noexcept { return vgetq_lane_f64 (v, 1); }
    MidSide withMid (double m) const noexcept { return { vsetq_lane_f64 (m, v, 0) }; }
    MidSide withSide (double s) const noexcept { return { vsetq_lane_f64 (s, v, 1) }; }
    MidSide roundedToFloat() const noexcept { return { vcvt_f64_f32 (vcvt_f32_f64 (v)) }; }
    friend MidSide operator+ (MidSide a, MidSide b) noexcept { return { vaddq_f64 (a.v, b.v) }; }
    friend MidSide operator- (MidSide a, MidSide b) noexcept { return { vsubq_f64 (a.v, b.v) }; }
    friend MidSide operator* (MidSide a, MidSide b) noexcept { return { vmulq_f64 (a.v, b.v) }; }
#else
    double m, s;

    static MidSide of (double mid, double side) noexcept { return { mid, side }; }
    double mid() const noexcept { return m; }
    double side() const noexcept { return s; }
    MidSide withMid (double x) const noexcept { return { x, s }; }
    MidSide withSide (double x) const noexcept { return { m, x }; }
    MidSide roundedToFloat() const noexcept { return { (double) (float) m, (double) (float) s }; }
    friend MidSide operator+ (MidSide a, MidSide b) noexcept { return { a.m + b.m, a.s + b.s }; }
    friend MidSide operator- (MidSide a, MidSide b) noexcept { return { a.m - b.m, a.s - b.s }; }
    friend MidSide operator* (MidSide a, MidSide b) noexcept { return { a.m * b.m, a.s * b.s }; }
#endif
};

// A mid stage and a side stage run side by side; the same arithmetic as
// Biquad::process in each lane, rounded to float after the stage.
struct MidSideStage
{
    MidSide b0, b1, b2, a1, a2, s1, s2;

    void loadCoeffs (const Biquad& midStage, const Biquad& sideStage) noexcept
    {
        const auto& m = midStage.coeffs;
        const auto& s = sideStage.coeffs;
        b0 = MidSide::of (m.b0, s.b0);
        b1 = MidSide::of (m.b1, s.b1);
        b2 = MidSide::of (m.b2, s.b2);
        a1 = MidSide::of (m.a1, s.a1);
        a2 = MidSide::of (m.a2, s.a2);
    }

    void load (const Biquad& midStage, const Biquad& sideStage) noexcept
    {
        loadCoeffs (midStage, sideStage);
        s1 = MidSide::of (midStage.s1, sideStage.s1);
        s2 = MidSide::of (midStage.s2, sideStage.s2);
    }

    void store (Biquad& midStage, Biquad& sideStage) const noexcept
    {
        midStage.s1 = s1.mid();
        midStage.s2 = s2.mid();
        sideStage.s1 = s1.side();
        sideStage.s2 = s2.side();
    }

    MidSide process (MidSide x) noexcept
    {
        const MidSide y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y.roundedToFloat();
    }
};

constexpr int stereoChannel = 0, midChannel = 1, sideChannel = 2;

bool isCut (int type) noexcept
{
    return type == (int) EqType::lowCut || type == (int) EqType::highCut;
}

// One band that is on, as the piece loop sees it. Stereo bands work on lane
// copies of their stages; Mid and Side bands run their own Biquads directly.
struct ActiveBand
{
    int index = 0;
    int channel = stereoChannel;
    bool twoStages = false;
    bool detects = false;
    MidSideStage stage[2];
    MidSideStage detector;
};

float detectorLevel (ActiveBand& a, EqBandState& band, MidSide x) noexcept
{
    switch (a.channel)
    {
        case midChannel:  return std::abs (band.detectors[0].process ((float) x.mid()));
        case sideChannel: return std::abs (band.detectors[1].process ((float) x.side()));
        default:
        {
            const MidSide y = a.detector.process (x);
            return std::abs ((float) y.mid()) + std::abs ((float) y.side());
        }
    }
}

MidSide filterBand (ActiveBand& a, EqBandState& band, MidSide x) noexcept
{
    switch (a.channel)
    {
        case midChannel:
        {
            float m = band.stages[0].process ((float) x.mid());
            if (a.twoStages)
                m = band.stages[1].process (m);
            return x.withMid (m);
        }
        case sideChannel:
        {
            float s = band.stages[2].process ((float) x.side());
            if (a.twoStages)
                s = band.stages[3].process (s);
            return x.withSide (s);
        }
        default:
            x = a.stage[0].process (x);
            return a.twoStages ? a.stage[1].process (x) : x;
    }
}

MidSide midSideOf (float left, float right) noexcept
{
    const float l = finiteOrSilence (left), r = finiteOrSilence (right);
    return MidSide::of ((l + r) * 0.5f, (l - r) * 0.5f);
}

// The Stereo bands' lane copies go back into their Biquads.
void storeStereoStates (const ActiveBand* active, int activeCount, EqBandState (&bands)[8]) noexcept
{
    for (int k = 0; k < activeCount; ++k)
    {
        const auto& a = active[k];
        if (a.channel != stereoChannel)
            continue;

        auto& band = bands[a.index];
        a.stage[0].store (band.stages[0], band.stages[2]);
        a.stage[1].store (band.stages[1], band.stages[3]);
        a.detector.store (band.detectors[0], band.detectors[1]);
    }
}

// Static bands as a wavefront: at step t, band k filters sample t - k, taking
// what band k - 1 gave one step earlier. The bands of one step do not wait on
// each other, so their recursions overlap, where a sample taken through all
// bands in turn waits on every one of them. Each band still sees its own input
// in order, so the result is bit for bit that of the plain loop. The piece
// starts and ends with every band on its own samples.
void filterStaticBands (ActiveBand* active, int count, EqBandState (&bands)[8], float* left, float* right, int n) noexcept
{
    MidSide carry[8]; // carry[k]: what band k - 1 gave for band k
    const int steps = n + count - 1;
    for (int t = 0; t < steps; ++t)
    {
        const int lowest = std::max (0, t - n + 1), highest = std::min (count - 1, t);
        // From the last band down, so that each takes its carry before the one below replaces it.
        for (int k = highest; k >= lowest; --k)
        {
            MidSide x = k == 0 ? midSideOf (left[t], right[t]) : carry[k];
            x = filterBand (active[k], bands[active[k].index], x);
            if (k + 1 < count)
            {
                carry[k + 1] = x;
            }
            else
            {
                const float mid = (float) x.mid();
                const float side = (float) x.side();
                left[t - k] = mid + side;
                right[t - k] = mid - side;
            }
        }
    }
}

// A sample that overflowed inside the bands leaves a non-finite state, which
// would stay for good: the band starts again from a clear state instead.
void clearNonFiniteStates (EqBandState (&bands)[8]) noexcept
{
    for (auto& band : bands)
    {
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

        eqParams[b].freq = -1.0f;
        eqDynamicGainDb[b].exchange (0.0f);
    }

    eqDetectorAttack = (float) std::exp (-1.0 / (0.003 * rate));
    eqDetectorRelease = (float) std::exp (-1.0 / (0.12 * rate));
    eqDynamicCounter = 0;
}

void OrvoMasterProcessor::processEqualizer (float* left, float* right, int n)
{
    ActiveBand active[8];
    int activeCount = 0;
    bool dynamic = false;

    for (int b = 0; b < 8; ++b)
        dynamic = dynamic || isDynamicCapable (eqParams[b]);

    for (int b = 0; b < 8; ++b)
    {
        const auto& params = eqParams[b];
        if (! params.on)
            continue;

        auto& band = eqBands[b];
        auto& a = active[activeCount++];
        a.index = b;
        a.channel = (params.channel == midChannel || params.channel == sideChannel) ? params.channel : stereoChannel;
        a.twoStages = isCut (params.type);
        a.detects = dynamic && isDynamicCapable (params);

        if (a.channel == stereoChannel)
        {
            a.stage[0].load (band.stages[0], band.stages[2]);
            a.stage[1].load (band.stages[1], band.stages[3]);
            a.detector.load (band.detectors[0], band.detectors[1]);
        }
    }

    // Moves the gain of every dynamic band toward what its detector asks for;
    // the new coefficients act from the next sample on and keep the states.
    auto dynamicUpdate = [this, &active, activeCount]
    {
        for (int k = 0; k < activeCount; ++k)
        {
            auto& a = active[k];
            if (! a.detects)
                continue;

            auto& band = eqBands[a.index];
            const auto& params = eqParams[a.index];

            const float envelope = band.detectorEnvelope;
            const float levelDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -120.0f) : -120.0f;
            const float x = (levelDb - params.dynThresholdDb) / 12.0f;
            band.dynGainDb = std::clamp (x, 0.0f, 1.0f) * params.dynRangeDb;

            if (std::abs (band.dynGainDb - band.appliedDynGainDb) > 0.03f)
            {
                const auto coeffs = BiquadCoeffs::make ((EqType) params.type, eqSampleRate, params.freq, params.q,
                                                        params.gainDb + band.dynGainDb);
                for (auto& stage : band.stages)
                    stage.coeffs = coeffs;
                band.appliedDynGainDb = band.dynGainDb;

                if (a.channel == stereoChannel)
                {
                    a.stage[0].loadCoeffs (band.stages[0], band.stages[2]);
                    a.stage[1].loadCoeffs (band.stages[1], band.stages[3]);
                }
            }

            storeLargerMagnitude (eqDynamicGainDb[a.index], band.dynGainDb);
        }
    };

    const float attack = eqDetectorAttack;
    const float release = eqDetectorRelease;

    if (! dynamic && activeCount > 0)
    {
        filterStaticBands (active, activeCount, eqBands, left, right, n);
        storeStereoStates (active, activeCount, eqBands);
        clearNonFiniteStates (eqBands);
        return;
    }

    for (int t = 0; t < n; ++t)
    {
        MidSide x = midSideOf (left[t], right[t]);

        for (int k = 0; k < activeCount; ++k)
        {
            auto& a = active[k];
            auto& band = eqBands[a.index];

            if (a.detects)
            {
                // The detector hears the band's input, after the bands before it.
                const float e = detectorLevel (a, band, x);
                const float env = band.detectorEnvelope;
                band.detectorEnvelope = (env - e) * (e > env ? attack : release) + e;
            }

            x = filterBand (a, band, x);
        }

        const float mid = (float) x.mid();
        const float side = (float) x.side();
        left[t] = mid + side;
        right[t] = mid - side;

        if (dynamic)
        {
            if (eqDynamicCounter >= 15)
            {
                eqDynamicCounter = 0;
                dynamicUpdate();
            }
            else
            {
                ++eqDynamicCounter;
            }
        }
    }

    storeStereoStates (active, activeCount, eqBands);
    clearNonFiniteStates (eqBands);
}
} // namespace orvo
