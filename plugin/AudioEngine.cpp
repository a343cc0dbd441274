#include "PluginProcessor.h"
#include "dsp/AtomicMax.h"
#include "dsp/FiniteSample.h"
#include "dsp/RingWrite.h"
#include "ListeningGains.h"

#include <cmath>

namespace orvo
{
namespace
{
    constexpr int maximizerIndex = 6;
    constexpr double highestSampleRate = 4 * 768000.0;

    float gainFromDb (float db) noexcept
    {
        return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
    }

    // Pre-gain in front of the limiter: lowering the threshold drives it harder.
    float thresholdGain (float thresholdDb) noexcept
    {
        return thresholdDb < 100.0f ? std::pow (10.0f, -0.05f * thresholdDb) : 0.0f;
    }

    int nextPowerOfTwoAbove (int value) noexcept
    {
        int size = 1;
        while (size <= value)
            size <<= 1;
        return size;
    }

    void toMidSide (float* first, float* second, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float l = first[i], r = second[i];
            first[i] = (l + r) * 0.5f;
            second[i] = (l - r) * 0.5f;
        }
    }

    void toLeftRight (float* first, float* second, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float mid = first[i], side = second[i];
            first[i] = mid + side;
            second[i] = mid - side;
        }
    }

    // Running maximum of |x| over a run of finite samples. Eight maxima side
    // by side, which the compiler keeps in vector lanes: the largest magnitude
    // does not depend on the order the samples are seen in.
    float runPeak (const float* x, int n, float peak) noexcept
    {
        constexpr int lanes = 8;
        float peaks[lanes];
        std::fill (peaks, peaks + lanes, peak);
        int i = 0;
        for (; i + lanes <= n; i += lanes)
            for (int k = 0; k < lanes; ++k)
            {
                const float magnitude = std::abs (x[i + k]);
                peaks[k] = magnitude > peaks[k] ? magnitude : peaks[k];
            }
        for (; i < n; ++i)
        {
            const float magnitude = std::abs (x[i]);
            peak = magnitude > peak ? magnitude : peak;
        }
        for (float p : peaks)
            peak = p > peak ? p : peak;
        return peak;
    }

    void applyRamp (LinearRamp& ramp, float* left, float* right, int n) noexcept
    {
        int i = 0;
        for (; i < n && ramp.isRamping(); ++i)
        {
            const float g = ramp.next();
            left[i] *= g;
            right[i] *= g;
        }
        const float g = ramp.target;
        for (; i < n; ++i)
        {
            left[i] *= g;
            right[i] *= g;
        }
    }
} // namespace

int OrvoMasterProcessor::moduleLatencySamples (int module) const
{
    return module >= 0 && module < (int) preparedLatencies.size() ? preparedLatencies[(size_t) module].load() : 0;
}

void OrvoMasterProcessor::publishModuleLatencies()
{
    for (int module = 0; module < (int) preparedLatencies.size(); ++module)
    {
        int latency = 0;
        switch (module)
        {
            case 3: latency = exciter.latencyInSamples(); break;
            case 5: latency = clipper.latencyInSamples(); break;
            case 6: latency = maximizer.latencySamples; break;
            case 8: latency = resonanceTamer.latencySamples; break;
            case 10: latency = tape.latencyInSamples(); break;
            default: break;
        }
        preparedLatencies[(size_t) module].store (latency);
    }
}

void OrvoMasterProcessor::reportLatency()
{
    // The window (module selection) and a host thread (preparation, restore)
    // may report at once. Each asks for a report first; whoever holds the lock
    // reports again while asks are left, so the last report made reads the
    // newest module and rate. The message thread never waits: a busy lock
    // means its ask is taken care of by the holder.
    latencyReportAsked.store (true);
    const bool mayWait = ! juce::MessageManager::existsAndIsCurrentThread();
    while (latencyReportAsked.load())
    {
        const juce::ScopedTryLock tryLock (latencyReportLock);
        if (! tryLock.isLocked())
        {
            if (! mayWait)
                return;
            const juce::ScopedLock lock (latencyReportLock);
            reportLatencyNow();
            continue;
        }
        reportLatencyNow();
    }
}

void OrvoMasterProcessor::reportLatencyNow()
{
    latencyReportAsked.store (false);
    const int latency = juce::jmax (0, moduleLatencySamples (singleModule.load()));
    reportedLatency.store (latency);
    setLatencySamples (latency);
}

void OrvoMasterProcessor::prepareToPlay (double rate, int samplesPerBlock)
{
    if (! std::isfinite (rate) || rate <= 0.0)
        rate = 44100.0;
    // The lines and rings are sized from the rate; beyond any real host's rate
    // those sizes would overflow or exhaust the memory, so the modules run as
    // at the highest rate instead.
    rate = std::min (rate, highestSampleRate);

    sampleRate = rate;
    maxBlock = juce::jmax (samplesPerBlock, 32);

    prepareEqualizer (rate);
    dynamics.prepare (rate);
    exciter.prepare (rate, maxBlock);
    prepareImager (rate);
    maximizer.prepare (rate);
    lowEnd.prepare (rate);
    clipper.prepare (rate, maxBlock);
    transients.prepare (rate);
    tape.prepare (rate, maxBlock);
    vintageComp.prepare (rate);
    resonanceTamer.prepare (rate);
    matchEq.prepare (rate);
    publishModuleLatencies();

    inputMeter.prepare (rate);
    outputMeter.prepare (rate);

    inputGainRamp.reset (rate, 0.05);
    inputGainRamp.setCurrentAndTarget (gainFromDb (read (parameterRefs.inputGain)));
    outputGainRamp.reset (rate, 0.05);
    outputGainRamp.setCurrentAndTarget (gainFromDb (read (parameterRefs.outputGain)));
    thresholdRamp.reset (rate, 0.05);
    thresholdRamp.setCurrentAndTarget (thresholdGain (read (parameterRefs.maxThreshold)));
    streamingRamp.reset (rate, 0.3);
    streamingRamp.setCurrentAndTarget (1.0f);
    masterRamp.reset (rate, 0.12);
    masterRamp.setCurrentAndTarget (1.0f);
    dryRamp.reset (rate, 0.12);
    dryRamp.setCurrentAndTarget (0.0f);
    referenceRamp.reset (rate, 0.12);
    referenceRamp.setCurrentAndTarget (0.0f);

    // The ring must hold a whole piece plus the longest delay any module may
    // ask for, or the Original signal would read samples already overwritten.
    int longestLatency = 0;
    for (int module = 0; module < 12; ++module)
        longestLatency = juce::jmax (longestLatency, moduleLatencySamples (module));
    const int needed = juce::jmax ((int) (0.4 * rate) + 16383, maxBlock + longestLatency);
    dryRing.size = nextPowerOfTwoAbove (needed);
    dryRing.left.assign ((size_t) dryRing.size, 0.0f);
    dryRing.right.assign ((size_t) dryRing.size, 0.0f);
    dryRing.writePos = 0;

    updateDspParameters();
    reportLatency();
    lastSelectedModule = singleModule.load();
    rebuildReferencePlayback();
}

void OrvoMasterProcessor::releaseResources() {}

void OrvoMasterProcessor::resetModuleState (int module)
{
    // Modules with delay lines start from silence when selected again, so
    // they never replay audio left over from the last time they ran.
    switch (module)
    {
        case 3: exciter.resetState(); break;
        case 5: clipper.resetState(); break;
        case 6: maximizer.resetState(); break;
        case 8: resonanceTamer.resetState(); break;
        case 10: tape.resetState(); break;
        default: break;
    }
}

void OrvoMasterProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    // Nothing to do for mono or empty buffers, nor before the first preparation
    // has sized the buffers (a host fault, but not worth a crash).
    if (numChannels < 2 || n <= 0 || dryRing.size == 0)
        return;

    updateDspParameters();

    const int module = singleModule.load();
    if (module != lastSelectedModule)
    {
        resetModuleState (module);
        lastSelectedModule = module;
    }

    const float inputGainDb = read (parameterRefs.inputGain);
    inputGainRamp.setTarget (gainFromDb (inputGainDb));
    thresholdRamp.setTarget (module == maximizerIndex ? thresholdGain (read (parameterRefs.maxThreshold)) : 1.0f);
    outputGainRamp.setTarget (gainFromDb (read (parameterRefs.outputGain)));

    const int delay = juce::jlimit (0, dryRing.size - 1, reportedLatency.load());
    const bool offline = isNonRealtime();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    float peaks[4] {}; // input left, input right, output left, output right

    for (int start = 0; start < n; start += maxBlock)
        processPiece (left + start, right + start, juce::jmin (n - start, maxBlock), module, delay, offline,
                      inputGainDb, peaks);

    for (int ch = 2; ch < numChannels; ++ch)
        buffer.clear (ch, 0, n);

    for (int i = 0; i < 4; ++i)
        storeMax (peakHolds[i], peaks[i]);
}

void OrvoMasterProcessor::processPiece (float* left, float* right, int n, int module, int delay, bool offline,
                                        float inputGainDb, float* peaks)
{
    silenceNonFinite (left, right, n);

    const int ringMask = dryRing.size - 1;
    writeToRing (dryRing.left.data(), dryRing.size, dryRing.writePos, left, n);
    writeToRing (dryRing.right.data(), dryRing.size, dryRing.writePos, right, n);

    // Finite samples near the float limit overflow when a gain raises them, so
    // each gain is followed by the check the raw input had.
    applyRamp (inputGainRamp, left, right, n);
    silenceNonFinite (left, right, n);
    // Peaks are taken of what goes on, so a published peak is always a number.
    peaks[0] = runPeak (left, n, peaks[0]);
    peaks[1] = runPeak (right, n, peaks[1]);
    inputMeter.process (left, right, n);
    inputScope.write (left, right, n);

    if (module == maximizerIndex)
    {
        applyRamp (thresholdRamp, left, right, n);
        silenceNonFinite (left, right, n);
    }

    runModule (module, left, right, n);

    applyRamp (outputGainRamp, left, right, n);
    silenceNonFinite (left, right, n);
    peaks[2] = runPeak (left, n, peaks[2]);
    peaks[3] = runPeak (right, n, peaks[3]);
    outputMeter.process (left, right, n);
    outputScope.write (left, right, n);

    applyStreamingPreview (left, right, n, offline);
    applyListeningMix (left, right, n, delay, offline, inputGainDb);
    // No non-finite sample ever reaches the host, whatever a module did.
    silenceNonFinite (left, right, n);

    dryRing.writePos = (dryRing.writePos + n) & ringMask;
}

void OrvoMasterProcessor::runModule (int module, float* left, float* right, int n)
{
    // The channel flags were set once for this block by the mapping; the
    // mid/side conversion follows the same flags, so the two always agree.
    auto runWithChannels = [&] (auto& dsp)
    {
        const bool midSide = ! (dsp.processFirst && dsp.processSecond);
        if (midSide)
            toMidSide (left, right, n);
        dsp.process (left, right, n);
        if (midSide)
            toLeftRight (left, right, n);
    };

    switch (module)
    {
        case 0: processEqualizer (left, right, n); break;
        case 1: runWithChannels (lowEnd); break;
        case 2: runWithChannels (dynamics); break;
        case 3: runWithChannels (exciter); break;
        case 4: processImager (left, right, n); break;
        case 5: runWithChannels (clipper); break;
        case 6: maximizer.process (left, right, n); break;
        case 7: runWithChannels (matchEq); break;
        case 8: runWithChannels (resonanceTamer); break;
        case 9: runWithChannels (transients); break;
        case 10: runWithChannels (tape); break;
        case 11: runWithChannels (vintageComp); break;
        default: break;
    }
}

void OrvoMasterProcessor::applyStreamingPreview (float* left, float* right, int n, bool offline)
{
    const int service = streamingService.load();
    const auto& services = streamingServices();

    float gainDb = 0.0f;
    if (service >= 1 && service <= (int) services.size())
    {
        const auto& row = services[(size_t) (service - 1)];
        gainDb = listening::streamingGainDb (row.targetLufs, row.turnsQuietUp, outputMeter.integrated.load(),
                                             outputMeter.shortTerm.load(), outputMeter.truePeak.load());
    }
    streamingGainDb.exchange (gainDb);

    streamingRamp.setTarget (offline ? 1.0f : listening::gainOf (gainDb));
    if (streamingRamp.isRamping() || std::abs (streamingRamp.target - 1.0f) > 1.0e-6f)
        applyRamp (streamingRamp, left, right, n);
}

void OrvoMasterProcessor::applyListeningMix (float* left, float* right, int n, int delay, bool offline,
                                             float inputGainDb)
{
    int mode = 0;
    float masterDb = 0.0f;
    float referenceDb = 0.0f;

    if (! offline)
    {
        mode = listenMode.load();
        if (levelMatch.load())
        {
            listening::updateMatchGains (masterMatchDb, referenceMatchDb, inputMeter.shortTerm.load(), inputGainDb,
                                         outputMeter.shortTerm.load(), referenceFileLufs.load());
            masterDb = masterMatchDb;
            referenceDb = referenceMatchDb;
        }
    }

    listenGainDb.exchange (mode == 0 ? masterDb : mode == 2 ? referenceDb : 0.0f);
    masterRamp.setTarget (mode == 0 ? listening::gainOf (masterDb) : 0.0f);
    dryRamp.setTarget (mode == 1 ? 1.0f : 0.0f);
    referenceRamp.setTarget (mode == 2 ? listening::gainOf (referenceDb) : 0.0f);

    // Plain master at unity: nothing to mix.
    if (mode == 0 && masterDb == 0.0f && ! masterRamp.isRamping() && ! dryRamp.isRamping()
        && ! referenceRamp.isRamping() && masterRamp.current == 1.0f)
        return;

    const bool locked = referencePlaybackLock.tryEnter();
    const int length = referencePlayback.getNumSamples();
    const bool playable = locked && length >= 1 && referencePlayback.getNumChannels() >= 2;
    const float* referenceLeft = nullptr;
    const float* referenceRight = nullptr;

    if (playable)
    {
        referenceLeft = referencePlayback.getReadPointer (0);
        referenceRight = referencePlayback.getReadPointer (1);
        const float seek = referenceSeek.exchange (-1.0f);
        if (seek >= 0.0f)
            referencePlayPos = (int) ((double) length * std::min ((double) seek, 0.9999));
        if (referencePlayPos >= length || referencePlayPos < 0)
            referencePlayPos = 0;
    }

    const int ringMask = dryRing.size - 1;
    for (int k = 0; k < n; ++k)
    {
        const float gm = masterRamp.next();
        const float gd = dryRamp.next();
        const float gr = referenceRamp.next();
        const auto j = (size_t) ((dryRing.writePos - delay + k) & ringMask);

        left[k] = gm * left[k] + gd * dryRing.left[j];
        right[k] = gm * right[k] + gd * dryRing.right[j];

        if (playable && gr > 0.0f)
        {
            left[k] += gr * referenceLeft[referencePlayPos];
            right[k] += gr * referenceRight[referencePlayPos];
            if (++referencePlayPos >= length)
                referencePlayPos = 0;
        }
    }

    if (playable)
        referencePosition.exchange ((float) referencePlayPos / (float) length);
    if (locked)
        referencePlaybackLock.exit();
}
} // namespace orvo
