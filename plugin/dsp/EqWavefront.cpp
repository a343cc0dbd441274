#include "EqWavefront.h"
#include "FiniteSample.h"

#include <cstring>
#include <type_traits>

namespace orvo
{
namespace
{
// Two stages: mid and side of stage 2v in lanes 0, 1, of stage 2v + 1 in 2, 3.
typedef double Double4 __attribute__ ((vector_size (32)));
typedef std::int64_t Mask4 __attribute__ ((vector_size (32)));
// Four stages' levels and envelopes.
typedef float Float4 __attribute__ ((vector_size (16)));
typedef std::int32_t FloatMask4 __attribute__ ((vector_size (16)));

// The lane helpers pass AVX-sized vectors; they are always inlined into the
// function that runs them, so the calling convention never comes into it.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ORVO_LANES_INLINE __attribute__ ((always_inline)) inline

template <typename Vector, typename Scalar>
ORVO_LANES_INLINE Vector load (const Scalar* p) noexcept
{
    Vector v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename Vector, typename Scalar>
ORVO_LANES_INLINE void store (Scalar* p, Vector v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

// Lanes of a where the mask is set, of b elsewhere. Bit operations, which
// every instruction set has for these lanes (a vector ?: on 64-bit lanes
// without SSE4 goes lane by lane through branches).
ORVO_LANES_INLINE Double4 select (Mask4 mask, Double4 a, Double4 b) noexcept
{
    return (Double4) ((mask & (Mask4) a) | (~mask & (Mask4) b));
}

ORVO_LANES_INLINE Float4 select (FloatMask4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4) ((mask & (FloatMask4) a) | (~mask & (FloatMask4) b));
}

// Element by element, which GCC makes one conversion each way (a vector
// conversion back to double it splits in halves).
ORVO_LANES_INLINE Double4 roundedToFloat (Double4 y) noexcept
{
    const Float4 f = __builtin_convertvector (y, Float4);
    return Double4 { f[0], f[1], f[2], f[3] };
}

// A piece through 2V stages in V vectors: vector v carries stage v in lanes
// 0, 1 and stage V + v in lanes 2, 3, so that each stage's input is in the
// same lanes of the vector before, a step earlier. Stage j filters sample
// t - skew j at step t, skew steps after stage j - 1 gave it, which leaves the
// conversions between stages time to finish while the stages' own recursions
// go on. Detecting runs the detectors and follows the gains.
template <int V, bool Detecting>
class Steps
{
public:
    static constexpr int stageCount = 2 * V;
    static constexpr int skew = 2;
    static constexpr int fill = skew * (stageCount - 1);   // steps before the first output

    ORVO_LANES_INLINE Steps (EqWavefront& wavefront, float* l, float* r, int length, int first,
                             EqWavefront::Redesign move, void* moveOwner) noexcept
        : w (wavefront), left (l), right (r), n (length), firstUpdate (first), redesign (move), owner (moveOwner),
          attack (Float4 {} + wavefront.attack), release (Float4 {} + wavefront.release)
    {
        for (int j = 0; j < stageCount; ++j)
        {
            loadCoeffs (j);
            for (int c = 0; c < 2; ++c)
            {
                const int from = 2 * j + c, to = laneOf (j) + c;
                s1[to / 4][to % 4] = w.stages.s1[from];
                s2[to / 4][to % 4] = w.stages.s2[from];
                passes[to / 4][to % 4] = w.passesInput[from];
                d1[to / 4][to % 4] = Detecting ? w.detectors.s1[from] : 0.0;
                d2[to / 4][to % 4] = Detecting ? w.detectors.s2[from] : 0.0;
                counts[to / 4][to % 4] = w.levelCounts[from];
            }
            const int e = envelopeLaneOf (j);
            env[e / 4][e % 4] = Detecting ? w.envelope[j] : 0.0f;
        }
        for (int v = 0; v < V; ++v)
            for (auto& o : out)
                o[v] = Double4 {};

        for (auto& list : updatedStages)
            list[0] = list[1] = -1;
        for (int j = 0; j < stageCount; ++j)
            if (w.detects[j])
            {
                auto& list = updatedStages[(skew * j) % 16];
                list[list[0] < 0 ? 0 : 1] = j;
            }
    }

    ORVO_LANES_INLINE void run() noexcept
    {
        // The edge steps come before the last stage has a sample and after
        // the first has none; some stages stand still there. Steps go in
        // pairs, so that each knows which outputs are two steps old.
        static_assert (skew == 2 && fill % 2 == 0, "steps in pairs");
        const int steps = n + fill;
        int t = 0;
        for (; t < fill; t += 2)
            stepPair<true> (t, steps);
        for (; t + 1 < n; t += 2)
            stepPair<false> (t, steps);
        for (; t < steps; t += 2)
            stepPair<true> (t, steps);

        for (int j = 0; j < stageCount; ++j)
        {
            for (int c = 0; c < 2; ++c)
            {
                const int to = 2 * j + c, from = laneOf (j) + c;
                w.stages.s1[to] = s1[from / 4][from % 4];
                w.stages.s2[to] = s2[from / 4][from % 4];
                if (Detecting)
                {
                    w.detectors.s1[to] = d1[from / 4][from % 4];
                    w.detectors.s2[to] = d2[from / 4][from % 4];
                }
            }
            if (Detecting)
            {
                const int e = envelopeLaneOf (j);
                w.envelope[j] = env[e / 4][e % 4];
            }
        }
    }

private:
    static constexpr int envelopeVectors = (V + 1) / 2;
    static constexpr auto vectors = (std::size_t) V, envelopes = (std::size_t) envelopeVectors;

    // Stage j's first lane (mid; side follows) among the vectors' lanes.
    static constexpr int laneOf (int j) noexcept { return 4 * (j % V) + 2 * (j / V); }

    // Envelope vector u holds the levels of vectors 2u and 2u + 1, as
    // stages 2u, V + 2u, 2u + 1, V + 2u + 1.
    static constexpr int envelopeLaneOf (int j) noexcept { return 4 * ((j % V) / 2) + 2 * ((j % V) % 2) + j / V; }

    EqWavefront& w;
    float* const left;
    float* const right;
    const int n, firstUpdate;
    const EqWavefront::Redesign redesign;
    void* const owner;
    const Float4 attack, release;

    // Coefficients in the vectors' lanes: b0, b1, b2, a1, a2.
    Double4 coeffs[5][vectors], detectorCoeffs[5][vectors];
    Double4 s1[vectors], s2[vectors], d1[vectors], d2[vectors];
    Double4 out[skew][vectors];   // out[t % 2]: the outputs of step t
    Mask4 passes[vectors];
    FloatMask4 counts[vectors];
    Float4 env[envelopes];
    int updatedStages[16][2];   // the stages whose gains follow at each step of a sixteen-step period, or -1

    ORVO_LANES_INLINE void loadCoeffs (int j) noexcept
    {
        const EqWavefront::Lanes* sources[2] = { &w.stages, &w.detectors };
        Double4 (*targets[2])[vectors] = { coeffs, detectorCoeffs };
        for (int k = 0; k < 2; ++k)
        {
            const double* from[5] = { sources[k]->b0, sources[k]->b1, sources[k]->b2, sources[k]->a1, sources[k]->a2 };
            for (int i = 0; i < 5; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    const int lane = laneOf (j) + c;
                    targets[k][i][lane / 4][lane % 4] = from[i][2 * j + c];
                }
        }
    }

    // The sample offsets (skew j) of the stages in the lanes of vector v and
    // of envelope vector u.
    static ORVO_LANES_INLINE Double4 offsetsOfLanes (int v) noexcept
    {
        const double j = skew * v, k = skew * (v + V);
        return Double4 { j, j, k, k };
    }

    static ORVO_LANES_INLINE Float4 offsetsOfEnvelopes (int u) noexcept
    {
        const float j = (float) (skew * 2 * u);
        return Float4 { j, j + (float) (skew * V), j + (float) skew, j + (float) (skew * (V + 1)) };
    }

    // Stage j runs at step t while t - skew j is a sample of the piece.
    ORVO_LANES_INLINE Mask4 runs (int v, int t) const noexcept
    {
        const Double4 j = offsetsOfLanes (v);
        return (Mask4) (j <= (double) t) & (Mask4) (j >= (double) (t - n + 1));
    }

    ORVO_LANES_INLINE FloatMask4 envelopeRuns (int u, int t) const noexcept
    {
        const Float4 j = offsetsOfEnvelopes (u);
        return (FloatMask4) (j <= (float) t) & (FloatMask4) (j >= (float) (t - n + 1));
    }

    ORVO_LANES_INLINE static Double4 filter (const Double4 (*c)[vectors], int v, Double4 x, Double4& z1, Double4& z2,
                                             bool masked, Mask4 advances) noexcept
    {
        const Double4 y = c[0][v] * x + z1;
        const Double4 next1 = c[1][v] * x - c[3][v] * y + z2;
        const Double4 next2 = c[2][v] * x - c[4][v] * y;
        z1 = masked ? select (advances, next1, z1) : next1;
        z2 = masked ? select (advances, next2, z2) : next2;
        return y;
    }

    template <bool Edge>
    ORVO_LANES_INLINE void stepPair (int t, int steps) noexcept
    {
        step<Edge, 0> (t);
        if (! Edge || t + 1 < steps)
            step<Edge, 1> (t + 1);
    }

    // Phase is t % 2: out[Phase] holds the outputs of step t - 2.
    template <bool Edge, int Phase>
    ORVO_LANES_INLINE void step (int t) noexcept
    {
        Double4 in {};
        if (! Edge || t < n)
        {
            const float l = finiteOrSilence (left[t]), r = finiteOrSilence (right[t]);
            in[0] = (l + r) * 0.5f;
            in[1] = (l - r) * 0.5f;
        }

        // Each stage's input: what the stage before gave skew steps ago.
        const auto& before = out[Phase];
        Double4 x[vectors];
        x[0] = __builtin_shufflevector (in, before[V - 1], 0, 1, 4, 5);
        for (int v = 1; v < V; ++v)
            x[v] = before[v - 1];

        if (Detecting)
            detect<Edge> (x, t);

        auto& now = out[Phase];
        for (int v = 0; v < V; ++v)
        {
            const Double4 y = filter (coeffs, v, x[v], s1[v], s2[v], Edge, Edge ? runs (v, t) : Mask4 {});
            now[v] = select (passes[v], x[v], roundedToFloat (y));
        }

        if (! Edge || t >= fill)
        {
            const float mid = (float) now[V - 1][2], side = (float) now[V - 1][3];
            left[t - fill] = mid + side;
            right[t - fill] = mid - side;
        }

        if (Detecting && t >= firstUpdate)
            for (int j : updatedStages[(t - firstUpdate) & 15])
                if (j >= 0 && t - skew * j >= firstUpdate && t - skew * j < n)
                    moveGain (j);
    }

    // The gain of stage j follows its envelope, after its sample that ends
    // a sixteen-sample period.
    ORVO_LANES_INLINE void moveGain (int j) noexcept
    {
        const int e = envelopeLaneOf (j);
        const float gain = w.rules[j].gainDbFor (env[e / 4][e % 4]);
        w.gainDb[j] = gain;
        if (std::abs (gain) > std::abs (w.largestGainDb[j]))
            w.largestGainDb[j] = gain;
        if (EqDynamicGain::moves (gain, w.appliedDb[j]))
        {
            w.appliedDb[j] = gain;
            redesign (owner, w, j, gain);
            loadCoeffs (j);
        }
    }

    // The detectors hear each stage's input; a stage's level is the sum of
    // the magnitudes of its heard lanes, rounded to float, as the envelope
    // follows it.
    template <bool Edge>
    ORVO_LANES_INLINE void detect (const Double4* x, int t) noexcept
    {
        Float4 levels[2 * envelopes];
        for (int v = 0; v < V; ++v)
        {
            const Double4 y = filter (detectorCoeffs, v, x[v], d1[v], d2[v], Edge, Edge ? runs (v, t) : Mask4 {});
            levels[v] = (Float4) ((FloatMask4) __builtin_convertvector (y, Float4) & counts[v] & 0x7fffffff);
        }
        if (V % 2 != 0)
            levels[V] = Float4 {};

        for (int u = 0; u < envelopeVectors; ++u)
        {
            const Float4 a = levels[2 * u], b = levels[2 * u + 1];
            const Float4 e = __builtin_shufflevector (a, b, 0, 2, 4, 6) + __builtin_shufflevector (a, b, 1, 3, 5, 7);
            const Float4 next = (env[u] - e) * select ((FloatMask4) (e > env[u]), attack, release) + e;
            env[u] = Edge ? select (envelopeRuns (u, t), next, env[u]) : next;
        }
    }
};

template <int V, bool Detecting>
ORVO_LANES_INLINE void runSteps (EqWavefront& w, float* left, float* right, int n, int firstUpdate,
                                 EqWavefront::Redesign redesign, void* owner) noexcept
{
    Steps<V, Detecting> (w, left, right, n, firstUpdate, redesign, owner).run();
}

template <bool Detecting>
ORVO_LANES_INLINE void runAnySize (EqWavefront& w, float* left, float* right, int n, int firstUpdate,
                                                        EqWavefront::Redesign redesign, void* owner) noexcept
{
    switch ((w.size() + 1) / 2)
    {
        case 1: runSteps<1, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 2: runSteps<2, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 3: runSteps<3, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 4: runSteps<4, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 5: runSteps<5, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 6: runSteps<6, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 7: runSteps<7, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        case 8: runSteps<8, Detecting> (w, left, right, n, firstUpdate, redesign, owner); break;
        default: break;
    }
}

void runNarrow (EqWavefront& w, float* left, float* right, int n, int firstUpdate, EqWavefront::Redesign redesign,
                void* owner) noexcept
{
    if (redesign != nullptr)
        runAnySize<true> (w, left, right, n, firstUpdate, redesign, owner);
    else
        runAnySize<false> (w, left, right, n, firstUpdate, redesign, owner);
}

#if defined(__x86_64__) || defined(__i386__)
// Four lanes to a register where the processor has AVX2, and with 32
// registers where it has AVX-512VL. Every lane must round exactly as
// Biquad::process does: AVX2 comes without FMA, and this file is built without
// contracting products and sums (AVX-512 has FMA).
__attribute__ ((target ("avx2"))) void runWide (EqWavefront& w, float* left, float* right, int n, int firstUpdate,
                                                EqWavefront::Redesign redesign, void* owner) noexcept
{
    if (redesign != nullptr)
        runAnySize<true> (w, left, right, n, firstUpdate, redesign, owner);
    else
        runAnySize<false> (w, left, right, n, firstUpdate, redesign, owner);
}

__attribute__ ((target ("avx2,avx512f,avx512vl"))) void runWidest (EqWavefront& w, float* left, float* right, int n,
                                                                   int firstUpdate, EqWavefront::Redesign redesign,
                                                                   void* owner) noexcept
{
    if (redesign != nullptr)
        runAnySize<true> (w, left, right, n, firstUpdate, redesign, owner);
    else
        runAnySize<false> (w, left, right, n, firstUpdate, redesign, owner);
}
#else
void runWide (EqWavefront& w, float* left, float* right, int n, int firstUpdate, EqWavefront::Redesign redesign,
              void* owner) noexcept
{
    runNarrow (w, left, right, n, firstUpdate, redesign, owner);
}

void runWidest (EqWavefront& w, float* left, float* right, int n, int firstUpdate, EqWavefront::Redesign redesign,
                void* owner) noexcept
{
    runNarrow (w, left, right, n, firstUpdate, redesign, owner);
}
#endif
} // namespace

int EqWavefront::addStage (const Biquad& mid, const Biquad& side, bool passMid, bool passSide) noexcept
{
    setStage (stageCount, mid, side, passMid, passSide);
    return stageCount++;
}

void EqWavefront::setStage (int j, const Biquad& mid, const Biquad& side, bool passMid, bool passSide) noexcept
{
    const Biquad* sources[2] = { &mid, &side };
    const bool passes[2] = { passMid, passSide };
    for (int c = 0; c < 2; ++c)
    {
        const int lane = 2 * j + c;
        stages.setCoeffs (lane, sources[c]->coeffs);
        stages.s1[lane] = sources[c]->s1;
        stages.s2[lane] = sources[c]->s2;
        passesInput[lane] = passes[c] ? -1 : 0;
        detectors.setCoeffs (lane, BiquadCoeffs {});
        detectors.s1[lane] = detectors.s2[lane] = 0.0;
        levelCounts[lane] = 0;
    }
    envelope[j] = 0.0f;
    detects[j] = false;
}

void EqWavefront::addDetector (int j, const Biquad& mid, const Biquad& side, bool hearMid, bool hearSide,
                               const Dynamics& start) noexcept
{
    const Biquad* sources[2] = { &mid, &side };
    const bool hears[2] = { hearMid, hearSide };
    for (int c = 0; c < 2; ++c)
    {
        const int lane = 2 * j + c;
        detectors.setCoeffs (lane, sources[c]->coeffs);
        detectors.s1[lane] = sources[c]->s1;
        detectors.s2[lane] = sources[c]->s2;
        levelCounts[lane] = hears[c] ? -1 : 0;
    }
    envelope[j] = start.envelope;
    rules[j] = start.rule;
    gainDb[j] = start.gainDb;
    appliedDb[j] = start.appliedDb;
    largestGainDb[j] = 0.0f;
    detects[j] = true;
}

void EqWavefront::setCoeffs (int j, const BiquadCoeffs& coeffs) noexcept
{
    stages.setCoeffs (2 * j, coeffs);
    stages.setCoeffs (2 * j + 1, coeffs);
}

void EqWavefront::storeStage (int j, Biquad* mid, Biquad* side) const noexcept
{
    Biquad* targets[2] = { mid, side };
    for (int c = 0; c < 2; ++c)
        if (targets[c] != nullptr)
        {
            targets[c]->s1 = stages.s1[2 * j + c];
            targets[c]->s2 = stages.s2[2 * j + c];
        }
}

void EqWavefront::storeDetector (int j, Biquad* mid, Biquad* side) const noexcept
{
    Biquad* targets[2] = { mid, side };
    for (int c = 0; c < 2; ++c)
        if (targets[c] != nullptr)
        {
            targets[c]->s1 = detectors.s1[2 * j + c];
            targets[c]->s2 = detectors.s2[2 * j + c];
        }
}

void EqWavefront::run (float* left, float* right, int n, int firstUpdate, Redesign redesign, void* owner) noexcept
{
    if (n <= 0 || stageCount <= 0 || stageCount > maxStages)
        return;

    // The lanes run in pairs of stages: an odd chain ends in one that hands on its input.
    if (stageCount % 2 != 0)
    {
        const Biquad none;
        setStage (stageCount, none, none, true, true);
    }
    switch (instructionSet)
    {
        case 2: runWidest (*this, left, right, n, firstUpdate, redesign, owner); break;
        case 1: runWide (*this, left, right, n, firstUpdate, redesign, owner); break;
        default: runNarrow (*this, left, right, n, firstUpdate, redesign, owner); break;
    }
}
} // namespace orvo
