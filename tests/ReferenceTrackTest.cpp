/*
 * Writes audio files with known content, loads them into an OrvoMasterProcessor as the reference
 * track and checks what the processor then holds and plays. A load fills the audio at the file's
 * rate, a playback copy at the host's rate, an overview of 400 peaks, the loudness and the
 * analysis used for matching. Processors are prepared before a load, because the playback copy
 * depends on the host rate. A restored state just stores a pending path, and the file is opened
 * when the asynchronous update runs, which the tests force by hand. Failed loads are checked by
 * comparing snapshots of the processor from before and after.
 */
#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "Identifiers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

using orvo::OrvoMasterProcessor;

// Reference files are written in the test with JUCE's writers into a
// temporary folder. A 997 Hz sine of amplitude A in one channel reads
// 20 log10 (A) - 3.01 LUFS (ITU-R BS.1770), so the expected loudness of every
// tone is known without the meter.
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double toneHz = 997.0;

// These texts are compared exactly with what loadReferenceFile returns, so a change of wording in
// the processor must be repeated here.
const juce::String unreadableText =
    "That file could not be read. WAV, AIFF and FLAC always work; MP3 and M4A work on Mac and Windows.";
const juce::String tooShortText = "That file is shorter than a second.";
const juce::String silentText = "That file is silent.";

struct TempFolder
{
    // A unique name: CTest runs several of these tests at once in separate processes.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("orvo-reference-test-" + juce::Uuid().toString());
    TempFolder() { dir.createDirectory(); }
    ~TempFolder() { dir.deleteRecursively(); }
    // Only forms the path; nothing is created until a test writes to it.
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
};

// Moves into a folder for relative paths, and back out whatever happens.
struct InsideFolder
{
    // The initialiser runs before the constructor's body, so this holds the folder from before the
    // move. Declare an InsideFolder after its TempFolder, so that the move back comes before the
    // deletion.
    juce::File previous = juce::File::getCurrentWorkingDirectory();
    explicit InsideFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
    ~InsideFolder() { previous.setAsCurrentWorkingDirectory(); }
};

enum class Kind
{
    wav,
    aiff,
    flac,
    ogg
};

// Makes a new format object for one write. Each Kind has a case, so a new one must be added here
// and in extensionOf.
std::unique_ptr<juce::AudioFormat> formatOf (Kind kind)
{
    switch (kind)
    {
        case Kind::wav:  return std::make_unique<juce::WavAudioFormat>();
        case Kind::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case Kind::flac: return std::make_unique<juce::FlacAudioFormat>();
        case Kind::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
    }
    return nullptr;
}

const char* extensionOf (Kind kind)
{
    switch (kind)
    {
        case Kind::wav:  return ".wav";
        case Kind::aiff: return ".aiff";
        case Kind::flac: return ".flac";
        case Kind::ogg:  return ".ogg";
    }
    return "";
}

using SampleFunction = std::function<float (int channel, int frame)>;

// Writes the whole file from a function of channel and frame, and reports false if the stream or
// writer cannot be made or the write fails. Tests assert the result, so that a failed write is not
// taken for a failed load.
bool writeAudio (const juce::File& file, Kind kind, double rate, int channels, int frames,
                 const SampleFunction& sample, int bits = 24)
{
    // A JUCE file stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto format = formatOf (kind);
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    const int quality = kind == Kind::ogg ? 9 : 0; // 320 kbps
    // FLAC depth is capped at 24 bits; the other formats get the depth asked for. In WAV, 32 bits
    // means floating point, which some tests need for exact values or non-finite samples.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) channels, kind == Kind::flac ? juce::jmin (bits, 24) : bits, {}, quality));
    // On this path the stream still belongs to its unique_ptr, which closes it.
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    // Filled one channel after the other, so a sample function that draws random numbers is called
    // for all of channel 0 before channel 1.
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, sample (ch, i));
    // The writer is destroyed on return and completes the header then, so the file can be read as
    // soon as this function is back.
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// Decibels to linear amplitude: -20 gives 0.1 and -14 gives about 0.2.
float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }

// Both channels share one phase, and channels above the first use the right amplitude. The values
// are captured by copy, so the returned function outlives this call.
SampleFunction tone (double rate, float leftAmplitude, float rightAmplitude)
{
    return [=] (int ch, int i)
    { return (ch == 0 ? leftAmplitude : rightAmplitude) * (float) std::sin (2.0 * pi * toneHz * i / rate); };
}

// Loudness of a 997 Hz sine with these channel amplitudes.
double toneLufs (double leftAmplitude, double rightAmplitude)
{
    // With 0.1 in both channels this is 10 log10 (0.005 + 0.005) = -20. Equal channels therefore
    // read their plain level in decibels, as the two halves make up for the 3.01 dB.
    return 10.0 * std::log10 (0.5 * leftAmplitude * leftAmplitude + 0.5 * rightAmplitude * rightAmplitude);
}

// Frequency from the upward zero crossings, their times interpolated linearly.
double zeroCrossingHz (const float* x, int n, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
    {
        // One strict and one inclusive comparison count a sample of exactly zero once, as the end
        // of its crossing.
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // With -0.1 before and 0.3 after, the crossing lies 0.25 of a frame past i - 1. The
            // divisor cannot be zero, since the first value is below zero and the second is not.
            const double t = (i - 1) + x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // N crossings enclose N - 1 periods: 11 of them across 480 frames at 48 kHz give 10 * 48000 /
    // 480 = 1000 Hz. Fewer than two enclose no period and give 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Prepares first, so that a load already knows the rate for its playback copy. The default block
// size matches the one process() uses.
std::unique_ptr<OrvoMasterProcessor> preparedProcessor (double hostRate = 48000.0, int block = 512)
{
    auto p = std::make_unique<OrvoMasterProcessor>();
    p->prepareToPlay (hostRate, block);
    return p;
}

// Everything a load may change, for "a failed load changes nothing".
struct ReferenceSnapshot
{
    // A field added here must also be added to of(), in the same position, and to the comparison,
    // or it is not checked.
    juce::String name, path, pending;
    std::vector<float> overview;
    bool loaded;
    float fileLufs;
    double audioRate;
    int audioChannels, audioFrames, playbackFrames;
    // At most the first 64 samples of each channel, one channel after the other; the frame counts
    // and the overview stand for the rest.
    std::vector<float> audioHead, playbackHead;
    std::vector<float> curve, levels, staged;
    float capturedLufs;
    bool captured, levelsValid;
    int listenMode;

    static std::vector<float> head (const juce::AudioBuffer<float>& b)
    {
        std::vector<float> values;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < juce::jmin (64, b.getNumSamples()); ++i)
                values.push_back (b.getSample (ch, i));
        return values;
    }

    static ReferenceSnapshot of (const OrvoMasterProcessor& p)
    {
        // The braces fill the members by position, so this list must follow their order of
        // declaration. Arrays are copied into vectors, which keeps the snapshot fixed while the
        // processor changes.
        return { p.referenceName, p.referencePath, p.pendingReferencePath, p.referenceOverview,
                 p.referenceLoaded.load(), p.referenceFileLufs.load(), p.referenceAudioRate,
                 p.referenceAudio.getNumChannels(), p.referenceAudio.getNumSamples(),
                 p.referencePlayback.getNumSamples(), head (p.referenceAudio), head (p.referencePlayback),
                 { p.capturedCurve, p.capturedCurve + 10 }, { p.refBandLevels, p.refBandLevels + 30 },
                 { p.matchEq.stagedGains, p.matchEq.stagedGains + orvo::MatchEq::numBands }, p.capturedLufs,
                 p.referenceCaptured, p.refBandLevelsValid, p.listenMode.load() };
    }

    bool operator== (const ReferenceSnapshot& o) const
    {
        // Floats are compared exactly on purpose: a refused load must leave the values untouched,
        // not merely close.
        return name == o.name && path == o.path && pending == o.pending && overview == o.overview
               && loaded == o.loaded && fileLufs == o.fileLufs && audioRate == o.audioRate
               && audioChannels == o.audioChannels && audioFrames == o.audioFrames
               && playbackFrames == o.playbackFrames && audioHead == o.audioHead && playbackHead == o.playbackHead
               && curve == o.curve && levels == o.levels && staged == o.staged && capturedLufs == o.capturedLufs
               && captured == o.captured && levelsValid == o.levelsValid && listenMode == o.listenMode;
    }
};

juce::MemoryBlock savedState (OrvoMasterProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (OrvoMasterProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    // Wraps the XML in the binary form that JUCE states use, so the restore goes through the same
    // entry point as a host's.
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// A fresh state that names a reference file and nothing else of note.
std::unique_ptr<juce::XmlElement> stateNaming (const juce::String& path)
{
    // Starting from a real saved state gives the restore everything it expects; the path is then
    // the one thing added.
    OrvoMasterProcessor fresh;
    const auto block = savedState (fresh);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    xml->setAttribute ("referenceFile", path);
    return xml;
}

// Builds a saved list: "1.50" and 3 give "1.50,1.50,1.50".
juce::String repeated (const juce::String& value, int count)
{
    juce::StringArray parts;
    for (int i = 0; i < count; ++i)
        parts.add (value);
    return parts.joinIntoString (",");
}

void setMatchSmooth (OrvoMasterProcessor& p, float percent)
{
    auto* parameter = p.apvts.getParameter (orvo::id::matchSmooth);
    // The parameter takes a normalised value from 0 to 1, so the percentage is converted first.
    // Notifying makes the listeners run, as they would for a change by the user.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (percent));
}

void process (OrvoMasterProcessor& p, juce::AudioBuffer<float>& buffer, int block = 512)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, buffer.getNumSamples() - start);
        // Refers to a part of the caller's buffer without copying, so the output replaces the
        // input in place. The buffer must have two channels.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start, n);
        p.processBlock (piece, midi);
    }
}
} // namespace

//==============================================================================
TEST (ReferenceTrack, LoadsEveryFormatRateAndLayout)
{
    TempFolder folder;
    // One processor takes all 32 combinations, so each load also has to replace everything left by
    // the one before.
    auto p = preparedProcessor (48000.0);
    const float amplitude = gainOf (-14.0f);

    for (auto kind : { Kind::wav, Kind::aiff, Kind::flac, Kind::ogg })
    {
        for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0 })
        {
            for (int channels : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (extensionOf (kind)) + " " + juce::String (rate) + " Hz, "
                              + juce::String (channels) + " channel(s)");
                // The right channel, when there is one, is 6 dB below the left.
                const float right = channels == 2 ? 0.5f * amplitude : amplitude;
                const int frames = (int) (2.0 * rate);
                const auto file = folder.file ("tone" + juce::String (rate) + "-" + juce::String (channels)
                                               + extensionOf (kind));
                ASSERT_TRUE (writeAudio (file, kind, rate, channels, frames, tone (rate, amplitude, right)));

                // An empty text means success.
                ASSERT_EQ (p->loadReferenceFile (file), juce::String());
                EXPECT_TRUE (p->referenceLoaded.load());
                EXPECT_EQ (p->referenceName, file.getFileNameWithoutExtension());
                EXPECT_EQ (p->referencePath, file.getFullPathName());
                EXPECT_EQ (p->referenceAudioRate, rate);

                // Lossy coding moves the level a little; lossless files must hit it.
                const double tolerance = kind == Kind::ogg ? 0.15 : 0.1;
                // A mono file at -14 dB reads -14 LUFS, as its channel is used for both sides. In
                // stereo the quieter right side brings it to -14 + 10 log10 (0.625), about -16.04.
                const double expected = toneLufs (amplitude, right);
                EXPECT_NEAR (p->referenceFileLufs.load(), expected, tolerance);
                // Both levels lie inside the range that the captured value is clamped to, so it
                // equals the file's loudness here.
                EXPECT_NEAR (p->capturedLufs, expected, tolerance);

                const auto& audio = p->referenceAudio;
                ASSERT_EQ (audio.getNumChannels(), 2);
                ASSERT_EQ (audio.getNumSamples(), frames);
                const int mid = frames / 2;
                EXPECT_NEAR (audio.getSample (1, mid), audio.getSample (0, mid) * right / amplitude, 2e-3);
                EXPECT_NEAR (audio.getMagnitude (0, 0, frames), amplitude, 0.03 * amplitude);

                // Even at 8 kHz a slice has 16,000 / 400 = 40 frames, almost five periods of the
                // tone, so every slice contains a crest.
                ASSERT_EQ (p->referenceOverview.size(), 400u);
                for (float peak : p->referenceOverview)
                    ASSERT_TRUE (peak > 0.9f * amplitude && peak < 1.05f * amplitude) << peak;

                // The copy at the host rate follows the length rule and keeps the pitch.
                const auto& playback = p->referencePlayback;
                // At 96 kHz, 192,000 frames divided by a ratio of 2 give 96,000, less 8 is 95,992.
                // Rates under 1 Hz apart keep the length.
                const auto expectedLength = std::abs (rate - 48000.0) < 1.0
                                                ? frames
                                                : (int) ((double) frames / (rate / 48000.0)) - 8;
                ASSERT_EQ (playback.getNumSamples(), expectedLength);
                ASSERT_EQ (playback.getNumChannels(), 2);
                const int skip = 4800; // past the interpolator's start
                // Starting at skip and measuring 2 * skip fewer frames leaves out a tenth of a
                // second at both ends.
                EXPECT_NEAR (zeroCrossingHz (playback.getReadPointer (0, skip), expectedLength - 2 * skip, 48000.0),
                             toneHz, 0.05);
                EXPECT_NEAR (zeroCrossingHz (playback.getReadPointer (1, skip), expectedLength - 2 * skip, 48000.0),
                             toneHz, 0.05);
            }
        }
    }
}

TEST (ReferenceTrack, FilesWithMoreChannelsGiveTheirFirstTwo)
{
    TempFolder folder;
    auto p = preparedProcessor();
    const auto file = folder.file ("quad.wav");
    // The fixed seed makes each run write the same noise.
    juce::Random random (3);
    ASSERT_TRUE (writeAudio (file, Kind::wav, 48000.0, 4, 96000, [&] (int ch, int i)
                             {
                                 if (ch >= 2)
                                     return random.nextFloat() - 0.5f; // loud, and never loaded
                                 return (ch == 0 ? 0.2f : 0.1f) * (float) std::sin (2.0 * pi * toneHz * i / 48000.0);
                             }, 32));
    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    ASSERT_EQ (p->referenceAudio.getNumChannels(), 2);
    // 997 frames between checks spread about a hundred comparisons over the two seconds.
    for (int i = 0; i < 96000; i += 997)
    {
        const auto expected = (float) std::sin (2.0 * pi * toneHz * i / 48000.0);
        // Exact equality holds because the file stores 32-bit floats and the expected value is
        // computed the same way as the written one.
        ASSERT_EQ (p->referenceAudio.getSample (0, i), 0.2f * expected);
        ASSERT_EQ (p->referenceAudio.getSample (1, i), 0.1f * expected);
    }
    // About -16.02 LUFS; any of the loud noise from channels 2 and 3 would raise it.
    EXPECT_NEAR (p->referenceFileLufs.load(), toneLufs (0.2, 0.1), 0.1);
}

TEST (ReferenceTrack, LongFilesAreCutToTenMinutesAndTheOverviewFindsEverySlice)
{
    // 601 s at 16 kHz: 9,616,000 frames, of which 9,600,000 load. Slice
    // bounds m x n pass the int range there, which the overview must survive.
    TempFolder folder;
    // The host runs at the file's rate, so the playback copy needs no resampling and both lengths
    // can be checked exactly.
    auto p = preparedProcessor (16000.0);
    const double rate = 16000.0;
    const int frames = 601 * 16000;
    const int loudFrame = 9'500'000;   // in slice 9,500,000 / 24,000 = 395
    const int pastTheCut = 9'605'000;  // beyond 600 s: never loaded
    const auto file = folder.file ("long.wav");
    ASSERT_TRUE (writeAudio (file, Kind::wav, rate, 1, frames, [&] (int, int i)
                             {
                                 // The first spike must show in slice 395 alone and the second
                                 // nowhere. If the slices were laid over all 9,616,000 frames,
                                 // each would be 24,040 long and the second spike would land in
                                 // slice 399.
                                 if (i == loudFrame || i == pastTheCut)
                                     return 0.9f;
                                 return 0.1f * (float) std::sin (2.0 * pi * toneHz * i / rate);
                             }, 16));

    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    EXPECT_EQ (p->referenceAudio.getNumSamples(), 9'600'000);
    EXPECT_EQ (p->referencePlayback.getNumSamples(), 9'600'000); // same rate: an exact copy

    ASSERT_EQ (p->referenceOverview.size(), 400u);
    for (int m = 0; m < 400; ++m)
        EXPECT_NEAR (p->referenceOverview[(size_t) m], m == 395 ? 0.9f : 0.1f, 2e-3f) << "slice " << m;
}

// Ten minutes are counted at the file's own rate: 601 s at 8 kHz keep
// 4,800,000 frames whatever the host runs at, here twice that rate.
TEST (ReferenceTrack, TheTenMinuteCutCountsAtTheFilesRate)
{
    TempFolder folder;
    // The two rates must differ for this test. Counted at the host's rate, ten minutes would be
    // 9,600,000 frames, and all 4,808,000 of the file would load.
    auto p = preparedProcessor (16000.0);
    const double rate = 8000.0;
    const auto file = folder.file ("long-8k.wav");
    ASSERT_TRUE (writeAudio (file, Kind::wav, rate, 1, 601 * 8000, [&] (int, int i)
                             { return 0.1f * (float) std::sin (2.0 * pi * toneHz * i / rate); }, 16));

    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    EXPECT_EQ (p->referenceAudioRate, 8000.0);
    EXPECT_EQ (p->referenceAudio.getNumSamples(), 4'800'000);
    // The tolerance of 16 frames leaves room for the 8 that resampling takes off the length.
    EXPECT_NEAR (p->referencePlayback.getNumSamples(), 9'600'000, 16); // the same ten minutes at 16 kHz
}

// A compressed file's header may claim far more than the file holds: a
// three-second FLAC whose header claims ten minutes loads as its three
// seconds, digital silence inside it included, and the memory follows them
// (the decoder would pad the claim with zeros). Forged, digital silence
// throughout is still "silent".
TEST (ReferenceTrack, CompressedFilesLoadWhatTheyHoldNotWhatTheyClaim)
{
    TempFolder folder;
    auto p = preparedProcessor (44100.0);
    const double rate = 44100.0;
    const int frames = 3 * 44100;

    // STREAMINFO follows "fLaC" and its block header; the total sample count
    // is the low 36 bits of the big-endian 64-bit field at byte 18.
    const auto forgedFlac = [&] (const juce::String& name, const SampleFunction& sample)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (writeAudio (file, Kind::flac, rate, 2, frames, sample, 16));
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The byte offsets below count from the start of the file, so the marker must be the very
        // first thing in it.
        EXPECT_EQ (std::memcmp (bytes.getData(), "fLaC", 4), 0);
        // 26,460,000 frames, two hundred times what is written.
        const uint64_t claimed = 600 * 44100;
        for (int b = 0; b < 5; ++b)
        {
            auto& byte = reinterpret_cast<uint8_t&> (bytes[(size_t) (21 + b)]);
            // The upper half of byte 21 belongs to another field and is kept; just its lower four
            // bits are part of the count. The claim is 0x193BF60, so those bits become 0 and bytes
            // 22 to 25 become 01, 93, BF and 60.
            byte = b == 0 ? (uint8_t) ((byte & 0xf0) | ((claimed >> 32) & 0x0f))
                          : (uint8_t) ((claimed >> (8 * (4 - b))) & 0xff);
        }
        file.replaceWithData (bytes.getData(), bytes.getSize());

        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (file.createInputStream().release(), true));
        // The lambda returns a file, so a fatal assertion cannot be used in it; the check for null
        // before the next access takes its place.
        EXPECT_NE (reader, nullptr);
        if (reader != nullptr)
        {
            EXPECT_EQ (reader->lengthInSamples, (juce::int64) claimed); // the forged claim stands in the header
        }
        return file;
    };

    // A tone, a second of digital silence, the tone again.
    const auto toneWithGap = tone (rate, 0.3f, 0.3f);
    // Frames 44,100 to 88,199 are exactly zero, which makes the second of three seconds silent.
    const auto gapped = forgedFlac ("claims.flac", [&] (int ch, int i)
                                    { return i >= 44100 && i < 2 * 44100 ? 0.0f : toneWithGap (ch, i); });
    ASSERT_EQ (p->loadReferenceFile (gapped), juce::String());
    // The lower bound shows that nothing real was lost; the upper one allows padding up to the end
    // of the block in which the data ran out.
    EXPECT_GE (p->referenceAudio.getNumSamples(), frames);
    EXPECT_LE (p->referenceAudio.getNumSamples(), frames + 4096); // within the last read
    EXPECT_LE (p->referencePlayback.getNumSamples(), frames + 4096);
    // The window leaves out 100 frames at either end of the gap. FLAC is lossless, so the rest
    // must be exactly zero.
    EXPECT_EQ (p->referenceAudio.getMagnitude (0, 44100 + 100, 44100 - 200), 0.0f);
    // The tone after the gap must be there too: silence in the middle is not taken for the end of
    // the data.
    EXPECT_NEAR (p->referenceAudio.getMagnitude (0, 2 * 44100, 44100), 0.3f, 0.01f);

    // Here the padding and the real content are both zero, and the text must still speak of
    // silence, not of an unreadable file.
    const auto silence = forgedFlac ("silence.flac", [] (int, int) { return 0.0f; });
    EXPECT_EQ (p->loadReferenceFile (silence), silentText);
}

TEST (ReferenceTrack, RefusedFilesGiveTheirTextAndChangeNothing)
{
    TempFolder folder;
    auto p = preparedProcessor (48000.0);
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (writeAudio (good, Kind::wav, 44100.0, 2, 88200, tone (44100.0, 0.3f, 0.3f)));
    ASSERT_EQ (p->loadReferenceFile (good), juce::String());
    // Set to the Reference mode, so that a refused load which switched the listening mode would
    // show in the snapshot.
    p->listenMode.store (2);
    // Taken after a successful load, so there is a name, audio and an analysis that a refused file
    // could damage.
    const auto before = ReferenceSnapshot::of (*p);

    // A good two-second tone file under another name, optionally edited as bytes.
    const auto goodFile = [&] (const juce::String& name, double rate = 44100.0, int frames = 88200,
                               float amplitude = 0.3f) -> juce::File
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (writeAudio (file, Kind::wav, rate, 2, frames, tone (rate, amplitude, amplitude), 16));
        return file;
    };
    // Changes the file on disk in place and returns it, which lets a table entry create and damage
    // its file in one expression.
    const auto edited = [] (const juce::File& file, const std::function<void (juce::MemoryBlock&)>& edit)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        edit (bytes);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };
    const auto putUint32 = [] (juce::MemoryBlock& bytes, size_t offset, uint32_t value)
    {
        // RIFF numbers are little-endian: 1,000,000 is 0x0F4240 and is stored as 40 42 0F 00.
        for (int b = 0; b < 4; ++b)
            bytes[offset + (size_t) b] = (char) ((value >> (8 * b)) & 0xff);
    };
    // Offset of a RIFF chunk's identifier.
    const auto chunk = [] (const juce::MemoryBlock& bytes, const char* id)
    {
        // Starts after the 12 bytes of the RIFF header and looks at every byte. The end condition
        // leaves room for a chunk's identifier and its length.
        for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp (static_cast<const char*> (bytes.getData()) + i, id, 4) == 0)
                return i;
        // Marks the test as failed without leaving the lambda, which has to return an offset.
        ADD_FAILURE() << "no chunk " << id;
        return (size_t) 0;
    };

    // Opening a pipe that has no writer can wait forever, so the loader has to turn it down by its
    // type before it tries to read.
    const auto fifo = folder.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto directory = folder.file ("folder.wav");
    directory.createDirectory();
    const auto textFile = folder.file ("notes.wav");
    textFile.replaceWithText ("These are not samples, only some words in a text file.");

    // A relative path to a file that exists in the working directory.
    const InsideFolder inside (folder.dir);
    // The file is valid and can be reached from the working directory, so the refusal in the table
    // comes from the relative path alone.
    goodFile ("relative.wav");

    struct Case
    {
        const char* name;
        juce::File file;
        juce::String text;
    };
    // All files are written while this array is built, before the first load, so they need
    // different names. In the fmt chunk the sample rate is 12 bytes past the identifier: 8 for the
    // chunk header, then 2 each for the format and the channel count. The data length is 4 bytes
    // past its identifier.
    const Case cases[] {
        { "half a second", goodFile ("short.wav", 44100.0, 22050), tooShortText },
        { "4 kHz", goodFile ("slow.wav", 4000.0, 12000), tooShortText },
        { "digital silence", goodFile ("silence.wav", 44100.0, 88200, 0.0f), silentText },
        { "-70 dBFS", goodFile ("quiet.wav", 44100.0, 88200, gainOf (-70.0f)), silentText },
        { "one second at 8 kHz is under one frame", goodFile ("tiny.wav", 8000.0, 8000), silentText },
        { "text named .wav", textFile, unreadableText },
        { "corrupt header",
          edited (goodFile ("corrupt.wav"), [&] (juce::MemoryBlock& b) { b.copyFrom ("nope", (int) chunk (b, "fmt "), 4); }),
          unreadableText },
        { "a rate above 768 kHz",
          edited (goodFile ("fast.wav"), [&] (juce::MemoryBlock& b) { putUint32 (b, chunk (b, "fmt ") + 12, 1'000'000); }),
          unreadableText },
        { "truncated data",
          edited (goodFile ("truncated.wav"), [] (juce::MemoryBlock& b) { b.setSize (b.getSize() * 6 / 10); }),
          unreadableText },
        { "claimed length far past the file",
          edited (goodFile ("claims.wav"), [&] (juce::MemoryBlock& b) { putUint32 (b, chunk (b, "data") + 4, 0x7ffffff0u); }),
          unreadableText },
        { "a directory", directory, unreadableText },
        { "a pipe", fifo, unreadableText },
        { "a relative path", juce::File::createFileWithoutCheckingPath ("relative.wav"), unreadableText },
        { "no file at all", juce::File(), unreadableText },
        { "missing", folder.file ("missing.wav"), unreadableText },
#if ! JUCE_MAC
        { "an .m4a name", goodFile ("song.m4a"), unreadableText },
#endif
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (p->loadReferenceFile (c.file), c.text);
        // Compared after every case against the same first snapshot, so a change is reported at
        // the case that made it.
        EXPECT_TRUE (ReferenceSnapshot::of (*p) == before);
    }

    // Unedited, the same file loads: the refusals above come from the edits.
    EXPECT_EQ (p->loadReferenceFile (goodFile ("honest.wav")), juce::String());
}

TEST (ReferenceTrack, NonFiniteSamplesLoadAsSilence)
{
    TempFolder folder;
    auto p = preparedProcessor();
    const auto file = folder.file ("float.wav");
    const float amplitude = gainOf (-12.0f);
    ASSERT_TRUE (writeAudio (file, Kind::wav, 48000.0, 2, 96000, [&] (int ch, int i)
                             {
                                 // Hits frames 100, 9100 and so on up to 90,100: eleven frames,
                                 // with NaN on the left and infinity on the right. Just a
                                 // floating-point file can hold them, hence the 32 bits below.
                                 if (i % 9000 == 100)
                                     return ch == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                    : std::numeric_limits<float>::infinity();
                                 return amplitude * (float) std::sin (2.0 * pi * toneHz * i / 48000.0);
                             }, 32));

    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    // One non-finite sample in the copy would go straight to the output, so every sample is
    // checked.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < p->referencePlayback.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (p->referencePlayback.getSample (ch, i))) << i;
    // Frame 9100 is one of the damaged ones and must be exactly zero, not a value interpolated
    // from its neighbours.
    EXPECT_EQ (p->referenceAudio.getSample (0, 9100), 0.0f);
    // Eleven zeroed frames out of 96,000 hardly move the loudness. A single NaN reaching the meter
    // would make this comparison fail.
    EXPECT_NEAR (p->referenceFileLufs.load(), toneLufs (amplitude, amplitude), 0.1);
}

TEST (ReferenceTrack, TheFileBecomesTheCapturedAndTheMatchReference)
{
    TempFolder folder;
    auto p = preparedProcessor();
    // A value chosen before the loads, to show that loading a reference does not change the user's
    // target.
    p->assistantTarget = 3;

    struct Case
    {
        float amplitudeDb;
        float expectedCapturedLufs;
    };
    // Loud and quiet files are clamped for the target, not for level matching.
    for (const auto c : { Case { -2.0f, -4.0f }, Case { -12.0f, -12.0f }, Case { -30.0f, -20.0f } })
    {
        SCOPED_TRACE (c.amplitudeDb);
        const auto file = folder.file ("tone" + juce::String ((int) -c.amplitudeDb) + ".flac");
        const float a = gainOf (c.amplitudeDb);
        ASSERT_TRUE (writeAudio (file, Kind::flac, 44100.0, 2, 3 * 44100, tone (44100.0, a, a)));
        ASSERT_EQ (p->loadReferenceFile (file), juce::String());

        // The file's loudness stays unclamped for level matching, while the captured value below
        // is held between -20 and -4.
        EXPECT_NEAR (p->referenceFileLufs.load(), c.amplitudeDb, 0.1);
        EXPECT_NEAR (p->capturedLufs, c.expectedCapturedLufs, 0.1);
        EXPECT_TRUE (p->referenceCaptured);
        EXPECT_TRUE (p->refBandLevelsValid);
        EXPECT_EQ (p->assistantTarget, 3);

        // All of a 997 Hz tone lies in the 1 kHz band (16), zone 5.
        const auto loudestBand = std::max_element (p->refBandLevels, p->refBandLevels + 30) - p->refBandLevels;
        EXPECT_EQ (loudestBand, 16);
        const auto& curve = p->capturedCurve;
        EXPECT_EQ (std::max_element (curve, curve + 10) - curve, 5);
    }

    // With a learned track the Match EQ refits against the file's levels.
    p->srcBandLevelsValid = true;
    // A flat source against the levels of a single tone gives a difference with a strong peak,
    // which a refit has to follow.
    std::fill (std::begin (p->srcBandLevels), std::end (p->srcBandLevels), -40.0f);
    const auto file = folder.file ("again.flac");
    ASSERT_TRUE (writeAudio (file, Kind::flac, 44100.0, 2, 3 * 44100, tone (44100.0, 0.2f, 0.2f)));
    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    const auto* gains = p->matchEq.stagedGains;
    // A flat difference would leave all gains near zero, so a gain above 1 shows that the file's
    // levels were used.
    EXPECT_GT (*std::max_element (gains, gains + orvo::MatchEq::numBands), 1.0f);
}

TEST (ReferenceTrack, PlaybackCopyFollowsTheHostRate)
{
    TempFolder folder;

    // A 96 kHz file at a 48 kHz host: k = m / 2 frames, less 8.
    auto p = preparedProcessor (48000.0);
    const auto fast = folder.file ("fast.wav");
    ASSERT_TRUE (writeAudio (fast, Kind::wav, 96000.0, 2, 192000, tone (96000.0, 0.3f, 0.3f)));
    ASSERT_EQ (p->loadReferenceFile (fast), juce::String());
    EXPECT_EQ (p->referencePlayback.getNumSamples(), 96000 - 8);

    // A new host rate rebuilds the copy in the preparation.
    p->prepareToPlay (96000.0, 512);
    // The length is back at the file's 192,000 frames, although the copy before it had just
    // 95,992.
    EXPECT_EQ (p->referencePlayback.getNumSamples(), 192000);
    p->prepareToPlay (44100.0, 512);
    // About 88,192 frames. The division is written out in the same form as the length rule, so
    // that both round alike.
    EXPECT_EQ (p->referencePlayback.getNumSamples(), (int) (192000.0 / (96000.0 / 44100.0)) - 8);

    // Under 1 Hz apart: copied sample for sample, not resampled.
    p->prepareToPlay (96000.5, 512);
    ASSERT_EQ (p->referencePlayback.getNumSamples(), 192000);
    // The preparation just before was for 44.1 kHz. Equal bytes show that the copy is made anew
    // from referenceAudio and not from the previous copy, so changes of rate do not add up losses.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (p->referencePlayback.getReadPointer (ch), p->referenceAudio.getReadPointer (ch),
                                sizeof (float) * 192000), 0);
}

TEST (ReferenceTrack, ReferenceModePlaysLoopsSeeksAndMatchesLevel)
{
    TempFolder folder;
    auto p = preparedProcessor (48000.0);
    // Mode 2 plays the reference in place of the processed input.
    p->listenMode.store (2);

    // A resampled tone keeps its pitch at the output.
    const auto toneFile = folder.file ("tone.aiff");
    ASSERT_TRUE (writeAudio (toneFile, Kind::aiff, 44100.0, 2, 88200, tone (44100.0, 0.3f, 0.3f)));
    ASSERT_EQ (p->loadReferenceFile (toneFile), juce::String());
    juce::AudioBuffer<float> out (2, 48000);
    // The input is silent, so whatever comes out must be the reference.
    out.clear();
    process (*p, out);
    EXPECT_NEAR (zeroCrossingHz (out.getReadPointer (0, 9600), 38400, 48000.0), toneHz, 0.05);
    // With level matching not yet switched on, the file's own amplitude of 0.3 must come out
    // unchanged.
    EXPECT_NEAR (out.getMagnitude (0, 9600, 38400), 0.3f, 0.01f);

    // Seek and loop: noise, so every position is recognisable.
    const auto noiseFile = folder.file ("noise.wav");
    juce::Random random (7);
    std::vector<float> noise (48000);
    for (auto& v : noise)
        v = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
    // The right channel is the left one inverted, so swapped or mixed channels would be noticed.
    // The floating-point file at the host's rate keeps the values exact.
    ASSERT_TRUE (writeAudio (noiseFile, Kind::wav, 48000.0, 2, 48000,
                             [&] (int ch, int i) { return ch == 0 ? noise[(size_t) i] : -noise[(size_t) i]; }, 32));
    ASSERT_EQ (p->loadReferenceFile (noiseFile), juce::String());
    const int length = p->referencePlayback.getNumSamples();
    ASSERT_EQ (length, 48000);

    // The seek is a fraction of the length: 0.25 of 48,000 starts at frame 12,000.
    p->referenceSeek.store (0.25f);
    // 97,000 frames pass the end of the track twice. They also leave a last block of 232 frames,
    // so a short block is covered.
    juce::AudioBuffer<float> looped (2, 2 * length + 1000);
    looped.clear();
    process (*p, looped);
    for (int k = 0; k < looped.getNumSamples(); ++k)
    {
        // At k = 36,000 the index returns to 0. The exact comparison must hold across that point
        // too, so a loop may neither drop nor repeat nor blend a frame.
        const auto i = (size_t) ((length / 4 + k) % length);
        ASSERT_EQ (looped.getSample (0, k), noise[i]) << k;
        ASSERT_EQ (looped.getSample (1, k), -noise[i]) << k;
    }
    // (12,000 + 97,000) modulo 48,000 is 13,000, so the position reads about 0.271.
    EXPECT_FLOAT_EQ (p->referencePosition.load(), (float) ((length / 4 + 2 * length + 1000) % length) / (float) length);

    // Level matching brings the reference to the input's short-term loudness:
    // a -20 LUFS input and a -14 LUFS file give -6 dB.
    ASSERT_EQ (p->loadReferenceFile (toneFile), juce::String());
    const double fileLufs = p->referenceFileLufs.load();
    p->levelMatch.store (true);
    // Four seconds, because the short-term loudness looks at the last three and has to be filled
    // by the tone.
    juce::AudioBuffer<float> matched (2, 4 * 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < matched.getNumSamples(); ++i)
            matched.setSample (ch, i, 0.1f * (float) std::sin (2.0 * pi * toneHz * i / 48000.0));
    process (*p, matched);
    // The file's 0.3 tone reads about -10.5 LUFS, so this input at -20 asks for about -9.5 dB,
    // which brings the peak to 0.1.
    const float expectedDb = (float) (-20.0 - fileLufs);
    EXPECT_NEAR (p->listenGainDb.load(), expectedDb, 0.1f);
    // Measured in the last second, when the gain has had three seconds to settle.
    EXPECT_NEAR (matched.getMagnitude (0, 3 * 48000, 48000), 0.3f * gainOf (expectedDb), 0.005f);
}

TEST (ReferenceTrack, RemovingWhileListeningReturnsToMasterAndKeepsTheMatchReference)
{
    TempFolder folder;
    auto p = preparedProcessor();
    const auto file = folder.file ("tone.wav");
    ASSERT_TRUE (writeAudio (file, Kind::wav, 48000.0, 2, 96000, tone (48000.0, 0.3f, 0.3f)));
    ASSERT_EQ (p->loadReferenceFile (file), juce::String());
    p->listenMode.store (2);
    // Copied before the removal, as the processor's arrays are what the test compares them with
    // afterwards.
    const std::vector<float> levels (p->refBandLevels, p->refBandLevels + 30);
    const std::vector<float> curve (p->capturedCurve, p->capturedCurve + 10);

    p->removeReference();
    EXPECT_EQ (p->listenMode.load(), 0);
    EXPECT_FALSE (p->referenceLoaded.load());
    // -100 is what the loudness reads without a file.
    EXPECT_EQ (p->referenceFileLufs.load(), -100.0f);
    // The emptied buffer keeps two channels with no samples, the same layout as a loaded one.
    EXPECT_EQ (p->referenceAudio.getNumChannels(), 2);
    EXPECT_EQ (p->referenceAudio.getNumSamples(), 0);
    EXPECT_EQ (p->referencePlayback.getNumSamples(), 0);
    EXPECT_TRUE (p->referenceName.isEmpty());
    EXPECT_TRUE (p->referencePath.isEmpty());
    EXPECT_TRUE (p->referenceOverview.empty());
    EXPECT_TRUE (p->refBandLevelsValid);
    EXPECT_TRUE (p->referenceCaptured);
    // Removal takes away the sound but not the analysis, so a match made from the file goes on
    // working.
    EXPECT_EQ (std::vector<float> (p->refBandLevels, p->refBandLevels + 30), levels);
    EXPECT_EQ (std::vector<float> (p->capturedCurve, p->capturedCurve + 10), curve);
    EXPECT_FALSE (savedState (*p).toString().contains ("referenceFile"));

    // Other modes are left alone; the Reference mode is silent now.
    p->listenMode.store (1);
    // Nothing is loaded any more, so this also covers a second removal in a row.
    p->removeReference();
    EXPECT_EQ (p->listenMode.load(), 1);
}

TEST (ReferenceTrack, RestoreLoadsOnTheAsynchronousUpdateAndKeepsTheSavedAnalysis)
{
    TempFolder folder;
    const auto file = folder.file ("reference.flac");
    const float a = gainOf (-10.0f);
    ASSERT_TRUE (writeAudio (file, Kind::flac, 44100.0, 2, 3 * 44100, tone (44100.0, a, a)));

    auto xml = stateNaming (file.getFullPathName());
    // The saved analysis differs from what the file would give, a loudness of -11 against a
    // measured -10 for one, so the checks can tell which of the two was kept.
    xml->setAttribute ("referenceCurve", repeated ("1.50", 10));
    xml->setAttribute ("referenceLufs", -11.0);
    xml->setAttribute ("matchReference", repeated ("-30.00", 30));
    xml->setAttribute ("matchSource", repeated ("-33.00", 30));

    auto p = preparedProcessor();
    restore (*p, *xml);
    // The restore itself opens nothing.
    EXPECT_FALSE (p->referenceLoaded.load());
    EXPECT_EQ (p->referenceAudio.getNumSamples(), 0);
    EXPECT_EQ (p->pendingReferencePath, file.getFullPathName());

    // Runs a pending asynchronous update at once on this thread, so the test needs no message
    // loop. It does nothing if no update was requested.
    p->handleUpdateNowIfNeeded();
    EXPECT_TRUE (p->referenceLoaded.load());
    EXPECT_EQ (p->referencePath, file.getFullPathName());
    EXPECT_EQ (p->referenceOverview.size(), 400u);
    EXPECT_GT (p->referencePlayback.getNumSamples(), 0);
    // This loudness is measured from the file, while the captured one below stays at the saved
    // -11. A restore takes the audio from the file and the analysis from the state.
    EXPECT_NEAR (p->referenceFileLufs.load(), -10.0f, 0.1f);
    // Used up by the load, so that a later update does not open the file again.
    EXPECT_TRUE (p->pendingReferencePath.isEmpty());

    for (float v : p->capturedCurve)
        EXPECT_FLOAT_EQ (v, 1.5f);
    EXPECT_FLOAT_EQ (p->capturedLufs, -11.0f);
    for (float v : p->refBandLevels)
        EXPECT_FLOAT_EQ (v, -30.0f);
    EXPECT_TRUE (p->refBandLevelsValid);
    // A flat 3 dB difference aligns away: the refit used the saved levels.
    for (float g : p->matchEq.stagedGains)
        EXPECT_NEAR (g, 0.0f, 1e-4f);
}

TEST (ReferenceTrack, RestoreWithoutAnalysisTakesTheFilesAnalysis)
{
    TempFolder folder;
    const auto file = folder.file ("reference.ogg");
    const float a = gainOf (-8.0f);
    ASSERT_TRUE (writeAudio (file, Kind::ogg, 48000.0, 2, 3 * 48000, tone (48000.0, a, a)));

    auto p = preparedProcessor();
    restore (*p, *stateNaming (file.getFullPathName()));
    // Makes sure that the state brought no analysis of its own; otherwise the checks below would
    // prove nothing.
    ASSERT_FALSE (p->referenceCaptured);
    p->handleUpdateNowIfNeeded();

    EXPECT_TRUE (p->referenceLoaded.load());
    EXPECT_TRUE (p->referenceCaptured);
    EXPECT_TRUE (p->refBandLevelsValid);
    // The tolerance is wider than for lossless files because Ogg Vorbis shifts the level a little.
    EXPECT_NEAR (p->capturedLufs, -8.0f, 0.2f);
    EXPECT_EQ (std::max_element (p->refBandLevels, p->refBandLevels + 30) - p->refBandLevels, 16);
}

TEST (ReferenceTrack, ARemovedOrReplacedReferenceNeverComesBack)
{
    TempFolder folder;
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    ASSERT_TRUE (writeAudio (first, Kind::wav, 48000.0, 2, 96000, tone (48000.0, 0.3f, 0.3f)));
    ASSERT_TRUE (writeAudio (second, Kind::wav, 48000.0, 2, 96000, tone (48000.0, 0.1f, 0.1f)));

    // The host restores the state of the reference already loaded; then the
    // user removes it and changes the smoothing.
    {
        auto p = preparedProcessor();
        ASSERT_EQ (p->loadReferenceFile (first), juce::String());
        // Saved while the first file is loaded, so the state names that same file.
        const auto block = savedState (*p);
        p->setStateInformation (block.getData(), (int) block.getSize());
        p->handleUpdateNowIfNeeded();
        EXPECT_TRUE (p->referenceLoaded.load());

        p->removeReference();
        // Gives the asynchronous update another occasion to run. A path left over from the restore
        // would be loaded again at that point.
        setMatchSmooth (*p, 80.0f);
        p->handleUpdateNowIfNeeded();
        EXPECT_FALSE (p->referenceLoaded.load());
        EXPECT_TRUE (p->referencePath.isEmpty());
    }

    // A restore still pending when the user picks another file: the choice stays.
    {
        auto p = preparedProcessor();
        restore (*p, *stateNaming (first.getFullPathName()));
        // Loading by hand has to discard the pending path, or the update below would replace the
        // user's choice with the first file.
        ASSERT_EQ (p->loadReferenceFile (second), juce::String());
        p->handleUpdateNowIfNeeded();
        EXPECT_EQ (p->referencePath, second.getFullPathName());
        setMatchSmooth (*p, 20.0f);
        p->handleUpdateNowIfNeeded();
        EXPECT_EQ (p->referencePath, second.getFullPathName());
    }

    // A restore still pending when the user removes the reference.
    {
        auto p = preparedProcessor();
        restore (*p, *stateNaming (first.getFullPathName()));
        // Nothing is loaded yet, so the removal has to cancel the pending path itself.
        p->removeReference();
        p->handleUpdateNowIfNeeded();
        EXPECT_FALSE (p->referenceLoaded.load());
    }
}

TEST (ReferenceTrack, UnusableRestoredPathsAreDroppedSilently)
{
    TempFolder folder;
    const auto fifo = folder.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto directory = folder.file ("folder.flac");
    directory.createDirectory();
    const auto text = folder.file ("words.wav");
    text.replaceWithText ("not audio");

    const InsideFolder inside (folder.dir);
    // A valid file under the relative name: both relative paths below do lead to audio and must be
    // refused all the same.
    ASSERT_TRUE (writeAudio (folder.file ("here.wav"), Kind::wav, 48000.0, 2, 96000, tone (48000.0, 0.3f, 0.3f)));

    for (const juce::String& path : { folder.file ("gone.wav").getFullPathName(), directory.getFullPathName(),
                                     fifo.getFullPathName(), text.getFullPathName(), juce::String ("here.wav"),
                                     juce::String ("./here.wav") })
    {
        SCOPED_TRACE (path);
        auto xml = stateNaming (path);
        // Lets the test see that a lost file costs just the audio and not the analysis stored with
        // it.
        xml->setAttribute ("referenceCurve", repeated ("2.00", 10));
        auto p = preparedProcessor();
        restore (*p, *xml);
        p->handleUpdateNowIfNeeded();
        EXPECT_FALSE (p->referenceLoaded.load());
        // Both paths are cleared, so the unusable file is neither tried again nor kept as the
        // current reference.
        EXPECT_TRUE (p->referencePath.isEmpty());
        EXPECT_TRUE (p->pendingReferencePath.isEmpty());
        EXPECT_TRUE (p->referenceCaptured);
        EXPECT_FLOAT_EQ (p->capturedCurve[0], 2.0f);
    }
}
