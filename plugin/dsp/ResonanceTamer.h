#pragma once
#include "SteppedFft.h"
#include <atomic>
#include <vector>

namespace orvo
{
// Spectral resonance tamer: a short-time Fourier transform (sine window used
// twice, hop N/4, both channels in one complex transform) compares each bin's level with the mean level of its
// neighbourhood and pulls down what stands out, within a frequency range.
// A frame's work is spread in equal shares over the hop that follows it, so
// that no block carries a whole frame; the output is therefore the input
// delayed by exactly N + hop samples, processed.
class ResonanceTamer
{
public:
    static constexpr int numDisplaySlots = 96;

    ResonanceTamer() = default;
    ResonanceTamer (const ResonanceTamer&) = delete;
    ResonanceTamer& operator= (const ResonanceTamer&) = delete;

    // Sizes the transform and every buffer for the rate and clears them.
    void prepare (double rate);
    // Clears the audio buffers and cut state (keeps the tables), so the next
    // process starts from silence exactly as after preparation.
    void resetState();
    // In place; first/second are left/right or mid/side as the flags say.
    void process (float* first, float* second, int numSamples);

    // The display slots split 20 Hz to 20 kHz into equal steps of log frequency.
    // The slot of a frequency in that range (20 kHz belongs to the last slot):
    static int displaySlotOf (float hz) noexcept;
    // The frequency at a position along the slots: slot i spans positions i to
    // i + 1, so i + 0.5 is its centre.
    static float displaySlotHz (float position) noexcept;

    // Cut in dB per display slot, rewritten every hop by the audio thread and
    // read by the window at any time: both sides use relaxed order, since each
    // slot stands alone and a picture may mix two hops.
    std::atomic<float> displayCuts[numDisplaySlots] {};

    double sampleRate = 44100.0;
    int fftOrder = 11;
    int fftSize = 2048;
    int hopSize = 512;
    int latencySamples = 2048 + 512; // fftSize + hopSize

    SteppedFft fft;
    std::vector<float> window;
    std::vector<float> inputRing[2];   // latencySamples long: a frame stays intact while its work is spread
    std::vector<float> outputAccum[2]; // latencySamples long, indexed like inputRing
    std::vector<float> levelDb;
    std::vector<float> rawCut;
    std::vector<float> smoothCut;
    std::vector<double> levelPrefix;

    int writeIndex = 0;
    int hopCounter = 0;
    int warmupCount = 0;
    float fade = 0.0f;
    bool initialised = false;

    // Filled by the parameter mapping before every block.
    bool listenRemoved = false;
    bool processFirst = true, processSecond = true;
    float amount = 0.0f;
    float sensitivityOffsetDb = 10.0f;
    float focus = 1.5f;
    float releaseCoeff = 0.0f, attackCoeff = 0.0f;
    float lowHz = 20.0f, highHz = 20000.0f;

private:
    // The work of one frame in the order it runs; each task is one share.
    enum class Stage { window, forward, join, level, tables, rawCut, smooth, gains, split, inverse, overlapAdd };
    struct Task { Stage stage; int part, parts; };
    static constexpr int numTasks = 39;
    static const Task tasks[numTasks];

    // What the frame uses, taken when it starts, so that the spread frame
    // computes exactly what it would have computed at once.
    struct FrameSettings
    {
        bool processFirst = true, processSecond = true;
        float amount = 0.0f, sensitivityOffsetDb = 10.0f, focus = 1.5f;
        float releaseCoeff = 0.0f, attackCoeff = 0.0f, lowHz = 20.0f, highHz = 20000.0f;
    };

    void startFrame();
    void runDueTasks();
    void runTask (const Task& task);
    void windowPart (int r);
    void measureLevels (int from, int to);
    void computeRawCuts (int from, int to);
    void smoothCuts();
    void applyCuts (int from, int to);
    void overlapAddPart (int r);
    void updateRangeWeights (int from, int to, bool last);
    void updateNeighbourhoods (int from, int to);
    void clearAudioState();

    // Per-bin tables built in preparation or when the parameters they depend on change.
    std::vector<float> synthesisWindow;  // 0.5 / parts x window: the overlap-add gain and the transform's factor folded in
    std::vector<float> rangeWeight;      // 0 outside the range's ramps
    int cutBinStart = 1, cutBinEnd = 1;  // the bins with a weight above 0
    std::vector<int> neighbourLo, neighbourHi;
    std::vector<double> neighbourCount;
    std::vector<int> displaySlot;        // -1 for bins outside 20 Hz .. 20 kHz
    float displayScratch[numDisplaySlots] {};
    int taskDueAt[numTasks] {};          // frame age in samples at which each task runs

    FrameSettings frame;
    int frameStart = 0;                  // ring position of the frame's oldest sample
    int nextTask = numTasks;             // numTasks: no frame in flight
    double levelSum = 0.0;               // running sum of levelDb across the level tasks

    float weightsLowHz = -1.0f, weightsHighHz = -1.0f, neighbourFocus = -1.0f;
    bool rebuildWeights = false, rebuildNeighbourhoods = false; // decided at the frame's first table task
    bool lastMidSide = false;
};
} // namespace orvo
