#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "../framework/QuarnHistory.h"
#include "../framework/QuarnLink.h"
#include "LearnedAnalysis.h"
#include "MessageThreadPoll.h"
#include "ParameterRefs.h"
#include "dsp/BandAnalyzer.h"
#include "dsp/Clipper.h"
#include "dsp/EqWavefront.h"
#include "dsp/Equalizer.h"
#include "dsp/Exciter.h"
#include "dsp/Imager.h"
#include "dsp/LinearRamp.h"
#include "dsp/LoudnessMeter.h"
#include "dsp/LowEnd.h"
#include "dsp/MatchEq.h"
#include "dsp/Maximizer.h"
#include "dsp/MultibandDynamics.h"
#include "dsp/ResonanceTamer.h"
#include "dsp/ScopeBuffer.h"
#include "dsp/Tape.h"
#include "dsp/Transients.h"
#include "dsp/VintageComp.h"
#include "assistant/ReferenceLoadResult.h"
#include "assistant/ReferenceLoader.h"
#include "assistant/Targets.h"

namespace orvo
{
// The plug-in's one processor object: it owns the parameters, the modules,
// the meters, the capture rings, the reference track and the assistant.
class OrvoMasterProcessor : public juce::AudioProcessor,
                            public juce::Timer,
                            public juce::AsyncUpdater,
                            public juce::AudioProcessorValueTreeState::Listener
{
public:
    OrvoMasterProcessor();
    ~OrvoMasterProcessor() override;

    // Host answers
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // Programs
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Saved state
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Assistant timer, asynchronous update, "match_smooth" listener
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: acts on the requests other threads left as flags
    // (requestPoll calls it every 50 ms).
    void takeRequestsFromOtherThreads();

    // Module selection and order
    void setModuleOrder (const std::array<int, 10>& order);
    void moveModule (int module, int direction);
    std::array<int, 10> getModuleOrder() const;
    int moduleLatencySamples (int module) const;
    // Reports the selected module's latency to the host and to the audio
    // thread, which delays the Original signal by it. Any thread; when two
    // report at once, the host ends with the latency of the module selected
    // last at the rate prepared last.
    void reportLatency();

    // Parameter-to-DSP mapping, once per block and once in preparation
    void updateDspParameters();

    // The equalizer and the imager live in the processor and run inline
    void prepareEqualizer (double rate);
    void processEqualizer (float* left, float* right, int n);
    void prepareImager (double rate);
    void processImager (float* left, float* right, int n);

    // Fits the Match EQ's fifteen gains to the learned reference and track levels
    void updateMatchCurve();

    //--------------------------------------------------------------------------
    // Reference track (assistant/ReferenceTakeover.cpp; files are read in
    // assistant/ReferenceAnalysis.cpp). Message thread, except
    // rebuildReferencePlayback, which the preparation also calls.
    // Returns an empty text on success, otherwise the sentence to show.
    juce::String loadReferenceFile (const juce::File& file);
    // The same on a worker thread: the result is taken over on the message
    // thread, then every entry of referenceLoadListeners hears it; with none
    // registered (no window open) it waits in unshownReferenceLoad. A load
    // started while one runs replaces it; a later restore drops it.
    void loadReferenceFileInBackground (const juce::File& file);
    // Message thread: the result no window has heard yet, once. A track that
    // loaded is kept only while it is still the reference.
    std::optional<ReferenceLoadResult> takeUnshownReferenceLoad();
    // Resamples referenceAudio to the host rate and swaps it in for the audio thread.
    void rebuildReferencePlayback();
    void removeReference();
    // A regular file (not a directory, pipe or device) named by an absolute path.
    static bool isOpenableReferenceFile (const juce::File& file);
    // A reference's analysis becomes the captured reference and the Match EQ's
    // reference; returns the captured loudness (clamped to -20..-4 LUFS).
    float adoptReferenceAnalysis (const bands::Analyzer& analyzer, float integratedLufs);

    //--------------------------------------------------------------------------
    // Mastering assistant (assistant/Assistant.cpp, assistant/AutoSettings.cpp).
    // Message thread only; the phases run on this processor's 50 ms timer.
    void startReferenceCapture();
    void startSourceAnalysis (int target);
    void startTrackLearning();
    void cancelAssistant();
    // Ends listening: sets the modules toward the target, explains, hands over to fine-tuning.
    void finishSourceAnalysis();
    // Appends one explanation line about a tonal region to reportLines.
    void explain (const juce::String& name, float deviation, float change, const juce::String& action);
    // Writes a plain value inside its own host change gesture; an unknown identifier is skipped.
    void setParameterFromAssistant (const juce::String& identifier, float plainValue);
    // Steps of one assistant tick
    void analyseNewestInput();
    void tickCapture();
    void tickListening();
    void tickFineTuning();
    void tickLearning();
    //--------------------------------------------------------------------------

    // Streaming services for the preview
    struct StreamingService
    {
        const char* name;
        float targetLufs;
        bool turnsQuietUp;
    };
    static const std::vector<StreamingService>& streamingServices();

    // Assistant targets (assistant/Targets.cpp)
    TechnoProfile currentTargetProfile() const;
    juce::String getTargetName (int index) const;
    // The same for a copy of the captured reference (the window's).
    static juce::String targetName (int index, bool referenceCaptured, float capturedLufs);

    //==========================================================================
    juce::AudioProcessorValueTreeState apvts;
    qv::QuarnHistory history;
    qv::QuarnLink link;

    // Equalizer
    std::atomic<float> eqDynamicGainDb[8] {};
    double eqSampleRate = 44100.0;
    EqBandState eqBands[8];
    EqBandParams eqParams[8];
    float eqDetectorAttack = 0.0f;
    float eqDetectorRelease = 0.0f;
    int eqDynamicCounter = 0;
    EqWavefront eqWavefront;   // the bands' stages as the block runs them

    MultibandDynamics dynamics;
    Maximizer maximizer;
    LowEnd lowEnd;
    Clipper clipper;
    Transients transients;
    Tape tape;
    VintageComp vintageComp;
    ResonanceTamer resonanceTamer;
    MatchEq matchEq;

    LoudnessMeter inputMeter, outputMeter;
    ScopeBuffer inputScope, outputScope;
    std::atomic<float> peakHolds[4] {};

    // Listening and preview requests from the window, and what the audio thread publishes back
    std::atomic<int> listenMode { 0 };
    std::atomic<bool> levelMatch { false };
    std::atomic<float> listenGainDb { 0.0f };
    std::atomic<bool> hearRemoved { false };
    std::atomic<float> referencePosition { 0.0f };
    std::atomic<float> referenceSeek { -1.0f };
    std::atomic<int> streamingService { 0 };
    std::atomic<float> streamingGainDb { 0.0f };

    Exciter exciter;
    ImagerState imager;

    LinearRamp inputGainRamp, outputGainRamp, thresholdRamp, streamingRamp, masterRamp, dryRamp, referenceRamp;

    juce::StringArray reportLines;

    // Atomic: the window reads it while a preparation on a host thread writes it.
    std::atomic<double> sampleRate { 44100.0 };
    int maxBlock = 512;
    // Atomic: the window's timer and the host read it while a restore or a
    // program change on a host thread writes it (under savedStateLock).
    std::atomic<int> currentProgram { 0 };
    std::atomic<uint64_t> moduleOrder { 0 };
    std::atomic<int> singleModule { 0 };

    // Raw input kept for the Original listening mode
    struct DryRing
    {
        std::vector<float> left, right;
        int writePos = 0;
        int size = 0;
    };
    DryRing dryRing;
    float masterMatchDb = 0.0f;
    float referenceMatchDb = 0.0f;

    // Latency last reported to the host, for the audio thread.
    std::atomic<int> reportedLatency { 0 };
    // Each module's latency at the rate prepared last (publishModuleLatencies).
    std::array<std::atomic<int>, 12> preparedLatencies {};
    // "match_smooth" changed off the message thread (host automation).
    std::atomic<bool> matchCurveRefitRequested { false };
    MessageThreadPoll requestPoll { [this] { takeRequestsFromOtherThreads(); } };
    // Module run in the previous block, to restart a delay-line module that is selected again.
    int lastSelectedModule = -1;
    // Raw parameter values read by the audio path.
    ParameterRefs parameterRefs { apvts };

    // Reference track
    juce::CriticalSection referenceAudioLock;
    juce::SpinLock referencePlaybackLock;
    juce::AudioBuffer<float> referenceAudio;
    juce::AudioBuffer<float> referencePlayback;
    double referenceAudioRate = 0.0;
    juce::String referenceName, referencePath, pendingReferencePath;
    std::vector<float> referenceOverview;
    std::atomic<bool> referenceLoaded { false };
    std::atomic<float> referenceFileLufs { -100.0f };
    int referencePlayPos = 0;
    juce::ListenerList<std::function<void (const ReferenceLoadResult&)>> referenceLoadListeners;
    std::optional<ReferenceLoadResult> unshownReferenceLoad;
    ReferenceLoader referenceLoader { [this] (const juce::File& file, AnalysedReference& analysed) {
        finishBackgroundLoad (file, analysed);
    } };

    // Assistant
    int assistantState = 0;
    int assistantTarget = 0;
    float assistantProgress = 0.0f;
    juce::String assistantStatus;
    float sourceLufs = -100.0f;
    bool referenceCaptured = false;
    int tunePass = 0, tuneTicks = 0;
    float tunePrevThresholdDb = 0.0f;
    float tunePrevOutputLufs = -100.0f;
    float capturedLufs = -9.0f;
    float capturedCurve[10] {};
    bands::Analyzer bandAnalyzer;
    std::vector<float> analysisLeft, analysisRight;
    float refBandLevels[30] {}, srcBandLevels[30] {};
    float matchCurve[30] {};
    bool refBandLevelsValid = false, srcBandLevelsValid = false;

    // Guards the members the saved state reads and writes besides the parameters
    // (program, target, captured reference, band levels, reference path), since a
    // host may save off the message thread while the window changes them.
    // Message-thread code that writes those members holds it for the write.
    juce::CriticalSection savedStateLock;
    // Counts the restores, under savedStateLock. A reference load or an
    // assistant phase started before the latest restore drops what it found:
    // the restored session wins.
    std::atomic<uint32_t> restoreCount { 0 };
    uint32_t restoreCountAtLoadStart = 0, restoreCountAtPhaseStart = 0;
    // The window's copy of those members: taken only when the lock is free, so
    // that the window never waits for a restore on a host thread. Returns false,
    // leaving `copy` as it was, when another thread holds the lock.
    bool tryCopyLearnedAnalysis (LearnedAnalysis& copy) const;

    //==========================================================================
    // Program change echoed by the host after a restore (Programs.cpp). The
    // state restore calls this once it has replaced the parameter values; a
    // following setCurrentProgram with the restored number then keeps them.
    void noteStateRestored();

private:
    void processPiece (float* left, float* right, int n, int module, int delay, bool offline,
                       float inputGainDb, float* peaks);
    void runModule (int module, float* left, float* right, int n);
    void applyStreamingPreview (float* left, float* right, int n, bool offline);
    void applyListeningMix (float* left, float* right, int n, int delay, bool offline, float inputGainDb);
    void resetModuleState (int module);
    // A read and analysed reference file becomes the reference track.
    void adoptReference (const juce::File& file, AnalysedReference& analysed);
    void finishBackgroundLoad (const juce::File& file, AnalysedReference& analysed);
    void reportReferenceLoad (const ReferenceLoadResult& result);
    // Message thread: drops the running load when a restore came after its start.
    void dropLoadStartedBeforeRestore();
    // The assistant's phase began before the latest restore.
    bool phaseStartedBeforeRestore() const;
    void beginPhase (int phase, const juce::String& status);
    // Hands a playback copy to the audio thread; the argument gets the previous one.
    void swapInReferencePlayback (juce::AudioBuffer<float>& playback);
    // Copies the prepared modules' latencies into preparedLatencies.
    void publishModuleLatencies();
    void reportLatencyNow();

    // See reportLatency().
    juce::CriticalSection latencyReportLock;
    std::atomic<bool> latencyReportAsked { false };

    // See noteStateRestored(); guarded by savedStateLock, since a restore may
    // run on a host thread while a program change runs on the message thread.
    bool restoreEchoAwaited = false;
    int restoredProgram = 0;
    std::vector<float> restoredValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvoMasterProcessor)
};
} // namespace orvo
