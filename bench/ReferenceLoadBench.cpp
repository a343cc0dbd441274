#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <random>

namespace juce
{
// The framework's own dispatch step (used by its message loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Loading a reference track: reading, measuring and analysing a long file, as
// the window's "Reference..." button does. Six minutes of stereo noise at
// 44.1 kHz (WAV) and 48 kHz (FLAC), written once into a temporary folder.
namespace
{
constexpr int seconds = 6 * 60;

juce::File writeNoiseFile (const juce::String& name, juce::AudioFormat& format, double rate, int bits)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvo-bench-" + juce::String (juce::Time::currentTimeMillis()) + "-" + name);
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();

    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    juce::AudioBuffer<float> chunk (2, 65536);
    const auto total = (juce::int64) (seconds * rate);
    for (juce::int64 done = 0; done < total; done += chunk.getNumSamples())
    {
        const int n = (int) juce::jmin ((juce::int64) chunk.getNumSamples(), total - done);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                chunk.setSample (ch, i, noise (rng));
        writer->writeFromAudioSampleBuffer (chunk, 0, n);
    }
    return file;
}

void loadReference (benchmark::State& state, const juce::File& file)
{
    if (file == juce::File())
    {
        state.SkipWithError ("the fixture could not be written");
        return;
    }
    orvo::OrvoMasterProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    for (auto _ : state)
    {
        const auto message = processor.loadReferenceFile (file);
        if (message.isNotEmpty())
            state.SkipWithError (message.toRawUTF8());
    }
    file.deleteFile();
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

// A load through the worker, as the window starts it: the time until the
// result has been taken over, and the CPU time the message thread spends
// meanwhile (this loop's own polling included; from the second iteration on
// it also releases the reference loaded before).
void loadInBackground (benchmark::State& state, const juce::File& file)
{
    orvo::OrvoMasterProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    bool ended = false;
    std::function<void (const orvo::ReferenceLoadResult&)> listener = [&ended] (const orvo::ReferenceLoadResult&) { ended = true; };
    processor.referenceLoadListeners.add (&listener);
    double messageThreadMs = 0.0;
    for (auto _ : state)
    {
        ended = false;
        const double cpuBefore = threadCpuMs();
        processor.loadReferenceFileInBackground (file);
        while (! ended)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        messageThreadMs += threadCpuMs() - cpuBefore;
    }
    state.counters["message_thread_ms"] = messageThreadMs / (double) state.iterations();
    processor.referenceLoadListeners.remove (&listener);
    file.deleteFile();
}

void referenceLoadWav44k (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    loadReference (state, writeNoiseFile ("six-minutes.wav", wav, 44100.0, 24));
}
BENCHMARK (referenceLoadWav44k)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

void referenceLoadFlac48k (benchmark::State& state)
{
    juce::FlacAudioFormat flac;
    loadReference (state, writeNoiseFile ("six-minutes.flac", flac, 48000.0, 24));
}
BENCHMARK (referenceLoadFlac48k)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
void backgroundReferenceLoadWav44k (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    loadInBackground (state, writeNoiseFile ("six-minutes.wav", wav, 44100.0, 24));
}
BENCHMARK (backgroundReferenceLoadWav44k)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();

void backgroundReferenceLoadFlac48k (benchmark::State& state)
{
    juce::FlacAudioFormat flac;
    loadInBackground (state, writeNoiseFile ("six-minutes.flac", flac, 48000.0, 24));
}
BENCHMARK (backgroundReferenceLoadFlac48k)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
} // namespace
