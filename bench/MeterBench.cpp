/*
 * Measures the metering code on fixed blocks of noise: loudness meters, true-peak detectors and
 * the band analyser. The true-peak detector is run sample by sample, in block form and against a
 * plain scalar version built from the same coefficients, so the three can be compared. The meter
 * and detector cases report audio time per CPU second through reportRealtime, while the analyser
 * case shows its time per frame. Objects keep their state between iterations and receive the same
 * input again.
 */
#include "dsp/BandAnalyzer.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/TruePeakDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::vector<float> noiseBlock (unsigned seed, int n)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x ((size_t) n);
    for (auto& s : x)
        s = dist (rng);
    return x;
}

// Audio seconds handled per CPU second.
void reportRealtime (benchmark::State& state, double samplesPerIteration)
{
    // The library multiplies this value by the iteration count and divides by the elapsed time. A
    // block of 512 samples is 10.67 ms of audio, so an iteration taking 10 microseconds reports
    // about 1067.
    state.counters["x_realtime"] = benchmark::Counter (samplesPerIteration / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void loudnessMeter (benchmark::State& state)
{
    orvo::LoudnessMeter meter;
    meter.prepare (rate);
    const auto left = noiseBlock (1, blockSize), right = noiseBlock (2, blockSize);
    for (auto _ : state)
    {
        meter.process (left.data(), right.data(), blockSize);
        benchmark::ClobberMemory();
    }
    reportRealtime (state, blockSize);
}
BENCHMARK (loudnessMeter);

// The engine meters input and output: two meters per block.
void twoLoudnessMeters (benchmark::State& state)
{
    orvo::LoudnessMeter in, out;
    in.prepare (rate);
    out.prepare (rate);
    const auto left = noiseBlock (1, blockSize), right = noiseBlock (2, blockSize);
    for (auto _ : state)
    {
        in.process (left.data(), right.data(), blockSize);
        // The channels are swapped so that the two meters do not process identical input.
        out.process (right.data(), left.data(), blockSize);
        benchmark::ClobberMemory();
    }
    // Still a single block per iteration: both meters cover the same stretch of audio, so the
    // result shows the cost of metering input and output together.
    reportRealtime (state, blockSize);
}
BENCHMARK (twoLoudnessMeters);

// Interpolates a block sample by sample with any detector offering process().
template <typename Detector>
void runPerSample (benchmark::State& state, Detector& detector)
{
    // Works for both TruePeakDetector and ScalarInterpolator, which share the signature of
    // process, so the loop around them costs the same.
    const auto left = noiseBlock (3, blockSize), right = noiseBlock (4, blockSize);
    for (auto _ : state)
    {
        float peak = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            float l, r;
            detector.process (left[(size_t) i], right[(size_t) i], l, r);
            // Folding every result into one value that is then kept stops the compiler from
            // dropping the calls.
            peak = std::max (peak, std::max (l, r));
        }
        benchmark::DoNotOptimize (peak);
    }
    reportRealtime (state, blockSize);
}

void truePeakDetector (benchmark::State& state)
{
    orvo::TruePeakDetector detector;
    detector.setPhases ((int) state.range (0));
    runPerSample (state, detector);
}
BENCHMARK (truePeakDetector)->Arg (4)->Arg (8)->Arg (16);

// Block form: four (SSE) or eight (AVX2, where the processor has it)
// consecutive samples per SIMD register.
void truePeakDetectorBlock (benchmark::State& state)
{
    orvo::TruePeakDetector detector;
    detector.setPhases ((int) state.range (0));
    const bool wide = state.range (1) == 8;
    // wideLanes has to be read before it is overwritten below, as its initial value tells whether
    // the processor has the wide path. Without it the run is reported as skipped and never enters
    // the loop.
    if (wide && ! detector.wideLanes)
    {
        state.SkipWithError ("no AVX2 on this processor");
        return;
    }
    // Also forces the four-lane path on processors that could use eight.
    detector.wideLanes = wide;
    const auto left = noiseBlock (3, blockSize), right = noiseBlock (4, blockSize);
    std::vector<float> peaksLeft (blockSize), peaksRight (blockSize);
    for (auto _ : state)
    {
        detector.processBlock (left.data(), right.data(), peaksLeft.data(), peaksRight.data(), blockSize);
        benchmark::DoNotOptimize (peaksLeft.data());
        benchmark::DoNotOptimize (peaksRight.data());
        benchmark::ClobberMemory();
    }
    reportRealtime (state, blockSize);
}
BENCHMARK (truePeakDetectorBlock)->ArgsProduct ({ { 4, 8, 16 }, { 4, 8 } })->ArgNames ({ "phases", "lanes" });

// The same interpolation written the plain way, one phase at a time as a dot
// product over its taps, kept scalar: the baseline for the detector above.
struct ScalarInterpolator
{
    float coeffs[16][12] {};
    // Twelve samples of history per channel, stored twice, so that a run of twelve can be read
    // without wrapping the index.
    float delayLine[2][24] {};
    int delayIndex = 0;
    int phaseCount = 0;

    // Copies the coefficients and phase count as they are now, so setPhases must be called on the
    // design first.
    explicit ScalarInterpolator (const orvo::TruePeakDetector& design) : phaseCount (design.phaseCount)
    {
        for (int p = 0; p < 16; ++p)
            for (int k = 0; k < 12; ++k)
                coeffs[p][k] = design.coeffs[p][k];
    }

    // Switches off GCC's loop and straight-line vectorizers for this function alone; otherwise the
    // baseline could be turned into SIMD code too.
    __attribute__ ((optimize ("no-tree-vectorize", "no-tree-slp-vectorize")))
    void process (float left, float right, float& peakLeft, float& peakRight)
    {
        const int i = delayIndex;
        delayLine[0][i] = delayLine[0][i + 12] = left;
        delayLine[1][i] = delayLine[1][i + 12] = right;
        float peaks[2] = { 0.0f, 0.0f };
        for (int ch = 0; ch < 2; ++ch)
            for (int p = 0; p < phaseCount; ++p)
            {
                float y = 0.0f;
                // k = 0 is the newest sample. With i = 3 the reads run from index 15 down to 4: 15
                // to 12 are second copies of the latest four samples, 11 to 4 the eight before
                // them.
                for (int k = 0; k < 12; ++k)
                    y += coeffs[p][k] * delayLine[ch][i + 12 - k];
                const float a = std::fabs (y);
                // a != a is true only for NaN. A NaN is taken as the peak and then stays, because
                // no later comparison with it succeeds.
                if (a > peaks[ch] || a != a)
                    peaks[ch] = a;
            }
        peakLeft = peaks[0];
        peakRight = peaks[1];
        delayIndex = (i + 1) % 12;
    }
};

void truePeakScalarBaseline (benchmark::State& state)
{
    orvo::TruePeakDetector design;
    design.setPhases ((int) state.range (0));
    ScalarInterpolator detector (design);
    runPerSample (state, detector);
}
BENCHMARK (truePeakScalarBaseline)->Arg (4)->Arg (8)->Arg (16);

// One analyser frame (8192-point window, transform and band sums) with
// whichever FFT engine the build selected.
void bandAnalyzerFrame (benchmark::State& state)
{
    auto analyzer = std::make_unique<orvo::bands::Analyzer>();
    const auto frame = noiseBlock (5, orvo::bands::Analyzer::frameSize);
    for (auto _ : state)
    {
        analyzer->add (frame.data(), rate);
        benchmark::ClobberMemory();
    }
    // The label appears only if the analyser's transform really has 8192 points.
    state.SetLabel (analyzer->fft.getSize() == 8192 ? "8192-point frame" : "");
}
BENCHMARK (bandAnalyzerFrame)->Unit (benchmark::kMicrosecond);
} // namespace
