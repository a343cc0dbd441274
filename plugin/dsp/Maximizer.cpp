#include "Maximizer.h"

#include "AtomicMax.h"
#include "BranchFree.h"
#include "FastTanh.h"

#include <algorithm>
#include <cmath>

namespace orvo
{
namespace
{
constexpr int clean = 0, punch = 1, loud = 2, transparent = 3, smooth = 4, aggressive = 5;

int roundHalfAway (double x) noexcept
{
    return (int) std::lround (x);
}

// Above the knee each sample bends smoothly toward top; at or below it
// passes. Branch-free, so that the run is clipped several samples at a time.
void softClipRun (float* x, int n, float knee, float top) noexcept
{
    using namespace branchfree;
    const float span = top - knee;
    const float perSpan = 1.0f / span;
    for (int t = 0; t < n; ++t)
    {
        const float magnitude = std::abs (x[t]);
        const float bent = knee + span * fastTanh ((magnitude - knee) * perSpan);
        x[t] = select (maskIf (aboveButNotNaN (magnitude, knee)), withSignOf (bent, x[t]), x[t]);
    }
}

// Within +-ceiling; a sample that is not a number comes out as silence.
float clampToCeiling (float x, float ceiling) noexcept
{
    if (x > ceiling)
        return ceiling;
    if (x < -ceiling)
        return -ceiling;
    return x == x ? x : 0.0f;
}

// While a sample is being limited its top band fades out: fully gone from
// 0.2 dB of reduction on (the gain 0.977), untouched at unity gain, so that
// audio the limiter leaves alone passes bit for bit.
float withoutTopBand (float sample, float lowPassed, float gain) noexcept
{
    const float removed = std::min ((1.0f - gain) * (1.0f / 0.023f), 1.0f);
    return gain < 1.0f ? sample - removed * (sample - lowPassed) : sample;
}

// One gain path with its scalars held in locals for the length of a piece,
// so that the ring writes cannot force them back to memory.
struct PathRun
{
    Maximizer::GainPath& path;
    float* values;
    int* stamps;
    float* boxcar;
    float* delayRing;
    int capacity, look, extraDelay, head, tail, time, boxcarIndex, delayIndex;
    double sum;
    double perLook;
    double stage1, stage2;

    explicit PathRun (Maximizer::GainPath& p) noexcept
        : path (p), values (p.values.data()), stamps (p.stamps.data()), boxcar (p.boxcar.data()),
          delayRing (p.delayRing.data()), capacity (p.capacity), look (p.look), extraDelay (p.extraDelay),
          head (p.head), tail (p.tail), time (p.time), boxcarIndex (p.boxcarIndex), delayIndex (p.delayIndex),
          sum (p.sum), perLook (1.0 / p.look), stage1 (p.stage1), stage2 (p.stage2)
    {
    }

    ~PathRun()
    {
        path.head = head;
        path.tail = tail;
        path.time = time;
        path.boxcarIndex = boxcarIndex;
        path.delayIndex = delayIndex;
        path.sum = sum;
        path.stage1 = stage1;
        path.stage2 = stage2;
    }

    PathRun (const PathRun&) = delete;
    PathRun& operator= (const PathRun&) = delete;

    // Turns the gain this sample needs into the gain applied to the sample
    // leaving the audio delay now.
    float next (float needed, float releaseCoeff, bool twoStages, float slowAttack, float slowRelease) noexcept
    {
        // Sliding minimum over the last `look` samples; every candidate
        // enters and leaves once.
        while (head != tail)
        {
            const int newest = (tail == 0 ? capacity : tail) - 1;
            if (values[newest] < needed)
                break;
            tail = newest;
        }
        values[tail] = needed;
        stamps[tail] = time;
        tail = (tail + 1 == capacity) ? 0 : tail + 1;
        const int expired = time - look;
        while (stamps[head] <= expired)
            head = (head + 1 == capacity) ? 0 : head + 1;
        const double minimum = values[head];
        ++time;

        // Instant attack, one-pole release.
        stage1 = minimum < stage1 ? minimum : minimum + releaseCoeff * (stage1 - minimum);

        double staged = stage1;
        if (twoStages)
        {
            const double c = stage1 < stage2 ? slowAttack : slowRelease;
            stage2 = stage1 + c * (stage2 - stage1);
            staged = (stage1 != stage1) ? stage2 : std::min (stage1, stage2);
        }
        else
        {
            stage2 = stage1;
        }
        const float out = (float) staged;

        // Moving average over the look-ahead: a peak's reduction ramps in
        // linearly and is complete when the peak leaves the delay.
        sum += (double) out - (double) boxcar[boxcarIndex];
        boxcar[boxcarIndex] = out;
        boxcarIndex = (boxcarIndex + 1 == look) ? 0 : boxcarIndex + 1;
        // A multiply by 1 / look in place of the division: the same float
        // after rounding, without a divide in every sample.
        float smoothed = std::min ((float) (sum * perLook), 1.0f);

        if (extraDelay > 0)
        {
            delayRing[delayIndex] = smoothed;
            delayIndex = (delayIndex == extraDelay) ? 0 : delayIndex + 1;
            smoothed = delayRing[delayIndex];
        }
        return smoothed;
    }
};
} // namespace

void Maximizer::GainPath::prepare (int w)
{
    values.assign ((size_t) (w + 2), 1.0f);
    stamps.assign ((size_t) (w + 2), 0);
    boxcar.assign ((size_t) w, 1.0f);
    delayRing.assign ((size_t) (w + 1), 1.0f);
    reset (w);
}

void Maximizer::GainPath::reset (int w) noexcept
{
    capacity = w + 2;
    std::fill (values.begin(), values.end(), 1.0f);
    std::fill (stamps.begin(), stamps.end(), 0);
    std::fill (boxcar.begin(), boxcar.end(), 1.0f);
    std::fill (delayRing.begin(), delayRing.end(), 1.0f);
    time = 0;
    stage1 = 1.0;
    stage2 = 1.0;
    look = std::max (w, 2);
    extraDelay = w - look;
    sum = (double) look;
    boxcarIndex = 0;
    delayIndex = 0;
    head = 0;
    tail = 0;
}

void Maximizer::prepare (double rate)
{
    // A rate the host cannot mean falls back to the construction rate.
    sampleRate = (rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0;
    window = std::max (roundHalfAway (0.006 * sampleRate), 8);
    latencySamples = window + 5;

    delayFirst.assign ((size_t) lineLength(), 0.0f);
    delaySecond.assign ((size_t) lineLength(), 0.0f);
    filteredFirst.assign ((size_t) lineLength(), 0.0f);
    filteredSecond.assign ((size_t) lineLength(), 0.0f);
    for (auto& path : paths)
        path.prepare (window);

    resetState();
}

void Maximizer::resetState() noexcept
{
    if (delayFirst.size() != (size_t) lineLength())
        return;   // not prepared yet: nothing to clear

    std::fill (delayFirst.begin(), delayFirst.end(), 0.0f);
    std::fill (delaySecond.begin(), delaySecond.end(), 0.0f);
    std::fill (filteredFirst.begin(), filteredFirst.end(), 0.0f);
    std::fill (filteredSecond.begin(), filteredSecond.end(), 0.0f);
    filteredRun = 0;
    writeIndex = 0;
    for (auto& path : paths)
        path.reset (window);

    topBandFilter.clear();
    bandLimitDelay = 0;
    appliedMode = -1;
    applyMode (mode);
    detector.clear();
    estimator.clear();
    lastEstimate[0] = lastEstimate[1] = 0.0f;
    gainReductionDb.exchange (0.0f);
}

void Maximizer::fillSkippedSlots() noexcept
{
    // The filtered samples lag the input by the filter's delay; without the
    // filter the next sample is written `bandLimitDelay` slots further on.
    // The slots in between get the unfiltered samples of those times.
    const int length = lineLength();
    if (delayFirst.size() != (size_t) length)
        return;
    for (int age = 0; age < bandLimitDelay; ++age)
    {
        int slot = writeIndex - 1 - age;
        if (slot < 0)
            slot += length;
        delayFirst[(size_t) slot] = topBandFilter.recent (0, age);
        delaySecond[(size_t) slot] = topBandFilter.recent (1, age);
    }
}

void Maximizer::applyMode (int newMode) noexcept
{
    static constexpr double lookMs[6] = { 2.0, 2.0, 2.0, 6.0, 4.0, 0.7 };

    const int i = std::clamp (newMode, 0, 5);
    const int d = std::max (roundHalfAway (lookMs[i] * 0.001 * sampleRate), 4);
    const int newLook = std::min (window, d);

    // The clipping characters filter what they feed the limiter, and Clean
    // and Smooth measure the peaks of its filtered copy, wherever the spare
    // gain delay can absorb the filter's delay (every rate from 8 kHz).
    const bool clips = i == punch || i == loud || i == aggressive;
    const bool spare = window - newLook >= TopBandLowpass::delay;
    const int newBandLimitDelay = clips && spare ? TopBandLowpass::delay : 0;
    if (newBandLimitDelay < bandLimitDelay)
        fillSkippedSlots();
    bandLimitDelay = newBandLimitDelay;
    peakLead = (clips || i == clean || i == smooth) && spare ? TopBandLowpass::delay : 0;

    for (auto& path : paths)
    {
        path.look = newLook;
        path.extraDelay = window - newLook - peakLead;

        // The rings restart filled with the gain in force, so it goes on
        // without a jump.
        const float g = (float) std::min (path.stage2, path.stage1);
        std::fill (path.boxcar.begin(), path.boxcar.end(), g);
        path.sum = (double) g * newLook;
        path.boxcarIndex = 0;
        std::fill (path.delayRing.begin(), path.delayRing.end(), g);
        path.delayIndex = 0;
        path.head = 0;
        path.tail = 0;
    }

    slowAttackCoeff = (float) std::exp (-1.0 / (0.03 * sampleRate));
    appliedMode = newMode;
}

void Maximizer::process (float* first, float* second, int n) noexcept
{
    const int length = lineLength();
    if (n <= 0 || delayFirst.size() != (size_t) length || filteredFirst.size() != (size_t) length
        || paths[0].boxcar.size() != (size_t) window
        || paths[1].boxcar.size() != (size_t) window)
        return;   // not prepared

    const float ceiling = ceilingGain;
    const int character = mode;

    float top = 0.0f, knee = 0.0f;
    if (character == punch || character == loud || character == aggressive)
    {
        top = ceiling * (character == punch ? 1.41f : character == loud ? 1.12f : 1.06f);
        knee = (character == aggressive ? 0.8f : 0.6f) * top;
    }
    const bool clips = top > 0.0f;
    const bool twoStages = character == transparent || character == smooth;
    const bool truePeak = truePeakOn;
    const float link = stereoLink;
    const float release = releaseCoeff, slowAttack = slowAttackCoeff, slowRelease = slowReleaseCoeff;

    if (estimator.phaseCount != detector.phaseCount)
        estimator.setPhases (detector.phaseCount);

    const int lag = bandLimitDelay;
    const int lead = peakLead;
    // The characters that do not clip keep a filtered copy of their input in
    // a second line (true peak on): Clean and Smooth estimate its peaks, and
    // every sample they limit leaves with its top band taken from it. The
    // copy of a leaving sample is there only where the filter's delay fits in
    // the latency (from about 3.1 kHz); below, the line is too short to hold it.
    const int filterDelay = TopBandLowpass::delay;
    const bool keepsFiltered = truePeak && ! clips && filterDelay <= latencySamples;
    float* lineFirst = delayFirst.data();
    float* lineSecond = delaySecond.data();
    float* copyFirst = filteredFirst.data();
    float* copySecond = filteredSecond.data();
    // The filtered copy of a leaving sample is there once the copy has been
    // kept for as long as the delay.
    bool copyComplete = keepsFiltered && filteredRun >= latencySamples;
    int index = writeIndex;
    float smallestGain = 1.0f;
    float before1 = truePeak ? lastEstimate[0] : 0.0f, before2 = truePeak ? lastEstimate[1] : 0.0f;

    {
        PathRun pathFirst (paths[0]), pathSecond (paths[1]);

        // Soft clip and detector run over short runs at once (the detector
        // interpolates several samples side by side); the gain computers
        // then go sample by sample.
        constexpr int run = 64;
        float peaksFirst[run], peaksSecond[run];
        // Per run: the filtered input, then the gains the paths give the
        // samples leaving, and those samples with their filtered copies.
        float filtered1[run], filtered2[run];
        float gainsFirst[run], gainsSecond[run];
        float leavingFirst[run], leavingSecond[run];
        float leavingFiltered1[run], leavingFiltered2[run];

        for (int start = 0; start < n; start += run)
        {
            const int count = std::min (run, n - start);
            float* in1 = first + start;
            float* in2 = second + start;
            if (clips)
            {
                softClipRun (in1, count, knee, top);
                softClipRun (in2, count, knee, top);
            }
            const float* measured1 = in1;
            const float* measured2 = in2;
            if (lag > 0)
            {
                topBandFilter.process (in1, in2, count);
            }
            else if (keepsFiltered)
            {
                std::copy (in1, in1 + count, filtered1);
                std::copy (in2, in2 + count, filtered2);
                topBandFilter.process (filtered1, filtered2, count);
                if (lead > 0)
                {
                    measured1 = filtered1;
                    measured2 = filtered2;
                }
            }
            else
            {
                topBandFilter.push (in1, in2, count);
            }
            if (truePeak)
                estimator.processBlock (measured1, measured2, peaksFirst, peaksSecond, count);
            else
                estimator.skip (measured1, measured2, count);
            float runGain = 1.0f;

            for (int t = 0; t < count; ++t)
            {
                // A filtered sample belongs `lag` samples back.
                int slot = index - lag;
                if (slot < 0)
                    slot += length;
                lineFirst[slot] = in1[t];
                lineSecond[slot] = in2[t];
                if (keepsFiltered)
                {
                    // The filtered sample belongs the filter's delay back.
                    int filteredSlot = index - filterDelay;
                    if (filteredSlot < 0)
                        filteredSlot += length;
                    copyFirst[filteredSlot] = filtered1[t];
                    copySecond[filteredSlot] = filtered2[t];
                }

                // The sample the estimator's interpolation is centred on: six
                // before this one, `lead` further back where the filter's delay
                // comes first.
                int peakIndex = index - lead - 6;
                if (peakIndex < 0)
                    peakIndex += length;
                float p1 = std::abs (lineFirst[peakIndex]);
                float p2 = std::abs (lineSecond[peakIndex]);
                if (truePeak)
                {
                    // The peaks on both sides of the sample: the gain in force
                    // at either neighbour must cover the peak between them.
                    const float after1 = peaksFirst[t], after2 = peaksSecond[t];
                    const float tp1 = std::max (before1, after1), tp2 = std::max (before2, after2);
                    before1 = after1;
                    before2 = after2;
                    if (tp1 == tp1 && ! (p1 >= tp1))
                        p1 = tp1;
                    if (tp2 == tp2 && ! (p2 >= tp2))
                        p2 = tp2;
                }

                float g1 = ceiling < p1 ? ceiling / p1 : 1.0f;
                float g2 = ceiling < p2 ? ceiling / p2 : 1.0f;

                const float gmin = std::min (g1, g2);
                if (gmin < 1.0f)
                {
                    if (link >= 0.999f)
                    {
                        g1 = gmin;
                        g2 = gmin;
                    }
                    else if (link > 0.001f)
                    {
                        const float linked = std::pow (gmin, link);
                        g1 = linked * std::pow (g1, 1.0f - link);
                        g2 = linked * std::pow (g2, 1.0f - link);
                    }
                }
                else
                {
                    g1 = 1.0f;
                    g2 = 1.0f;
                }

                index = (index + 1 == length) ? 0 : index + 1;

                const float a1 = pathFirst.next (g1, release, twoStages, slowAttack, slowRelease);
                const float a2 = pathSecond.next (g2, release, twoStages, slowAttack, slowRelease);
                runGain = std::min (runGain, std::min (a1, a2));
                gainsFirst[t] = a1;
                gainsSecond[t] = a2;

                // The sample written w + 5 samples ago leaves now.
                int leaving = index - latencySamples - 1;
                if (leaving < 0)
                    leaving += length;
                leavingFirst[t] = lineFirst[leaving];
                leavingSecond[t] = lineSecond[leaving];
                leavingFiltered1[t] = copyFirst[leaving];
                leavingFiltered2[t] = copySecond[leaving];
            }
            smallestGain = std::min (smallestGain, runGain);

            if (copyComplete && runGain < 1.0f)
            {
                // The top band of each sample goes while it is limited.
                for (int t = 0; t < count; ++t)
                {
                    leavingFirst[t] = withoutTopBand (leavingFirst[t], leavingFiltered1[t], gainsFirst[t]);
                    leavingSecond[t] = withoutTopBand (leavingSecond[t], leavingFiltered2[t], gainsSecond[t]);
                }
            }
            if (keepsFiltered)
            {
                filteredRun = std::min (filteredRun + count, latencySamples);
                copyComplete = filteredRun >= latencySamples;
            }
            for (int t = 0; t < count; ++t)
            {
                in1[t] = clampToCeiling (leavingFirst[t] * gainsFirst[t], ceiling);
                in2[t] = clampToCeiling (leavingSecond[t] * gainsSecond[t], ceiling);
            }
        }
    }
    if (! keepsFiltered)
        filteredRun = 0;
    writeIndex = index;
    lastEstimate[0] = before1;
    lastEstimate[1] = before2;

    // The largest reduction of the piece, at most 60 dB.
    const float reduction = smallestGain <= 0.0f ? 60.0f : std::min (-20.0f * std::log10 (smallestGain), 60.0f);
    storeMax (gainReductionDb, reduction);

    // Keep the sample counters far from overflow; the window stays intact.
    for (auto& path : paths)
    {
        if (path.time <= (1 << 30))
            continue;
        const int shift = path.time - path.look;
        for (int k = path.head; k != path.tail; k = (k + 1 == path.capacity) ? 0 : k + 1)
            path.stamps[(size_t) k] -= shift;
        path.time -= shift;
    }
}
} // namespace orvo
