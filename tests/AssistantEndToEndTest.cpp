#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "assistant/Targets.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

using orvo::OrvoMasterProcessor;

// The assistant run as a user runs it: a techno loop plays through
// processBlock with the Maximizer selected, the 50 ms timer fires after every
// 50 ms of audio (simulated time: timerCallback() is called directly), and
// what the assistant leaves behind is measured with libebur128 over a whole
// phrase. On the turnaround groove each 5 s pass hears a different share of
// the beat without a kick, so some targets run out of passes; the assistant
// must then say that it missed.
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr int samplesPerTick = 2400; // 50 ms
constexpr int maximizerModule = 6;
constexpr double programmeLufs = -13.0;
constexpr double beatSeconds = 60.0 / 128.0;
constexpr int phraseBeats = 16;

struct Stereo
{
    std::vector<float> left, right;
};

enum class Groove
{
    steady,     // the same four bars over and over
    turnaround, // the kick drops out on the phrase's last beat
};

// Four bars at 128 bpm: a pitched-down kick on the beats, a bass note on
// every off-beat (rolling sixteenths in the second half), open hats on the
// off-beats from the second bar, closed hats on the sixteenths and a noise
// pad that swells over the phrase. The hats differ between the channels. The
// phrase is longer than a fine-tuning pass, so passes hear different parts.
Stereo technoPhrase (Groove groove)
{
    const double beat = beatSeconds;
    const auto length = (size_t) std::lround (phraseBeats * beat * rate);
    Stereo phrase { std::vector<float> (length), std::vector<float> (length) };
    juce::Random random (128);

    const auto at = [&] (double beats) { return (size_t) std::lround (beats * beat * rate); };
    const auto addKick = [&] (size_t start)
    {
        double phase = 0.0;
        for (size_t i = 0; i < (size_t) (0.35 * rate) && start + i < length; ++i)
        {
            const double t = (double) i / rate;
            phase += 2.0 * pi * (48.0 + 110.0 * std::exp (-t / 0.035)) / rate;
            const float v = (float) (0.75 * std::exp (-t / 0.18) * std::sin (phase));
            phrase.left[start + i] += v;
            phrase.right[start + i] += v;
        }
    };
    const auto addBass = [&] (size_t start, double seconds)
    {
        for (size_t i = 0; i < (size_t) (seconds * rate) && start + i < length; ++i)
        {
            const double t = (double) i / rate;
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (2.0 * pi * 55.0 * h * t) / h;
            const float s = (float) (0.22 * std::min (1.0, t / 0.005) * std::exp (-t / 0.09) * v);
            phrase.left[start + i] += s;
            phrase.right[start + i] += s;
        }
    };
    const auto addHat = [&] (size_t start, double decay, float level, float pan)
    {
        float previous = 0.0f;
        for (size_t i = 0; i < (size_t) (6.0 * decay * rate) && start + i < length; ++i)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            const float high = 0.5f * (white - previous); // a first difference keeps the top
            previous = white;
            const float v = level * (float) std::exp (-(double) i / rate / decay) * high;
            phrase.left[start + i] += v * (1.0f - pan);
            phrase.right[start + i] += v * (1.0f + pan);
        }
    };

    for (int b = 0; b < phraseBeats; ++b)
    {
        if (groove == Groove::steady || b < phraseBeats - 1)
            addKick (at (b));
        if (b < 8)
            addBass (at (b + 0.5), 0.2);
        else
            for (double sixteenth : { 0.5, 0.75 })
                addBass (at (b + sixteenth), 0.11);
        if (b >= 4)
            addHat (at (b + 0.5), 0.06, 0.35f, 0.1f);
        for (double sixteenth : { 0.25, 0.75 })
            addHat (at (b + sixteenth), 0.012, 0.25f, sixteenth < 0.5 ? -0.3f : 0.3f);
    }

    float padLeft = 0.0f, padRight = 0.0f;
    for (size_t i = 0; i < length; ++i)
    {
        const float swell = 0.15f + 0.3f * (float) std::pow (std::sin (pi * (double) i / (double) length), 2.0);
        padLeft += 0.02f * (random.nextFloat() * 2.0f - 1.0f - padLeft);
        padRight += 0.02f * (random.nextFloat() * 2.0f - 1.0f - padRight);
        phrase.left[i] += swell * padLeft;
        phrase.right[i] += swell * padRight;
    }
    return phrase;
}

// Integrated loudness and true peak (dBTP) as a BS.1770 meter reads them.
struct Reading
{
    double lufs = -100.0, truePeakDb = -100.0;
};

struct IndependentMeter
{
    ebur128_state* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames;

    ~IndependentMeter() { ebur128_destroy (&state); }

    void add (const float* left, const float* right, int n)
    {
        frames.resize (2 * (size_t) n);
        for (int i = 0; i < n; ++i)
        {
            frames[2 * (size_t) i] = left[i];
            frames[2 * (size_t) i + 1] = right[i];
        }
        ebur128_add_frames_float (state, frames.data(), (size_t) n);
    }

    Reading read()
    {
        Reading r;
        ebur128_loudness_global (state, &r.lufs);
        double peakLeft = 0.0, peakRight = 0.0;
        ebur128_true_peak (state, 0, &peakLeft);
        ebur128_true_peak (state, 1, &peakRight);
        r.truePeakDb = 20.0 * std::log10 (std::max (peakLeft, peakRight));
        return r;
    }
};

// The phrase scaled to the programme loudness, read by the independent meter.
Stereo programme (Groove groove)
{
    Stereo phrase = technoPhrase (groove);
    IndependentMeter meter;
    meter.add (phrase.left.data(), phrase.right.data(), (int) phrase.left.size());
    const auto gain = (float) std::pow (10.0, (programmeLufs - meter.read().lufs) / 20.0);
    for (auto* channel : { &phrase.left, &phrase.right })
        for (auto& v : *channel)
            v *= gain;
    return phrase;
}

// Plays the looped programme through the processor in host blocks and fires
// the assistant's timer after every 50 ms of audio.
struct Session
{
    OrvoMasterProcessor& processor;
    const Stereo loop;
    juce::AudioBuffer<float> buffer { 2, hostBlock };
    juce::MidiBuffer midi {};
    size_t position = 0;
    int sinceTick = 0;

    void playBlock (bool ticking, IndependentMeter* meter)
    {
        for (int i = 0; i < hostBlock; ++i)
        {
            buffer.setSample (0, i, loop.left[position]);
            buffer.setSample (1, i, loop.right[position]);
            position = (position + 1) % loop.left.size();
        }
        processor.processBlock (buffer, midi);
        if (meter != nullptr)
            meter->add (buffer.getReadPointer (0), buffer.getReadPointer (1), hostBlock);

        for (sinceTick += hostBlock; sinceTick >= samplesPerTick; sinceTick -= samplesPerTick)
            if (ticking)
                processor.timerCallback();
    }

    void play (double seconds, bool ticking, IndependentMeter* meter = nullptr)
    {
        for (int n = (int) std::ceil (seconds * rate / hostBlock); n > 0; --n)
            playBlock (ticking, meter);
    }
};

// The number before " LUFS (target" in the loudness line: what the
// assistant says the output measured.
double reportedOutputLufs (const juce::StringArray& lines)
{
    for (const auto& line : lines)
        if (line.startsWith ("Loudness: "))
            return line.upToFirstOccurrenceOf (" LUFS (target", false, false)
                .fromLastOccurrenceOf (" to ", false, false)
                .getDoubleValue();
    return 0.0;
}

struct EndToEndCase
{
    Groove groove;
    int target;
};

std::string caseName (const EndToEndCase& c)
{
    return std::string (c.groove == Groove::steady ? "Steady" : "Turnaround") + "Target" + std::to_string (c.target);
}

void PrintTo (const EndToEndCase& c, std::ostream* stream)
{
    *stream << caseName (c);
}

std::vector<EndToEndCase> everyTargetOnBothGrooves()
{
    std::vector<EndToEndCase> cases;
    for (Groove groove : { Groove::steady, Groove::turnaround })
        for (int target = 0; target < (int) orvo::getTechnoProfiles().size(); ++target)
            cases.push_back ({ groove, target });
    return cases;
}
} // namespace

class AssistantEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
};

// For every target the output the assistant leaves is within 0.5 LU of the
// target loudness with its true peak at most 0.2 dB over the ceiling, and
// the loudness line reports what the output measures; or the status says the
// target was missed.
TEST_P (AssistantEndToEnd, LeavesTheTargetLoudnessOrSaysItMissed)
{
    const auto [groove, target] = GetParam();
    const auto profile = orvo::getTechnoProfiles()[(size_t) target];

    OrvoMasterProcessor p;
    p.singleModule = maximizerModule;
    p.prepareToPlay (rate, hostBlock);
    Session session { p, programme (groove) };
    session.play (1.0, false);

    // Listening takes 8 s and fine-tuning at most four passes of 5 s; the
    // limit leaves room for the ticks that wait on a freshly reset meter.
    p.startSourceAnalysis (target);
    int passesShown = 0;
    for (int blocks = 0; (p.assistantState == 2 || p.assistantState == 3) && blocks < (int) (40.0 * rate / hostBlock); ++blocks)
    {
        session.playBlock (true, nullptr);
        const int pass = p.assistantStatus.fromFirstOccurrenceOf ("(pass ", false, false).getIntValue();
        passesShown = std::max (passesShown, pass);
    }
    ASSERT_EQ (p.assistantState, 5) << p.assistantStatus;

    session.play (0.5, false); // the threshold ramp and the limiter's release settle
    IndependentMeter meter;
    session.play (phraseBeats * beatSeconds, false, &meter);
    const Reading out = meter.read();
    const double reported = reportedOutputLufs (p.reportLines);
    const bool saysMissed = p.assistantStatus.startsWith ("Done, but");

    std::cout << "[ figures ] " << caseName (GetParam()) << " " << profile.name << ": target " << profile.lufs << " LUFS, output " << out.lufs << " LUFS (reported " << reported
              << "), true peak " << out.truePeakDb << " dBTP, passes " << passesShown
              << (saysMissed ? ", says missed" : "") << "\n";

    if (saysMissed)
        return;
    EXPECT_NEAR (out.lufs, profile.lufs, 0.5) << p.assistantStatus;
    EXPECT_LE (out.truePeakDb, profile.ceiling + 0.2);
    EXPECT_NEAR (reported, out.lufs, 0.5) << p.reportLines.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (EveryTarget, AssistantEndToEnd, ::testing::ValuesIn (everyTargetOnBothGrooves()),
                          [] (const auto& caseInfo) { return caseName (caseInfo.param); });
