#include "ReferenceAnalysis.h"
#include "../dsp/FiniteSample.h"
#include "../dsp/LoudnessMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <new>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

// Reading a reference file: decoded once, checked, measured and analysed.
namespace orvo
{
namespace
{
    const char* const unreadableText =
        "That file could not be read. WAV, AIFF and FLAC always work; MP3 and M4A work on Mac and Windows.";
    const char* const tooShortText = "That file is shorter than a second.";
    const char* const silentText = "That file is silent.";

    constexpr double longestSeconds = 600.0;
    constexpr double lowestRate = 8000.0;
    // Beyond any real audio file; a header claiming more is not trusted.
    constexpr double highestRate = 768000.0;
    static_assert (longestSeconds * highestRate < (double) std::numeric_limits<int>::max(),
                   "the longest reference must fit an AudioBuffer");

    constexpr float silenceLufs = -60.0f;
    constexpr int readChunk = 1 << 16;
    constexpr int meterChunk = 4096;
    constexpr int frameSize = bands::Analyzer::frameSize;
    constexpr int frameHop = 4096;
    constexpr int overviewSize = 400;
    constexpr int resampleChunk = 1 << 16;
    // Frames the resampled copy leaves out at its end, so the interpolator
    // never runs past the source.
    constexpr juce::int64 resamplerMargin = 8;

    bool isCancelled (const std::atomic<bool>* cancelled)
    {
        return cancelled != nullptr && cancelled->load (std::memory_order_relaxed);
    }

    // The system's decoder for what JUCE does not read itself: Core Audio on
    // macOS (MP3, M4A and more); elsewhere JUCE's own MP3 reader (no M4A).
    std::unique_ptr<juce::AudioFormat> createPlatformFormat()
    {
       #if JUCE_MAC || JUCE_IOS
        return std::make_unique<juce::CoreAudioFormat>();
       #elif JUCE_USE_MP3AUDIOFORMAT
        return std::make_unique<juce::MP3AudioFormat>();
       #else
        return nullptr;
       #endif
    }

    // A reader together with the format that made it, which outlives it.
    struct Decoder
    {
        std::unique_ptr<juce::AudioFormat> format;
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::InputStream* input = nullptr; // the file, owned by the reader
        bool storesPlainSamples = false; // uncompressed: every frame takes bytes in the file
    };

    // The first format that takes the extension and makes a reader from the file.
    Decoder openDecoder (const juce::File& file)
    {
        struct Candidate
        {
            std::unique_ptr<juce::AudioFormat> format;
            bool storesPlainSamples;
        };
        Candidate candidates[] { { std::make_unique<juce::WavAudioFormat>(), true },
                                 { std::make_unique<juce::AiffAudioFormat>(), true },
                                 { std::make_unique<juce::FlacAudioFormat>(), false },
                                 { std::make_unique<juce::OggVorbisAudioFormat>(), false },
                                 { createPlatformFormat(), false } };

        for (auto& candidate : candidates)
        {
            if (candidate.format == nullptr || ! candidate.format->canHandleFile (file))
                continue;
            auto stream = file.createInputStream();
            if (stream == nullptr)
                continue;
            auto* input = stream.get();
            // The format deletes the stream when it makes no reader.
            if (auto* reader = candidate.format->createReaderFor (stream.release(), true))
            {
                Decoder decoder;
                decoder.format = std::move (candidate.format);
                decoder.reader.reset (reader);
                decoder.input = input;
                decoder.storesPlainSamples = candidate.storesPlainSamples;
                return decoder;
            }
        }
        return {};
    }

    bool isAbsolutePathText (const juce::String& path)
    {
        // "~" depends on whose session reads it; a saved path never starts with it.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~');
    }

    bool isRegularFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return file.existsAsFile();
       #else
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
       #endif
    }

    // A compressed file's length is only a claim of its header, and its
    // decoder fills what it cannot decode with zeros. The file is read in
    // chunks, up to the claim (at most maxFrames), into a buffer that grows
    // with what it keeps; zeros read after the decoder has taken the whole
    // file are kept only where data follows them, so memory follows what the
    // file holds. Returns nullptr, or the failure to show; a cancelled load
    // stops at its next chunk.
    const char* readUntilTheDataEnds (const Decoder& decoder, double rate, juce::int64 maxFrames,
                                      juce::AudioBuffer<float>& audio, const std::atomic<bool>* cancelled)
    {
        constexpr int chunk = 4096;
        juce::int64 kept = 0, pendingZeros = 0;
        bool heardAnything = false;
        try
        {
            juce::AudioBuffer<float> piece (2, chunk);
            audio.setSize (2, (int) juce::jmin (maxFrames, (juce::int64) (1 << 20)));
            for (juce::int64 start = 0; start < maxFrames; start += chunk)
            {
                if (isCancelled (cancelled))
                    return unreadableText;
                const bool fileTaken = decoder.input->isExhausted();
                const int count = (int) juce::jmin ((juce::int64) chunk, maxFrames - start);
                if (! decoder.reader->read (&piece, 0, count, start, true, true))
                    return unreadableText;
                const bool silent = piece.getMagnitude (0, count) == 0.0f;
                heardAnything = heardAnything || ! silent;
                if (fileTaken && silent)
                {
                    pendingZeros += count;
                    continue;
                }

                const auto end = kept + pendingZeros + count;
                if (end > audio.getNumSamples())
                    audio.setSize (2, (int) juce::jmin (maxFrames, juce::jmax (end, 2 * (juce::int64) audio.getNumSamples())),
                                   true);
                for (int ch = 0; ch < 2; ++ch)
                {
                    audio.clear (ch, (int) kept, (int) pendingZeros);
                    audio.copyFrom (ch, (int) (kept + pendingZeros), piece, ch, 0, count);
                }
                kept = end;
                pendingZeros = 0;
            }
            audio.setSize (2, (int) kept, true); // gives back what the claim reserved
        }
        catch (const std::bad_alloc&)
        {
            return unreadableText;
        }

        if (! heardAnything)
            return silentText; // all zeros: how long it really is cannot be told
        if (kept < (juce::int64) rate)
            return tooShortText;
        return nullptr;
    }

    // In pieces, so that a cancelled load stops soon. A reader that fails
    // leaves the buffer undefined; one that runs out of data fills the rest
    // with silence.
    bool readAll (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& audio, const std::atomic<bool>* cancelled)
    {
        const int n = audio.getNumSamples();
        for (int start = 0; start < n; start += readChunk)
        {
            if (isCancelled (cancelled))
                return false;
            if (! reader.read (&audio, start, juce::jmin (readChunk, n - start), start, true, true))
                return false;
        }
        return true;
    }

    void silenceNonFinite (juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            orvo::silenceNonFinite (audio.getWritePointer (ch), audio.getNumSamples());
    }

    float integratedLoudness (const juce::AudioBuffer<float>& audio, double rate, const std::atomic<bool>* cancelled)
    {
        auto meter = std::make_unique<LoudnessMeter>();
        meter->prepare (rate);
        const int n = audio.getNumSamples();
        for (int start = 0; start < n && ! isCancelled (cancelled); start += meterChunk)
            meter->process (audio.getReadPointer (0, start), audio.getReadPointer (1, start),
                            juce::jmin (meterChunk, n - start));
        const float lufs = meter->integrated.load();
        return std::isfinite (lufs) ? lufs : LoudnessMeter::noLoudness;
    }

    // One frame of the mono mix every frameHop frames, while a whole frame fits.
    void analyseBands (const juce::AudioBuffer<float>& audio, double rate, bands::Analyzer& analyzer,
                       const std::atomic<bool>* cancelled)
    {
        std::vector<float> mono ((size_t) frameSize);
        const auto* left = audio.getReadPointer (0);
        const auto* right = audio.getReadPointer (1);
        for (juce::int64 start = 0; start + frameSize <= audio.getNumSamples() && ! isCancelled (cancelled); start += frameHop)
        {
            for (int j = 0; j < frameSize; ++j)
                mono[(size_t) j] = (left[start + j] + right[start + j]) * 0.5f;
            analyzer.add (mono.data(), rate);
        }
    }

    // Largest magnitude of either channel in each of 400 equal slices; the
    // slice bounds are computed in 64 bits (m x n exceeds int at long files).
    std::vector<float> peakOverview (const juce::AudioBuffer<float>& audio)
    {
        const auto n = (juce::int64) audio.getNumSamples();
        std::vector<float> overview ((size_t) overviewSize);
        for (int m = 0; m < overviewSize; ++m)
        {
            const auto begin = (juce::int64) m * n / overviewSize;
            const auto end = (juce::int64) (m + 1) * n / overviewSize;
            const auto length = (int) (end - begin);
            overview[(size_t) m] = juce::jmax (audio.getMagnitude (0, (int) begin, length),
                                               audio.getMagnitude (1, (int) begin, length));
        }
        return overview;
    }

    AnalysedReference refused (const char* message)
    {
        AnalysedReference result;
        result.message = message;
        return result;
    }
} // namespace

bool isOpenableReferenceFile (const juce::File& file)
{
    return isAbsolutePathText (file.getFullPathName()) && isRegularFile (file);
}

namespace
{
AnalysedReference analyse (const juce::File& file, double playbackRate, const std::atomic<bool>* cancelled)
{
    // A pipe or device could block the reading thread or never end.
    if (! isOpenableReferenceFile (file))
        return refused (unreadableText);

    const auto decoder = openDecoder (file);
    auto* reader = decoder.reader.get();
    if (reader == nullptr)
        return refused (unreadableText);

    // The header's claims are checked before anything is allocated for them.
    const double rate = reader->sampleRate;
    if (! std::isfinite (rate) || rate > highestRate || reader->numChannels == 0)
        return refused (unreadableText);

    const auto frames = juce::jmin (reader->lengthInSamples, (juce::int64) (longestSeconds * rate));
    if (decoder.storesPlainSamples && frames > 0)
    {
        const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
        if (bytesPerFrame <= 0 || frames > file.getSize() / bytesPerFrame)
            return refused (unreadableText); // the header claims more frames than the file holds
    }

    if (rate < lowestRate || frames < (juce::int64) rate)
        return refused (tooShortText);

    AnalysedReference result;
    if (decoder.storesPlainSamples)
    {
        result.audio.setSize (2, (int) frames);
        if (! readAll (*reader, result.audio, cancelled))
            return refused (unreadableText);
    }
    else if (const auto* failure = readUntilTheDataEnds (decoder, rate, frames, result.audio, cancelled))
    {
        return refused (failure);
    }
    silenceNonFinite (result.audio);
    const int n = result.audio.getNumSamples();

    result.rate = rate;
    result.integratedLufs = integratedLoudness (result.audio, rate, cancelled);
    if (n < frameSize || result.integratedLufs < silenceLufs)
        return refused (silentText);

    result.bands = std::make_unique<bands::Analyzer>();
    analyseBands (result.audio, rate, *result.bands, cancelled);
    result.overview = peakOverview (result.audio);

    if (playbackRate > 0.0)
    {
        result.playback = makeReferencePlayback (result.audio, rate, playbackRate, cancelled);
        result.playbackRate = playbackRate;
    }
    return result;
}
} // namespace

AnalysedReference analyseReferenceFile (const juce::File& file, double playbackRate, const std::atomic<bool>* cancelled)
{
    try
    {
        return analyse (file, playbackRate, cancelled);
    }
    catch (const std::bad_alloc&)
    {
        return refused (unreadableText);
    }
}

juce::AudioBuffer<float> makeReferencePlayback (const juce::AudioBuffer<float>& audio, double audioRate,
                                                double hostRate, const std::atomic<bool>* cancelled)
{
    juce::AudioBuffer<float> playback;
    const int m = audio.getNumSamples();
    const double r = audioRate;
    const double h = hostRate;
    if (m <= 0 || r <= 0.0 || h <= 0.0 || audio.getNumChannels() < 2)
        return playback;

    try
    {
        if (std::abs (r - h) < 1.0)
        {
            playback.makeCopyOf (audio);
            return playback;
        }

        const double ratio = r / h;
        const auto k = (juce::int64) ((double) m / ratio);
        if (k <= resamplerMargin || k - resamplerMargin > std::numeric_limits<int>::max())
            return playback;

        const int length = (int) (k - resamplerMargin);
        playback.setSize (2, length);
        for (int ch = 0; ch < 2; ++ch)
        {
            // The interpolator keeps its state between pieces, so the pieces
            // join up exactly as one run would.
            juce::LagrangeInterpolator interpolator;
            interpolator.reset();
            const float* in = audio.getReadPointer (ch);
            float* out = playback.getWritePointer (ch);
            int used = 0;
            for (int done = 0; done < length; done += resampleChunk)
            {
                if (isCancelled (cancelled))
                    return {};
                const int count = juce::jmin (resampleChunk, length - done);
                used += interpolator.process (ratio, in + used, out + done, count, m - used, 0);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // Too large a copy for this machine: the reference stays silent.
        return {};
    }
    return playback;
}
} // namespace orvo
