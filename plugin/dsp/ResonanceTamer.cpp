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

// Shares of a frame's work, in order. The parts of a stage split its loop
// into equal ranges, so that every task costs about the same at every size.
const ResonanceTamer::Task ResonanceTamer::tasks[numTasks] = {
    { Stage::window, 0, 4 }, { Stage::window, 1, 4 }, { Stage::window, 2, 4 }, { Stage::window, 3, 4 },
    { Stage::forward, 0, 4 }, { Stage::forward, 1, 4 }, { Stage::forward, 2, 4 }, { Stage::forward, 3, 4 },
    { Stage::join, 0, 4 }, { Stage::join, 1, 4 }, { Stage::join, 2, 4 }, { Stage::join, 3, 4 },
    { Stage::level, 0, 4 }, { Stage::level, 1, 4 }, { Stage::level, 2, 4 }, { Stage::level, 3, 4 },
    { Stage::tables, 0, 4 }, { Stage::tables, 1, 4 }, { Stage::tables, 2, 4 }, { Stage::tables, 3, 4 },
    { Stage::rawCut, 0, 2 }, { Stage::rawCut, 1, 2 },
    { Stage::smooth, 0, 1 },
    { Stage::gains, 0, 4 }, { Stage::gains, 1, 4 }, { Stage::gains, 2, 4 }, { Stage::gains, 3, 4 },
    { Stage::split, 0, 4 }, { Stage::split, 1, 4 }, { Stage::split, 2, 4 }, { Stage::split, 3, 4 },
    { Stage::inverse, 0, 4 }, { Stage::inverse, 1, 4 }, { Stage::inverse, 2, 4 }, { Stage::inverse, 3, 4 },
    { Stage::overlapAdd, 0, 4 }, { Stage::overlapAdd, 1, 4 }, { Stage::overlapAdd, 2, 4 }, { Stage::overlapAdd, 3, 4 },
};

void ResonanceTamer::prepare (double rate)
{
    sampleRate = rate;
    fftOrder = rate <= 50000.0 ? 11 : rate <= 100000.0 ? 12 : 13;
    const int n = 1 << fftOrder;
    fftSize = n;
    hopSize = n / 4;
    latencySamples = n + hopSize;
    const int bins = n / 2 + 1;

    // Up to 2048 points a whole transform is a small share of even a short
    // block; larger ones go in quarters.
    fft.prepare (fftOrder, n <= 2048 ? 1 : 4);

    window.resize ((size_t) n);
    synthesisWindow.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        window[(size_t) i] = (float) std::sin ((i + 0.5) * juce::MathConstants<double>::pi / n);
        synthesisWindow[(size_t) i] = 0.5f / (float) fft.numParts() * window[(size_t) i];
    }

    for (int c = 0; c < 2; ++c)
    {
        inputRing[c].assign ((size_t) latencySamples, 0.0f);
        outputAccum[c].assign ((size_t) latencySamples, 0.0f);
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

    // Task i runs (i + 1) / numTasks of the way through the hop; the last one
    // at its end, just before the next frame starts.
    for (int i = 0; i < numTasks; ++i)
        taskDueAt[i] = ((i + 1) * hopSize + numTasks - 1) / numTasks;

    // Force the parameter-dependent tables to be built at the first frame.
    weightsLowHz = weightsHighHz = neighbourFocus = -1.0f;
    clearAudioState();
}

void ResonanceTamer::resetState()
{
    if (fft.getSize() == 0)
        return;
    for (int c = 0; c < 2; ++c)
        clearTo (inputRing[c], 0.0f);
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
    nextTask = numTasks;
    fade = 0.0f;
    initialised = false;
    for (auto& slot : displayCuts)
        slot.store (0.0f, std::memory_order_relaxed);
}

void ResonanceTamer::process (float* first, float* second, int numSamples)
{
    if (fft.getSize() == 0 || numSamples <= 0)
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
        nextTask = numTasks;
        for (int c = 0; c < 2; ++c)
            clearTo (outputAccum[c], 0.0f);
        clearTo (smoothCut, 0.0f);
    }

    const int length = latencySamples;
    const int warmupEnd = hopSize + length;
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
        writeIndex = p + 1 == length ? 0 : p + 1;

        ++hopCounter;
        if (nextTask < numTasks && hopCounter >= taskDueAt[nextTask])
            runDueTasks();
        if (hopCounter == hopSize)
        {
            hopCounter = 0;
            startFrame();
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

// The newest fftSize samples form the frame. Its synthesis is due a hop later
// than the frame's own time: the ring and the accumulators are one hop longer
// than the transform, so that neither the frame's samples nor the positions it
// adds into are touched by the audio that passes meanwhile.
void ResonanceTamer::startFrame()
{
    frameStart = writeIndex - fftSize;
    if (frameStart < 0)
        frameStart += latencySamples;
    frame.processFirst = processFirst;
    frame.processSecond = processSecond;
    frame.amount = amount;
    frame.sensitivityOffsetDb = sensitivityOffsetDb;
    frame.focus = focus;
    frame.releaseCoeff = releaseCoeff;
    frame.attackCoeff = attackCoeff;
    frame.lowHz = lowHz;
    frame.highHz = highHz;
    nextTask = 0;
}

void ResonanceTamer::runDueTasks()
{
    while (nextTask < numTasks && hopCounter >= taskDueAt[nextTask])
        runTask (tasks[nextTask++]);
}

// Over bins [from, to) of 1 .. N/2 - 1, in ascending ranges; the first range
// starts the bounds of the weighted bins, the last one closes them.
void ResonanceTamer::updateRangeWeights (int from, int to, bool last)
{
    const float low = frame.lowHz, high = frame.highHz;
    const int n = fftSize;
    const float binHz = (float) (sampleRate / n);
    const float lowestHz = low / rangeRamp, highestHz = high * rangeRamp;

    if (from == 1)
    {
        clearTo (rawCut, 0.0f);
        cutBinStart = n / 2;
        cutBinEnd = 1;
    }
    for (int k = from; k < to; ++k)
    {
        const float f = (float) k * binHz;
        float weight = 0.0f;
        if (f > lowestHz && f < highestHz)
        {
            weight = 1.0f;
            if (f < low)
                weight = (f * rangeRamp - low) / ((rangeRamp - 1.0f) * low);
            else if (f > high)
                weight = (rangeRamp * high - f) / ((rangeRamp - 1.0f) * high);
            weight = juce::jlimit (0.0f, 1.0f, weight);
        }
        rangeWeight[(size_t) k] = weight;
        if (weight > 0.0f)
        {
            cutBinStart = std::min (cutBinStart, k);
            cutBinEnd = k + 1;
        }
    }
    if (last)
    {
        cutBinEnd = std::max (cutBinEnd, cutBinStart);
        weightsLowHz = low;
        weightsHighHz = high;
    }
}

// Over bins [from, to) of 1 .. N/2 - 1.
void ResonanceTamer::updateNeighbourhoods (int from, int to)
{
    const float ratio = frame.focus;
    neighbourFocus = ratio;
    const int lastBin = fftSize / 2 - 1;
    // A focus below 1 (never mapped) would put the neighbourhood past the bin;
    // the limits keep every index inside the spectrum whatever arrives.
    for (int k = from; k < to; ++k)
    {
        int lo = std::max (1, (int) ((float) k / ratio));
        lo = std::min (lo, lastBin - 2);
        int hi = (int) std::ceil (ratio * (float) k);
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
// FFTW engine; its complex transform does not.) A per-bin gain on X0 alone,
// X1 alone or both maps back onto the pair Z[k], Z[N-k], and the inverse
// returns y0 + i y1.
void ResonanceTamer::runTask (const Task& task)
{
    const int part = fft.partSize(), half = fftSize / 2;
    // Equal ranges of [begin, end) for the task's part.
    auto range = [&task] (int begin, int end, int& from, int& to)
    {
        from = begin + (end - begin) * task.part / task.parts;
        to = begin + (end - begin) * (task.part + 1) / task.parts;
    };
    int from = 0, to = 0;
    switch (task.stage)
    {
        case Stage::window: windowPart (task.part); break;
        case Stage::forward: if (task.part < fft.numParts()) fft.forwardPart (task.part); break;
        case Stage::join: range (0, part, from, to); fft.joinParts (from, to); break;
        case Stage::level: range (0, half + 1, from, to); measureLevels (from, to); break;
        case Stage::tables:
            if (task.part == 0)
            {
                rebuildWeights = frame.lowHz != weightsLowHz || frame.highHz != weightsHighHz;
                rebuildNeighbourhoods = frame.focus != neighbourFocus;
            }
            range (1, half, from, to);
            if (rebuildWeights)
                updateRangeWeights (from, to, task.part + 1 == task.parts);
            if (rebuildNeighbourhoods)
                updateNeighbourhoods (from, to);
            break;
        case Stage::rawCut: range (cutBinStart, cutBinEnd, from, to); computeRawCuts (from, to); break;
        case Stage::smooth: smoothCuts(); break;
        case Stage::gains: range (1, half, from, to); applyCuts (from, to); break;
        case Stage::split: range (0, part, from, to); fft.splitParts (from, to); break;
        case Stage::inverse: if (task.part < fft.numParts()) fft.inversePart (task.part); break;
        case Stage::overlapAdd: overlapAddPart (task.part); break;
    }
}

// Samples j = P m + r of the frame (P parts), windowed, packed as complex.
// With one part, the four window tasks take a quarter of the frame each.
void ResonanceTamer::windowPart (int r)
{
    const int parts = fft.numParts();
    const int length = latencySamples, count = fftSize / 4;
    const int first = parts == 1 ? r * count : 0, step = parts == 1 ? 1 : 4, offset = parts == 1 ? 0 : r;
    const float* w = window.data();
    const float* r0 = inputRing[0].data();
    const float* r1 = inputRing[1].data();
    float* time = reinterpret_cast<float*> (fft.partInput (parts == 1 ? 0 : r));
    int position = frameStart + offset + first;
    for (int m = first; m < first + count; ++m)
    {
        if (position >= length)
            position -= length;
        const int j = step * m + offset;
        time[2 * m] = r0[position] * w[j];
        time[2 * m + 1] = r1[position] * w[j];
        position += step;
    }
}

// Power of the processed channels per bin, then its level in dB and the running sums.
void ResonanceTamer::measureLevels (int from, int to)
{
    const int n = fftSize;
    const float* z = reinterpret_cast<const float*> (fft.spectrum());
    float* level = levelDb.data();
    const bool both = frame.processFirst && frame.processSecond;
    for (int k = from; k < to; ++k)
    {
        const int m = k == 0 ? 0 : n - k;
        const float zr = z[2 * k], zi = z[2 * k + 1], wr = z[2 * m], wi = z[2 * m + 1];
        float power = 1.0e-12f;
        if (both)
            power += 0.5f * ((zr * zr + zi * zi) + (wr * wr + wi * wi)); // |X0|^2 + |X1|^2
        else if (frame.processFirst)
            power += 0.25f * ((zr + wr) * (zr + wr) + (zi - wi) * (zi - wi));
        else if (frame.processSecond)
            power += 0.25f * ((zi + wi) * (zi + wi) + (zr - wr) * (zr - wr));
        level[k] = power;
    }

    if (from == 0)
    {
        levelSum = 0.0;
        levelPrefix[0] = 0.0;
    }
    double prefix = levelSum;
    for (int k = from; k < to; ++k)
    {
        level[k] = dbPerNeper * std::log (level[k]); // 10 log10 (power)
        prefix += (double) level[k];
        levelPrefix[(size_t) k + 1] = prefix;
    }
    levelSum = prefix;
}

// Bins outside [cutBinStart, cutBinEnd) have no weight; their raw cut stays 0.
void ResonanceTamer::computeRawCuts (int from, int to)
{
    const float* level = levelDb.data();
    const double sensitivity = frame.sensitivityOffsetDb;
    const float amountNow = frame.amount;
    for (int k = from; k < to; ++k)
    {
        const int lo = neighbourLo[(size_t) k], hi = neighbourHi[(size_t) k];
        const double localMean = (levelPrefix[(size_t) hi + 1] - levelPrefix[(size_t) lo]) / neighbourCount[(size_t) k];
        const float excess = (float) ((double) level[k] - localMean - sensitivity);
        // Written so that a NaN level (from NaN audio) gives no cut rather than a stuck state.
        const float limited = excess > 0.0f ? std::min (excess, maxCutDb) : 0.0f;
        rawCut[(size_t) k] = rangeWeight[(size_t) k] * (limited * amountNow);
    }
}

void ResonanceTamer::smoothCuts()
{
    const int half = fftSize / 2;
    for (auto& slot : displayScratch)
        slot = 0.0f;
    for (int k = 1; k < half; ++k)
    {
        const float target = 0.25f * rawCut[(size_t) k - 1] + 0.5f * rawCut[(size_t) k] + 0.25f * rawCut[(size_t) k + 1];
        float smoothed = smoothCut[(size_t) k];
        const float coeff = target > smoothed ? frame.attackCoeff : frame.releaseCoeff;
        smoothed = (smoothed - target) * coeff + target;
        smoothCut[(size_t) k] = smoothed;

        const int slot = displaySlot[(size_t) k];
        if (slot >= 0 && smoothed > displayScratch[slot])
            displayScratch[slot] = smoothed;
    }
    for (int i = 0; i < numDisplaySlots; ++i)
        displayCuts[i].store (displayScratch[i], std::memory_order_relaxed);
}

void ResonanceTamer::applyCuts (int from, int to)
{
    if (! (frame.processFirst || frame.processSecond))
        return;
    const int n = fftSize;
    const bool both = frame.processFirst && frame.processSecond;
    float* z = reinterpret_cast<float*> (fft.spectrum());
    for (int k = from; k < to; ++k)
    {
        const float smoothed = smoothCut[(size_t) k];
        if (smoothed < minAppliedCutDb)
            continue;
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
            const float b = frame.processFirst ? 0.5f * (g - 1.0f) : 0.5f * (1.0f - g);
            const float kr = zk[0], ki = zk[1], mr = zm[0], mi = zm[1];
            zk[0] = a * kr + b * mr;
            zk[1] = a * ki - b * mi;
            zm[0] = a * mr + b * kr;
            zm[1] = a * mi - b * ki;
        }
    }
}

// The real part of the inverse is the first channel, the imaginary the second.
// With one part, the four tasks take a quarter of the frame each.
void ResonanceTamer::overlapAddPart (int r)
{
    const int parts = fft.numParts();
    const int length = latencySamples, count = fftSize / 4;
    const int first = parts == 1 ? r * count : 0, step = parts == 1 ? 1 : 4, offset = parts == 1 ? 0 : r;
    const float* sw = synthesisWindow.data();
    const float* y = reinterpret_cast<const float*> (fft.partOutput (parts == 1 ? 0 : r));
    float* acc0 = outputAccum[0].data();
    float* acc1 = outputAccum[1].data();
    int position = frameStart + offset + first;
    for (int m = first; m < first + count; ++m)
    {
        if (position >= length)
            position -= length;
        const int j = step * m + offset;
        acc0[position] += sw[j] * y[2 * m];
        acc1[position] += sw[j] * y[2 * m + 1];
        position += step;
    }
}
} // namespace orvo
