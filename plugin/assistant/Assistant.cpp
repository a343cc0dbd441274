#include "../PluginProcessor.h"
#include "../dsp/FiniteSample.h"
#include "../Identifiers.h"
#include "AssistantPhase.h"
#include "AssistantText.h"
#include "Measurements.h"

#include <algorithm>
#include <cmath>

// The assistant's timed phases: a 50 ms state machine on the message thread
// that captures a reference, listens to the user's track, fine-tunes the
// limiter threshold toward the target loudness, or learns the track for the
// Match EQ. It reads the audio thread's results without locks: the meters'
// atomics and the input capture ring.
namespace orvo
{
namespace
{
    using namespace assistant;

    constexpr int tickMilliseconds = 50;
    constexpr float silenceLufs = -50.0f;

    // Progress per counted tick, accumulated in single precision: the capture
    // ends on its 201st tick, listening and learning on their 160th.
    constexpr float captureStep = 0.005f;
    constexpr float listeningStep = 0.00375f;
    constexpr float listeningEnd = 0.6f;
    constexpr float learningStep = 0.00625f;
    constexpr float tuningStep = 0.0013f;
    constexpr float tuningProgressLimit = 0.99f;

    constexpr int ticksPerPass = 100;
    constexpr int lastPassThatMayContinue = 2; // passes 0..3: four at most
    constexpr float toleranceLu = 0.25f;
    constexpr float thresholdMin = -24.0f, thresholdMax = 0.0f;
    constexpr float thresholdTopEnd = -0.05f, thresholdBottomEnd = -23.9f;
    constexpr float defaultSlope = 0.8f;

    constexpr float capturedLufsMin = -20.0f, capturedLufsMax = -4.0f;

    constexpr int frameSize = 8192;
    constexpr int scopeMask = ScopeBuffer::mask;

    const char* const waitingText = "Waiting for audio... start playback.";
    const char* const listeningText = "Listening to your track... keep playback running.";
    const char* const learningText = "Learning your track... keep its loudest part playing.";
} // namespace

//==============================================================================
void OrvoMasterProcessor::beginPhase (int phase, const juce::String& status)
{
    bandAnalyzer.reset();
    assistantProgress = 0.0f;
    assistantState = phase;
    assistantStatus = status;
    restoreCountAtPhaseStart = restoreCount.load();
    startTimer (tickMilliseconds);
}

bool OrvoMasterProcessor::phaseStartedBeforeRestore() const
{
    return restoreCount.load() != restoreCountAtPhaseStart;
}

void OrvoMasterProcessor::startReferenceCapture()
{
    inputMeter.resetRequested.store (true);
    beginPhase (capturing, "Capturing reference... play the loudest part of a finished track.");
}

void OrvoMasterProcessor::startSourceAnalysis (int target)
{
    // Keep the target a valid index: the saved state and the targets rely on it.
    const int profileCount = (int) getTechnoProfiles().size();
    target = juce::jlimit (0, profileCount, target);

    bool canListen = false;
    {
        const juce::ScopedLock lock (savedStateLock);
        assistantTarget = target;
        canListen = target < profileCount || referenceCaptured;
    }

    if (! canListen)
    {
        assistantStatus = "No reference captured yet: play a reference track and press Learn Reference first.";
        return;
    }

    inputMeter.resetRequested.store (true);
    beginPhase (listening, listeningText);
}

void OrvoMasterProcessor::startTrackLearning()
{
    beginPhase (learning, learningText);
}

void OrvoMasterProcessor::cancelAssistant()
{
    stopTimer();
    assistantState = idle;
    assistantProgress = 0.0f;
    assistantStatus = "Assistant cancelled.";
}

//==============================================================================
void OrvoMasterProcessor::timerCallback()
{
    // A restored session replaced what the phase works toward: it ends unfinished.
    if (phaseStartedBeforeRestore())
    {
        cancelAssistant();
        return;
    }

    // Fine-tuning listens to the output, every other phase to the input.
    const auto& meter = assistantState == fineTuning ? outputMeter : inputMeter;
    if (! (assistant::readLoudness (meter.momentary) > silenceLufs))
    {
        assistantStatus = waitingText;
        return;
    }

    switch (assistantState)
    {
        case capturing:  tickCapture(); break;
        case listening:  tickListening(); break;
        case fineTuning: tickFineTuning(); break;
        case learning:   tickLearning(); break;
        default:         break;
    }
}

void OrvoMasterProcessor::setParameterFromAssistant (const juce::String& identifier, float plainValue)
{
    auto* parameter = apvts.getParameter (identifier);
    if (parameter == nullptr)
        return;

    const float normalised = parameter->convertTo0to1 (plainValue);
    parameter->beginChangeGesture();
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
    parameter->endChangeGesture();
}

// One band-analysis frame from the newest 8192 input samples, mixed to mono.
// The ring is read while the audio thread writes it, so a frame may join
// samples of two blocks; that is fine for a long-term average.
void OrvoMasterProcessor::analyseNewestInput()
{
    const int start = (inputScope.writePos.load() - frameSize) & scopeMask;
    for (int i = 0; i < frameSize; ++i)
    {
        const int index = (start + i) & scopeMask;
        analysisLeft[(size_t) i] = inputScope.leftAt (index);
        analysisRight[(size_t) i] = inputScope.rightAt (index);
    }

    for (int i = 0; i < frameSize; ++i)
    {
        const float mono = (analysisLeft[(size_t) i] + analysisRight[(size_t) i]) * 0.5f;
        // A non-finite sample would poison the sums for the rest of the phase.
        analysisLeft[(size_t) i] = finiteOrSilence (mono);
    }

    bandAnalyzer.add (analysisLeft.data(), sampleRate);
}

//==============================================================================
void OrvoMasterProcessor::tickCapture()
{
    assistantStatus = "Capturing reference... keep the reference track playing.";
    analyseNewestInput();
    assistantProgress += captureStep;
    if (assistantProgress < 1.0f)
        return;

    stopTimer();

    float lufs = 0.0f;
    {
        // Checked again under the lock a restore on a host thread takes, so
        // that it comes wholly before the takeover or after it.
        const juce::ScopedLock lock (savedStateLock);
        if (phaseStartedBeforeRestore())
        {
            cancelAssistant();
            return;
        }
        // The meter was reset when the capture started, so it covers the capture;
        // no measurement yet (-100) ends up at the quiet end.
        lufs = adoptReferenceAnalysis (bandAnalyzer, assistant::readLoudness (inputMeter.integrated));
        assistantTarget = (int) getTechnoProfiles().size(); // the captured reference
    }
    assistantProgress = 1.0f;
    assistantState = done;
    assistantStatus = "Reference captured (" + assistant::oneDecimal (lufs)
                      + " LUFS). Now play YOUR track and press Learn My Track to match it.";
}

// Shared by the capture and the reference file: band levels, octave zones
// relative to the middle zones, the clamped loudness, then the Match EQ refit.
float OrvoMasterProcessor::adoptReferenceAnalysis (const bands::Analyzer& analyzer, float integratedLufs)
{
    float levels[assistant::numBands];
    float zones[assistant::numZones];
    assistant::bandLevels (analyzer, levels);
    assistant::zoneLevels (levels, zones);
    const float mid = 0.25f * (zones[3] + zones[4] + zones[5] + zones[6]);
    const float lufs = juce::jlimit (capturedLufsMin, capturedLufsMax, integratedLufs);
    {
        const juce::ScopedLock lock (savedStateLock);
        for (int z = 0; z < assistant::numZones; ++z)
            capturedCurve[z] = zones[z] - mid;
        capturedLufs = lufs;
        referenceCaptured = true;
        std::copy (std::begin (levels), std::end (levels), refBandLevels);
        refBandLevelsValid = true;
    }
    updateMatchCurve();
    return lufs;
}

void OrvoMasterProcessor::tickListening()
{
    assistantStatus = listeningText;
    analyseNewestInput();
    assistantProgress += listeningStep;
    if (assistantProgress >= listeningEnd)
        finishSourceAnalysis(); // hands over to fine-tuning; the timer keeps running
}

void OrvoMasterProcessor::tickLearning()
{
    assistantStatus = learningText;
    analyseNewestInput();
    assistantProgress += learningStep;
    if (assistantProgress < 1.0f)
        return;

    stopTimer();

    float levels[assistant::numBands];
    assistant::bandLevels (bandAnalyzer, levels);
    bool referenceLearned = false;
    {
        const juce::ScopedLock lock (savedStateLock);
        if (phaseStartedBeforeRestore()) // as at the end of the capture
        {
            cancelAssistant();
            return;
        }
        std::copy (std::begin (levels), std::end (levels), srcBandLevels);
        srcBandLevelsValid = true;
        referenceLearned = refBandLevelsValid;
    }
    updateMatchCurve();

    assistantProgress = 1.0f;
    assistantState = done;
    assistantStatus = referenceLearned
                          ? "Your track is learned. Switch Match EQ on and set how much of the reference's tone you want."
                          : "Your track is learned. Now capture a reference (Learn Reference, or load a reference file).";
}

//==============================================================================
// Passes of 100 counted ticks (5 s of output after the meter's reset). Each
// pass moves the limiter threshold by the loudness error over the measured
// slope of output loudness per dB of threshold.
void OrvoMasterProcessor::tickFineTuning()
{
    assistantStatus = "Fine-tuning loudness (pass " + juce::String (tunePass + 1) + ")...";
    assistantProgress = std::min (assistantProgress + tuningStep, tuningProgressLimit);
    if (tuneTicks++ < ticksPerPass - 1)
        return;

    const TechnoProfile target = currentTargetProfile();
    const float out = assistant::readLoudness (outputMeter.integrated);
    const float err = target.lufs - out; // positive: the output is too quiet

    auto* thresholdParameter = apvts.getParameter (id::maxThreshold);
    const float thr = thresholdParameter != nullptr
                          ? thresholdParameter->convertFrom0to1 (thresholdParameter->getValue())
                          : thresholdMax;

    float slope = defaultSlope;
    if (tunePass > 0 && std::abs (thr - tunePrevThresholdDb) > 0.05f)
        slope = juce::jlimit (0.15f, 1.0f, (out - tunePrevOutputLufs) / (tunePrevThresholdDb - thr));

    tunePrevThresholdDb = thr;
    tunePrevOutputLufs = out;

    // On target, the threshold that was measured stays: a further step would
    // leave a loudness nothing measured. It is still written, in its gesture.
    const bool missed = std::abs (err) > toleranceLu;
    const float newThr = missed ? juce::jlimit (thresholdMin, thresholdMax, thr - err / slope) : thr;
    setParameterFromAssistant (id::maxThreshold, newThr);

    if (missed)
    {
        const int passIndex = tunePass++;
        if (newThr < thresholdTopEnd && newThr > thresholdBottomEnd && passIndex <= lastPassThatMayContinue)
        {
            tuneTicks = 0;
            outputMeter.resetRequested.store (true);
            return;
        }
    }

    stopTimer();

    using assistant::oneDecimal;
    reportLines.add ("Loudness: limiter threshold " + oneDecimal (newThr) + " dB took the track from "
                     + oneDecimal (sourceLufs) + " to " + oneDecimal (out) + " LUFS (target "
                     + oneDecimal (target.lufs) + "), peaks held under " + oneDecimal (target.ceiling) + " dBTP.");

    if (target.lufs > -10.0f)
        reportLines.add ("Streaming: services play this about " + oneDecimal (target.lufs + 14.0f)
                         + " dB quieter (they aim for around -14 LUFS). Use the streaming preview to hear it.");

    assistantProgress = 1.0f;
    assistantState = done;

    if (newThr <= thresholdBottomEnd)
        assistantStatus = "Done, but the target needs more than 24 dB of drive. Raise Input Gain or pick a quieter target.";
    else if (missed && err < 0.0f && newThr >= thresholdTopEnd)
        // The limiter is already at rest and the output is still too loud:
        // no threshold can reach the target, so do not report success.
        assistantStatus = "Done, but your track is louder than the target even with the limiter threshold at 0 dB. "
                          "Lower Input Gain or pick a louder target.";
    else if (missed)
        // Four passes ran out with the threshold inside its range; the last
        // step was not measured, so the text names the last measurement.
        assistantStatus = "Done, but the last pass measured the output " + oneDecimal (std::abs (err)) + " LU "
                          + (err < 0.0f ? "louder" : "quieter") + " than the target (" + oneDecimal (target.lufs)
                          + " LUFS). Check the loudness meter and set the limiter threshold by ear, "
                            "or run the assistant again on a steady, loud section.";
    else
        assistantStatus = target.name + " done. Source " + oneDecimal (sourceLufs) + " LUFS, target "
                          + oneDecimal (target.lufs) + " LUFS. Check the Low End page and fine-tune by ear.";
}
} // namespace orvo
