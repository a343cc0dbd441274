#include "ResonanceTamer.h"
#include <algorithm>
#include <cmath>

namespace orvo
{
namespace
{
constexpr float rangeRamp = 1.26f;       // the range's weight ramps over this factor outside its edges
constexpr float maxCutDb = 12.0f;
constexpr float minAppliedCutDb = 0.01f;
constexpr float displayLowHz = 20.0f, displayHighHz = 20000.0f;
constexpr double lnDisplaySpan = 6.9077554; // ln (20000 / 20)
// 10 log10 (x) = 10 / ln 10 x ln (x), and 10^(-dB / 20) = exp (dB x -ln 10 / 20):
// the natural log and exponential are the cheaper calls.
constexpr float dbPerNeper = 4.3429448190325182765f;
constexpr float negNepersPerDb = -0.11512925464970228420f;

void clearTo (std::vector<float>& v, float value) { std::fill (v.begin(), v.end(), value); }
} // namespace

int ResonanceTamer::displaySlotOf (float hz) noexcept
{
    const int slot = (int) (std::log (hz / displayLowHz) / lnDisplaySpan * numDisplaySlots);
    return juce::jlimit (0, numDisplaySlots - 1, slot);
}

float ResonanceTamer::displaySlotHz (float position) noexcept
{
    return displayLowHz * (float) std::exp (lnDisplaySpan * (double) position / numDisplaySlots);
}

void ResonanceTamer::prepare (double rate)
{
    sampleRate = rate;
    fftOrder = rate <= 50000.0 ? 11 : rate <= 100000.0 ? 12 : 13;
    const int n = 1 << fftOrder;
    latencySamples = n;
    hopSize = n / 4;
    const int bins = n / 2 + 1;

    fft = std::make_unique<juce::dsp::FFT> (fftOrder);

    window.resize ((size_t) n);
    synthesisWindow.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        window[(size_t) i] = (float) std::sin ((i + 0.5) * juce::MathConstants<double>::pi / n);
        synthesisWindow[(size_t) i] = 0.5f * window[(size_t) i];
    }

    for (int c = 0; c < 2; ++c)
    {
        inputRing[c].assign ((size_t) n, 0.0f);
        outputAccum[c].assign ((size_t) n, 0.0f);
        spectrum[c].assign ((size_t) (2 * n), 0.0f);
    }
    levelDb.assign ((size_t) bins, -120.0f);
    levelPrefix.assign ((size_t) bins + 1, 0.0);
    rawCut.assign ((size_t) bins, 0.0f);
    smoothCut.assign ((size_t) bins, 0.0f);

    rangeWeight.assign ((size_t) bins, 0.0f);
    neighbourLo.assign ((size_t) bins, 1);
    neighbourHi.assign ((size_t) bins, 3);
    neighbourCount.assign ((size_t) bins, 3.0);

    // Display slot per bin depends only on the rate.
    displaySlot.assign ((size_t) bins, -1);
    const float binHz = (float) (rate / n);
    for (int k = 1; k < bins - 1; ++k)
    {
        const float f = (float) k * binHz;
        if (f >= displayLowHz && f <= displayHighHz)
            displaySlot[(size_t) k] = displaySlotOf (f);
    }

    // Force the parameter-dependent tables to be built at the first frame.
    weightsLowHz = weightsHighHz = neighbourFocus = -1.0f;
    clearAudioState();
}

void ResonanceTamer::resetState()
{
    if (fft == nullptr)
        return;
    for (int c = 0; c < 2; ++c)
    {
        clearTo (inputRing[c], 0.0f);
        clearTo (spectrum[c], 0.0f);
    }
    clearTo (levelDb, -120.0f);
    std::fill (levelPrefix.begin(), levelPrefix.end(), 0.0);
    clearTo (rawCut, 0.0f);
    clearAudioState();
}

void ResonanceTamer::clearAudioState()
{
    for (int c = 0; c < 2; ++c)
        clearTo (outputAccum[c], 0.0f);
    clearTo (smoothCut, 0.0f);
    writeIndex = hopCounter = warmupCount = 0;
    fade = 0.0f;
    initialised = false;
    for (auto& slot : displayCuts)
        slot.store (0.0f, std::memory_order_relaxed);
}

void ResonanceTamer::process (float* first, float* second, int numSamples)
{
    if (fft == nullptr || numSamples <= 0)
        return;

    // Stereo and mid/side pieces hold different signals: audio buffered in
    // one form must not come out as the other.
    const bool midSide = ! (processFirst && processSecond);
    if (initialised && midSide != lastMidSide)
        resetState();
    lastMidSide = midSide;

    if (! initialised)
    {
        initialised = true;
        hopCounter = warmupCount = 0;
        for (int c = 0; c < 2; ++c)
            clearTo (outputAccum[c], 0.0f);
        clearTo (smoothCut, 0.0f);
    }

    const int n = latencySamples;
    const int warmupEnd = hopSize + n;
    const float fadeStep = 1.0f / (float) hopSize;
    float* const channel[2] { first, second };
    const bool processed[2] { processFirst, processSecond };
    float* const ring[2] { inputRing[0].data(), inputRing[1].data() };
    float* const accum[2] { outputAccum[0].data(), outputAccum[1].data() };

    for (int i = 0; i < numSamples; ++i)
    {
        const int p = writeIndex;
        float dry[2], wet[2];
        for (int c = 0; c < 2; ++c)
        {
            dry[c] = ring[c][p];
            ring[c][p] = channel[c][i];
            wet[c] = accum[c][p];
            accum[c][p] = 0.0f;
        }
        writeIndex = p + 1 == n ? 0 : p + 1;

        if (++hopCounter == hopSize)
        {
            hopCounter = 0;
            analyseAndResynthesise();
        }

        if (warmupCount < warmupEnd)
            ++warmupCount;
        const float fadeTarget = warmupCount >= warmupEnd ? 1.0f : 0.0f;
        if (fade < fadeTarget)
            fade = std::min (fadeTarget, fade + fadeStep);
        else if (fade > fadeTarget)
            fade = std::max (fadeTarget, fade - fadeStep);

        for (int c = 0; c < 2; ++c)
        {
            float out = dry[c];
            if (fade > 0.0f)
            {
                if (processed[c])
                {
                    const float target = listenRemoved ? dry[c] - wet[c] : wet[c];
                    out = dry[c] + fade * (target - dry[c]);
                }
                else if (listenRemoved)
                {
                    out = dry[c] * (1.0f - fade);
                }
            }
            channel[c][i] = out;
        }
    }
}

void ResonanceTamer::updateRangeWeights()
{
    weightsLowHz = lowHz;
    weightsHighHz = highHz;
    const int n = latencySamples;
    const float binHz = (float) (sampleRate / n);
    const float lowestHz = lowHz / rangeRamp, highestHz = highHz * rangeRamp;

    clearTo (rawCut, 0.0f);
    cutBinStart = n / 2;
    cutBinEnd = 1;
    for (int k = 1; k < n / 2; ++k)
    {
        const float f = (float) k * binHz;
        float weight = 0.0f;
        if (f > lowestHz && f < highestHz)
        {
            weight = 1.0f;
            if (f < lowHz)
                weight = (f * rangeRamp - lowHz) / ((rangeRamp - 1.0f) * lowHz);
            else if (f > highHz)
                weight = (rangeRamp * highHz - f) / ((rangeRamp - 1.0f) * highHz);
            weight = juce::jlimit (0.0f, 1.0f, weight);
        }
        rangeWeight[(size_t) k] = weight;
        if (weight > 0.0f)
        {
            cutBinStart = std::min (cutBinStart, k);
            cutBinEnd = k + 1;
        }
    }
    cutBinEnd = std::max (cutBinEnd, cutBinStart);
}

void ResonanceTamer::updateNeighbourhoods()
{
    neighbourFocus = focus;
    const int lastBin = latencySamples / 2 - 1;
    // A focus below 1 (never mapped) would put the neighbourhood past the bin;
    // the limits keep every index inside the spectrum whatever arrives.
    for (int k = 1; k <= lastBin; ++k)
    {
        int lo = std::max (1, (int) ((float) k / focus));
        lo = std::min (lo, lastBin - 2);
        int hi = (int) std::ceil (focus * (float) k);
        hi = std::min (std::max (hi, lo + 2), lastBin);
        neighbourLo[(size_t) k] = lo;
        neighbourHi[(size_t) k] = hi;
        neighbourCount[(size_t) k] = (double) (hi - lo + 1);
    }
}

// Both channels go through one complex transform, the first as the real and
// the second as the imaginary part: z = x0 + i x1, so Z[k] = X0[k] + i X1[k]
// with X0[k] = (Z[k] + conj Z[N-k]) / 2 and X1[k] = (Z[k] - conj Z[N-k]) / 2i.
// (juce::dsp::FFT's real-only transforms heap-allocate on every call with the
// FFTW engine; its complex transform does not, and it halves the work of the
// fallback engine.) A per-bin gain on X0 alone, X1 alone or both maps back onto
// the pair Z[k], Z[N-k], and the inverse returns y0 + i y1.
void ResonanceTamer::analyseAndResynthesise()
{
    using Complex = juce::dsp::Complex<float>;
    const int n = latencySamples;
    const int half = n / 2;
    const int q = writeIndex;           // oldest sample in the ring
    const int headLength = n - q;       // ring[q .. n-1] comes first, then ring[0 .. q-1]
    const float* w = window.data();
    float* time = spectrum[0].data();   // interleaved: first channel, second channel
    float* z = spectrum[1].data();      // interleaved: re, im of Z

    {
        const float* r0 = inputRing[0].data();
        const float* r1 = inputRing[1].data();
        for (int j = 0; j < headLength; ++j)
        {
            time[2 * j] = r0[q + j] * w[j];
            time[2 * j + 1] = r1[q + j] * w[j];
        }
        for (int j = headLength; j < n; ++j)
        {
            time[2 * j] = r0[j - headLength] * w[j];
            time[2 * j + 1] = r1[j - headLength] * w[j];
        }
    }
    fft->perform (reinterpret_cast<const Complex*> (time), reinterpret_cast<Complex*> (z), false);

    // Power of the processed channels per bin, then its level in dB and the running sums.
    float* level = levelDb.data();
    const bool both = processFirst && processSecond;
    for (int k = 0; k <= half; ++k)
    {
        const int m = k == 0 ? 0 : n - k;
        const float zr = z[2 * k], zi = z[2 * k + 1], wr = z[2 * m], wi = z[2 * m + 1];
        float power = 1.0e-12f;
        if (both)
            power += 0.5f * ((zr * zr + zi * zi) + (wr * wr + wi * wi)); // |X0|^2 + |X1|^2
        else if (processFirst)
            power += 0.25f * ((zr + wr) * (zr + wr) + (zi - wi) * (zi - wi));
        else if (processSecond)
            power += 0.25f * ((zi + wi) * (zi + wi) + (zr - wr) * (zr - wr));
        level[k] = power;
    }

    double prefix = 0.0;
    levelPrefix[0] = 0.0;
    for (int k = 0; k <= half; ++k)
    {
        level[k] = dbPerNeper * std::log (level[k]); // 10 log10 (power)
        prefix += (double) level[k];
        levelPrefix[(size_t) k + 1] = prefix;
    }

    if (lowHz != weightsLowHz || highHz != weightsHighHz)
        updateRangeWeights();
    if (focus != neighbourFocus)
        updateNeighbourhoods();

    // Bins outside [cutBinStart, cutBinEnd) have no weight; their raw cut stays 0.
    const double sensitivity = sensitivityOffsetDb;
    for (int k = cutBinStart; k < cutBinEnd; ++k)
    {
        const int lo = neighbourLo[(size_t) k], hi = neighbourHi[(size_t) k];
        const double localMean = (levelPrefix[(size_t) hi + 1] - levelPrefix[(size_t) lo]) / neighbourCount[(size_t) k];
        const float excess = (float) ((double) level[k] - localMean - sensitivity);
        // Written so that a NaN level (from NaN audio) gives no cut rather than a stuck state.
        const float limited = excess > 0.0f ? std::min (excess, maxCutDb) : 0.0f;
        rawCut[(size_t) k] = rangeWeight[(size_t) k] * (limited * amount);
    }

    for (auto& slot : displayScratch)
        slot = 0.0f;
    const bool anyProcessed = processFirst || processSecond;
    for (int k = 1; k < half; ++k)
    {
        const float target = 0.25f * rawCut[(size_t) k - 1] + 0.5f * rawCut[(size_t) k] + 0.25f * rawCut[(size_t) k + 1];
        float smoothed = smoothCut[(size_t) k];
        const float coeff = target > smoothed ? attackCoeff : releaseCoeff;
        smoothed = (smoothed - target) * coeff + target;
        smoothCut[(size_t) k] = smoothed;

        const int slot = displaySlot[(size_t) k];
        if (slot >= 0 && smoothed > displayScratch[slot])
            displayScratch[slot] = smoothed;

        if (smoothed >= minAppliedCutDb && anyProcessed)
        {
            const float g = std::exp (smoothed * negNepersPerDb);
            float* zk = z + 2 * k;
            float* zm = z + 2 * (n - k);
            if (both)
            {
                zk[0] *= g, zk[1] *= g;
                zm[0] *= g, zm[1] *= g;
            }
            else
            {
                // Y[k] = a Z[k] + b conj Z[N-k] with a = (g0 + g1) / 2, b = (g0 - g1) / 2,
                // where the unprocessed channel's gain is 1.
                const float a = 0.5f * (g + 1.0f);
                const float b = processFirst ? 0.5f * (g - 1.0f) : 0.5f * (1.0f - g);
                const float kr = zk[0], ki = zk[1], mr = zm[0], mi = zm[1];
                zk[0] = a * kr + b * mr;
                zk[1] = a * ki - b * mi;
                zm[0] = a * mr + b * kr;
                zm[1] = a * mi - b * ki;
            }
        }
    }
    for (int i = 0; i < numDisplaySlots; ++i)
        displayCuts[i].store (displayScratch[i], std::memory_order_relaxed);

    // The inverse includes the 1/N scaling; the real part is the first channel, the imaginary the second.
    fft->perform (reinterpret_cast<const Complex*> (z), reinterpret_cast<Complex*> (time), true);
    const float* sw = synthesisWindow.data();
    float* acc0 = outputAccum[0].data();
    float* acc1 = outputAccum[1].data();
    for (int j = 0; j < headLength; ++j)
    {
        acc0[q + j] += sw[j] * time[2 * j];
        acc1[q + j] += sw[j] * time[2 * j + 1];
    }
    for (int j = headLength; j < n; ++j)
    {
        acc0[j - headLength] += sw[j] * time[2 * j];
        acc1[j - headLength] += sw[j] * time[2 * j + 1];
    }
}
} // namespace orvo
