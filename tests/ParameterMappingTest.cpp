/*
 * Checks how host parameter values turn into the numbers the DSP modules run on: smoothing
 * coefficients, gains, flags and filter designs. Apart from one check on a bare processor, the
 * tests go through a prepared engine whose map() stores the given values, runs the processor's
 * update once and hands the processor back. The tests then read module fields directly or ask a
 * filter for its magnitude at chosen frequencies; no test here processes audio. An engine keeps
 * its parameter values and filter state between map() calls, so tests either build a fresh engine
 * or rely on that memory to see what a second update leaves alone. Several tests plant a marker
 * value first, so that a later overwrite or its absence can be seen.
 */
#include "EngineFixture.h"
#include "dsp/TapeSpeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using orvo::OrvoMasterProcessor;

namespace
{
// Used both to prepare the engine and to compute the expected values, so the two cannot drift
// apart.
constexpr double rate = 48000.0;

// Coefficient of a one-pole smoother for a time in milliseconds at 48 kHz.
double coefficientFor (double milliseconds)
{
    // The time is first turned into samples: 1 ms is 48 samples, giving exp(-1/48), about 0.9794,
    // so 1/e of a step is left after 48 samples. Long times crowd towards 1: 1500 ms and 1800 ms
    // differ by only about 2.3e-6, which is why the rows below compare to 1e-6 and no looser. The
    // time must be above zero.
    return std::exp (-1.0 / (milliseconds * 0.001 * rate));
}

// Amplitude decibels, hence the division by 20: 6 dB gives about 1.995 and -1 dB about 0.891.
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// Fixture engine that is ready to map as soon as it is constructed; tests also reach the processor
// through the fixture's arrow operator.
struct MappedEngine : EngineUnderTest
{
    // Preparing here means the sample rate is set before the first update, which the time and
    // frequency conversions depend on.
    MappedEngine() { prepare (rate, 512); }

    // Parameters not named in the list keep whatever an earlier call gave them, and an empty list
    // simply runs the update again. The returned reference is to the fixture's own processor, so
    // it stays usable across later calls but not beyond the engine's lifetime.
    OrvoMasterProcessor& map (const std::vector<std::pair<const char*, float>>& settings)
    {
        // All values are stored before the single update, so settings that act together, such as
        // res_lo and res_hi, are seen as a pair and not one at a time.
        for (const auto& [identifier, value] : settings)
            set (identifier, value);
        // Called directly instead of through an audio block, so no signal has moved envelopes or
        // filter states when the fields are read.
        processor->updateDspParameters();
        return *processor;
    }
};
} // namespace

TEST (ParameterMapping, EveryParameterTheAudioPathReadsExists)
{
    // A plain processor, not the fixture and not prepared: the count of missing references must
    // already be zero after construction.
    OrvoMasterProcessor processor;
    EXPECT_EQ (processor.parameterRefs.missing, 0);
}

// Conversions that are easy to slip on, one row each.
TEST (ParameterMapping, FieldTable)
{
    using Field = double (*) (OrvoMasterProcessor&);
    // The lambdas capture nothing, so they convert to the plain function pointer type Field and a
    // row stays simple data.
    struct Case
    {
        // Printed when the row fails; the loop gives no other hint of which row it was.
        const char* what;
        // May be empty, as in the slow attack row, which checks a constant that needs no parameter
        // set.
        std::vector<std::pair<const char*, float>> settings;
        // Usually returns the field itself, but some rows undo the conversion. The resonance rows
        // compute -hop * 1000 / sampleRate / ln(coeff), which turns a per-hop coefficient back
        // into milliseconds, so they hold for whatever hop size is in use. The Punch row raises
        // the coefficient to the power 0.1 * 48000 = 4800, the decay left after 100 ms.
        Field field;
        // In the units Field returns. Resonance attack, for example, is a tenth of the release at
        // speed 0 % (40 of 400 ms); at 100 % a tenth of 20 ms would be 2 ms, so the 4 ms floor
        // shows instead.
        double expected;
        // Zero demands an exact match and is used for modes, flags, knees and unity gain, which
        // are exactly representable.
        double tolerance;
    };

    // Some expectations follow from simple scaling: clip_soft 30 % gives 0.3 * 0.9 = 0.27, and an
    // imager width is 1 + percent / 100, so +50 % gives 1.5 and -100 % gives 0. Maximizer release
    // depends on the character: 50 stays 50 ms for Clean, becomes 20 ms for Aggressive and 150 ms
    // for Smooth. Smooth is not a plain multiple, since 100 gives 200 ms there, so one row per
    // character would not be enough to pin it.
    const Case cases[] {
        // Resonance: the band edges in either order; the speed's release with a 4 ms attack floor.
        { "res_lo above res_hi: low edge", { { "res_lo", 8000.0f }, { "res_hi", 2000.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.lowHz; }, 2000.0, 0.5 },
        { "res_lo above res_hi: high edge", { { "res_lo", 8000.0f }, { "res_hi", 2000.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.highHz; }, 8000.0, 0.5 },
        { "res_speed 100 %: 20 ms release per hop", { { "res_speed", 100.0f } },
          [] (OrvoMasterProcessor& p) { return -p.resonanceTamer.hopSize * 1000.0 / p.resonanceTamer.sampleRate / std::log ((double) p.resonanceTamer.releaseCoeff); },
          20.0, 1.0e-3 },
        { "res_speed 100 %: attack floored at 4 ms", { { "res_speed", 100.0f } },
          [] (OrvoMasterProcessor& p) { return -p.resonanceTamer.hopSize * 1000.0 / p.resonanceTamer.sampleRate / std::log ((double) p.resonanceTamer.attackCoeff); },
          4.0, 1.0e-3 },
        { "res_speed 0 %: 400 ms release", { { "res_speed", 0.0f } },
          [] (OrvoMasterProcessor& p) { return -p.resonanceTamer.hopSize * 1000.0 / p.resonanceTamer.sampleRate / std::log ((double) p.resonanceTamer.releaseCoeff); },
          400.0, 0.5 },
        { "res_speed 0 %: 40 ms attack", { { "res_speed", 0.0f } },
          [] (OrvoMasterProcessor& p) { return -p.resonanceTamer.hopSize * 1000.0 / p.resonanceTamer.sampleRate / std::log ((double) p.resonanceTamer.attackCoeff); },
          40.0, 0.05 },
        { "res_sens 0 %", { { "res_sens", 0.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.sensitivityOffsetDb; }, 10.0, 1.0e-5 },
        { "res_sens 100 %", { { "res_sens", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.sensitivityOffsetDb; }, 1.0, 1.0e-5 },
        { "res_focus 0 %", { { "res_focus", 0.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.focus; }, 1.5157166, 1.0e-5 },
        { "res_focus 100 %", { { "res_focus", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.resonanceTamer.focus; }, 1.1095694, 1.0e-5 },

        // Vintage Comp: Opto never attacks faster than 8 ms.
        { "vc_attack 1 ms, Glue", { { "vc_mode", 0.0f }, { "vc_attack", 1.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.attackCoeff; }, coefficientFor (1.0), 1.0e-6 },
        { "vc_attack 1 ms, Opto", { { "vc_mode", 1.0f }, { "vc_attack", 1.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.attackCoeff; }, coefficientFor (8.0), 1.0e-6 },
        { "vc_attack 1 ms, Vari-Mu", { { "vc_mode", 2.0f }, { "vc_attack", 1.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.attackCoeff; }, coefficientFor (1.0), 1.0e-6 },
        { "vc_attack 20 ms, Opto", { { "vc_mode", 1.0f }, { "vc_attack", 20.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.attackCoeff; }, coefficientFor (20.0), 1.0e-6 },
        { "vc knee, Glue", { { "vc_mode", 0.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.kneeDb; }, 6.0, 0.0 },
        { "vc knee, Opto", { { "vc_mode", 1.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.kneeDb; }, 12.0, 0.0 },
        { "vc knee, Vari-Mu", { { "vc_mode", 2.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.kneeDb; }, 24.0, 0.0 },
        { "vc release 300 ms", { { "vc_release", 300.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.releaseCoeff; }, coefficientFor (300.0), 1.0e-6 },
        { "vc fast release a quarter", { { "vc_release", 300.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.fastReleaseCoeff; }, coefficientFor (75.0), 1.0e-6 },
        { "vc slow release five times", { { "vc_release", 300.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.slowReleaseCoeff; }, coefficientFor (1500.0), 1.0e-6 },
        { "vc slow attack 0.4 s", {}, [] (OrvoMasterProcessor& p) { return (double) p.vintageComp.slowAttackCoeff; }, coefficientFor (400.0), 1.0e-6 },

        // Maximizer release per character, in milliseconds (not seconds).
        { "max_release 50, Aggressive", { { "max_release", 50.0f }, { "max_mode", 5.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.releaseCoeff; }, coefficientFor (20.0), 1.0e-6 },
        { "max_release 50, Aggressive, second stage", { { "max_release", 50.0f }, { "max_mode", 5.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.slowReleaseCoeff; }, coefficientFor (120.0), 1.0e-6 },
        { "max_release 50, Smooth", { { "max_release", 50.0f }, { "max_mode", 4.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.releaseCoeff; }, coefficientFor (150.0), 1.0e-6 },
        { "max_release 50, Smooth, second stage", { { "max_release", 50.0f }, { "max_mode", 4.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.slowReleaseCoeff; }, coefficientFor (1800.0), 1.0e-6 },
        { "max_release 100, Smooth", { { "max_release", 100.0f }, { "max_mode", 4.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.releaseCoeff; }, coefficientFor (200.0), 1.0e-6 },
        { "max_release 50, Clean", { { "max_release", 50.0f }, { "max_mode", 0.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.releaseCoeff; }, coefficientFor (50.0), 1.0e-6 },
        { "max_release 50, Transparent, second stage", { { "max_release", 50.0f }, { "max_mode", 3.0f } },
          [] (OrvoMasterProcessor& p) { return (double) p.maximizer.slowReleaseCoeff; }, coefficientFor (300.0), 1.0e-6 },
        { "max_release 100, Punch: 1/e after 100 ms", { { "max_release", 100.0f }, { "max_mode", 1.0f } },
          [] (OrvoMasterProcessor& p) { return std::pow ((double) p.maximizer.releaseCoeff, 0.1 * rate); }, std::exp (-1.0), 1.0e-4 },
        { "max_ceiling -1 dB", { { "max_ceiling", -1.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.maximizer.ceilingGain; }, dbToGain (-1.0), 1.0e-6 },
        { "max_link 50 %", { { "max_link", 50.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.maximizer.stereoLink; }, 0.5, 1.0e-6 },
        { "max_mode", { { "max_mode", 3.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.maximizer.mode; }, 3.0, 0.0 },

        // Clipper softness never reaches 1.
        { "clip_soft 100 %", { { "clip_soft", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.clipper.softness; }, 0.9, 1.0e-6 },
        { "clip_soft 30 %", { { "clip_soft", 30.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.clipper.softness; }, 0.27, 1.0e-6 },
        { "clip_drive +6 dB", { { "clip_drive", 6.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.clipper.driveGain; }, dbToGain (6.0), 1.0e-5 },

        // Exciter amount drives 0 to +12 dB.
        { "exc1_amount 100 %: drive", { { "exc1_amount", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.exciter.driveGain[0]; }, dbToGain (12.0), 1.0e-5 },
        { "exc1_amount 100 %: amount", { { "exc1_amount", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.exciter.amount[0]; }, 1.0, 1.0e-6 },
        { "exc3_amount 50 %: drive", { { "exc3_amount", 50.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.exciter.driveGain[2]; }, dbToGain (6.0), 1.0e-5 },
        { "exc2_mode", { { "exc2_mode", 3.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.exciter.mode[1]; }, 3.0, 0.0 },

        // Tape drive: 0 to +16 dB and a bias up to 0.12.
        { "tape_drive 100 %: drive", { { "tape_drive", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.tape.driveGain; }, dbToGain (16.0), 1.0e-5 },
        { "tape_drive 100 %: bias", { { "tape_drive", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.tape.bias; }, 0.12, 1.0e-6 },
        { "tape_drive 50 %: bias", { { "tape_drive", 50.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.tape.bias; }, 0.06, 1.0e-6 },
        { "tape_drive 0: unity", { { "tape_drive", 0.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.tape.driveGain; }, 1.0, 0.0 },
        { "tape_mix 40 %", { { "tape_mix", 40.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.tape.mix; }, 0.4, 1.0e-6 },

        // Imager widths are limited to 0..2.
        { "img1_width -100 %", { { "img1_width", -100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.imager.width[0]; }, 0.0, 1.0e-6 },
        { "img2_width +100 %", { { "img2_width", 100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.imager.width[1]; }, 2.0, 1.0e-6 },
        { "img3_width +50 %", { { "img3_width", 50.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.imager.width[2]; }, 1.5, 1.0e-6 },
        { "img_mono_on", { { "img_mono_on", 1.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.imager.monoBass; }, 1.0, 0.0 },

        // Dynamics times in milliseconds, makeup in dB.
        { "dyn1_attack 20 ms", { { "dyn1_attack", 20.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.dynamics.attackCoeff[0]; }, coefficientFor (20.0), 1.0e-6 },
        { "dyn3_release 150 ms", { { "dyn3_release", 150.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.dynamics.releaseCoeff[2]; }, coefficientFor (150.0), 1.0e-6 },
        { "dyn2_gain +6 dB", { { "dyn2_gain", 6.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.dynamics.makeupGain[1]; }, dbToGain (6.0), 1.0e-5 },
        { "dyn_mix 40 %", { { "dyn_mix", 40.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.dynamics.mix; }, 0.4, 1.0e-6 },
        { "dyn2_ratio", { { "dyn2_ratio", 4.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.dynamics.bands[1].ratio; }, 4.0, 1.0e-6 },

        // Signed percentages stay signed.
        { "le_punch -100 %", { { "le_punch", -100.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.lowEnd.punch; }, -1.0, 1.0e-6 },
        { "tr2_sustain -50 %", { { "tr2_sustain", -50.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.transients.sustainAmount[1]; }, -0.5, 1.0e-6 },
        { "match_amount 70 %", { { "match_amount", 70.0f } }, [] (OrvoMasterProcessor& p) { return (double) p.matchEq.amount; }, 0.7, 1.0e-6 },
    };

    for (const auto& c : cases)
    {
        // A fresh engine per row keeps rows independent of their order. With a shared one, the
        // mode 2 set by the Vari-Mu knee row would still be active in the release rows after it,
        // which set no mode.
        MappedEngine engine;
        auto& p = engine.map (c.settings);
        // A failed EXPECT does not stop the loop, so one run reports all the rows that are off.
        EXPECT_NEAR (c.field (p), c.expected, c.tolerance) << c.what;
    }
}

// Crosses nine modules with three channel settings, 27 comparisons in all.
TEST (ParameterMapping, ChannelFlagsForEveryModuleWithAChannelParameter)
{
    using Flags = std::pair<bool, bool> (*) (OrvoMasterProcessor&);
    // Both flags come back as one pair so a single comparison covers them. The pair type is
    // deduced from the fields, so a flag that is not a bool stops the lambda from converting to
    // Flags and the table from compiling.
    struct Module { const char* parameter; Flags flags; };
    const Module modules[] {
        { "le_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.lowEnd.processFirst, p.lowEnd.processSecond }; } },
        { "dyn_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.dynamics.processFirst, p.dynamics.processSecond }; } },
        { "exc_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.exciter.processFirst, p.exciter.processSecond }; } },
        { "clip_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.clipper.processFirst, p.clipper.processSecond }; } },
        { "match_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.matchEq.processFirst, p.matchEq.processSecond }; } },
        { "res_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.resonanceTamer.processFirst, p.resonanceTamer.processSecond }; } },
        { "tr_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.transients.processFirst, p.transients.processSecond }; } },
        { "tape_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.tape.processFirst, p.tape.processSecond }; } },
        { "vc_chan", [] (OrvoMasterProcessor& p) { return std::pair { p.vintageComp.processFirst, p.vintageComp.processSecond }; } },
    };
    struct Setting { float channel; bool first, second; };
    // Stereo comes last on purpose of the check: both flags have by then been off once, so reading
    // true for both proves they were switched back on and not merely left at a starting value.
    const Setting settings[] { { 1.0f, true, false }, { 2.0f, false, true }, { 0.0f, true, true } }; // Mid, Side, Stereo

    // One engine can serve all combinations because every check sets the parameter it reads just
    // before reading.
    MappedEngine engine;
    for (const auto& module : modules)
        for (const auto& s : settings)
        {
            auto& p = engine.map ({ { module.parameter, s.channel } });
            EXPECT_EQ (module.flags (p), std::pair (s.first, s.second)) << module.parameter << " = " << s.channel;
        }
}

TEST (ParameterMapping, ListenToRemovedIsIgnoredWhileRenderingOffline)
{
    MappedEngine engine;
    // A member of the processor, not a parameter, so it is set directly and picked up by the next
    // update.
    engine->hearRemoved = true;
    EXPECT_TRUE (engine.map ({}).resonanceTamer.listenRemoved);
    // hearRemoved is still true here, so the false below can come only from the switch to offline
    // rendering. The update must run again, as the flag is derived there.
    engine->setNonRealtime (true);
    EXPECT_FALSE (engine.map ({}).resonanceTamer.listenRemoved);
}

// The detector's phases are rebuilt when the quality changes, and only then.
TEST (ParameterMapping, TruePeakQualityRebuildsTheDetectorOnlyOnChange)
{
    MappedEngine engine;
    // Refers to the detector inside the engine's processor, so each later map() call shows up
    // through it.
    auto& detector = engine->maximizer.detector;
    // The expected phase count belongs to the quality just set; rebuilt says whether that step
    // differs from the one before.
    struct Step { float quality; int phases; bool rebuilt; };
    // Phases go 4, 8, 16 for quality 0, 1, 2. The repeated entries are the ones that must not
    // rebuild. The first step expects a rebuild, so the engine must not start out already designed
    // for quality 2.
    const Step steps[] { { 2.0f, 16, true }, { 2.0f, 16, false }, { 0.0f, 4, true }, { 1.0f, 8, true }, { 1.0f, 8, false } };
    for (const auto& step : steps)
    {
        // Planted again before each step, because a rebuild wipes it. If it survives the update,
        // the coefficients were not written.
        detector.coeffs[0][0] = 42.0f; // marks the current design
        engine.map ({ { "max_quality", step.quality } });
        EXPECT_EQ (detector.phaseCount, step.phases);
        EXPECT_EQ (detector.coeffs[0][0] != 42.0f, step.rebuilt) << "quality " << step.quality;

        double lastPhaseSum = 0.0; // every phase has unit gain at DC
        // Reads the last phase in use, index 3 at the least, so the marker left in phase 0 by a
        // step without a rebuild cannot spoil the sum. It also shows that the table is filled up
        // to its new end after the count grows.
        for (float tap : detector.coeffs[step.phases - 1])
            lastPhaseSum += tap;
        EXPECT_NEAR (lastPhaseSum, 1.0, 1.0e-5);
    }
}

//==============================================================================
// Filter designs, checked by their responses.

TEST (ParameterMapping, TapeFiltersFollowTheSpeedTables)
{
    // One engine per speed, so each design is made from the same starting point.
    for (int speed = 0; speed < 3; ++speed)
    {
        MappedEngine engine;
        // With both amounts at 100 %, the bump reaches its full 3 dB at all three speeds.
        auto& tape = engine.map ({ { "tape_speed", (float) speed }, { "tape_bump", 100.0f }, { "tape_high", 100.0f } }).tape;
        // Responses must be evaluated at the rate the filters were designed for, and the tape
        // stage runs at twice the engine rate.
        const double tapeRate = tape.sampleRate;
        // 96 kHz, so Nyquist is 48 kHz. The 40 kHz probes below lie under it; at the engine's own
        // rate they would not.
        EXPECT_EQ (tapeRate, 2.0 * rate);
        for (const auto& channel : tape.channels)
        {
            // A bell reaches its gain at its centre; the cookbook low-pass is Q (-4.4 dB) at its corner.
            EXPECT_NEAR (channel.headBump.coeffs.magnitudeDb (orvo::tapeSpeeds::bumpHz[(size_t) speed], tapeRate), 3.0, 1.0e-3);
            // The expected value is 20 * log10(Q) with Q = 0.6, about -4.44 dB, and it holds at
            // the corner only.
            EXPECT_NEAR (channel.rollOff.coeffs.magnitudeDb (orvo::tapeSpeeds::rollHz[(size_t) speed], tapeRate),
                         20.0 * std::log10 (0.6), 1.0e-3);
            // Emphasis and de-emphasis are tested as opposites, +7 and -7 dB at the same
            // frequency, so that a signal passing both ends up level again. The tolerance is wide
            // because a shelf only approaches its final gain.
            EXPECT_NEAR (channel.emphasis.coeffs.magnitudeDb (40000.0, tapeRate), 7.0, 0.2);
            EXPECT_NEAR (channel.deEmphasis.coeffs.magnitudeDb (40000.0, tapeRate), -7.0, 0.2);
            // Shows that the boost is confined to the top and the bass is left flat.
            EXPECT_NEAR (channel.emphasis.coeffs.magnitudeDb (50.0, tapeRate), 0.0, 0.01);
        }
    }
    // The checks above take their frequencies from the same tables as the expectation, so an
    // edited table would still pass them. These two literals pin one entry of each.
    EXPECT_EQ (orvo::tapeSpeeds::bumpHz[0], 42.0);
    EXPECT_EQ (orvo::tapeSpeeds::rollHz[2], 27000.0);
}

TEST (ParameterMapping, LowEndImagerAndSidechainFilters)
{
    MappedEngine engine;
    auto& p = engine.map ({ { "le_freq", 100.0f }, { "le_sub", 6.0f }, { "img_mono_freq", 120.0f }, { "vc_hpf", 90.0f } });
    // Read back from the parameter, so the probe frequency is the value actually stored after any
    // rounding by the parameter, not the number requested. The 1e-3 dB checks at the corners need
    // this.
    const double leFreq = engine->apvts.getRawParameterValue ("le_freq")->load();
    const double monoFreq = engine->apvts.getRawParameterValue ("img_mono_freq")->load();
    const double hpf = engine->apvts.getRawParameterValue ("vc_hpf")->load();
    // 20 * log10(1 / sqrt(2)), the level of a second-order Butterworth section at its corner.
    const double butterworthCorner = -3.0103;

    // Each of the four sections is measured alone, so the figures are per section and not for a
    // cascade.
    for (int k = 0; k < 4; ++k)
    {
        // At the corner a low-pass and a high-pass with the same Q read alike, so these two lines
        // check frequency and Q but cannot tell the types apart.
        EXPECT_NEAR (p.lowEnd.lowPass[k].coeffs.magnitudeDb (leFreq, rate), butterworthCorner, 1.0e-3);
        EXPECT_NEAR (p.lowEnd.highPass[k].coeffs.magnitudeDb (leFreq, rate), butterworthCorner, 1.0e-3);
        // Three octaves into the stop band, 800 Hz for a 100 Hz corner, a 12 dB per octave section
        // is about 36 dB down. A swapped high-pass would sit near 0 dB and fail.
        EXPECT_LT (p.lowEnd.lowPass[k].coeffs.magnitudeDb (8.0 * leFreq, rate), -30.0);
        EXPECT_LT (p.lowEnd.highPass[k].coeffs.magnitudeDb (leFreq / 8.0, rate), -30.0);
    }
    // The harmonic path is a band placed around the crossover: for 100 Hz it opens at 50 Hz and
    // closes at 250 Hz.
    EXPECT_NEAR (p.lowEnd.harmonicHighPass.coeffs.magnitudeDb (leFreq / 2.0, rate), butterworthCorner, 1.0e-3);
    // A sixteenth of the crossover is three octaves below this filter's corner, which already lies
    // at half of it.
    EXPECT_LT (p.lowEnd.harmonicHighPass.coeffs.magnitudeDb (leFreq / 16.0, rate), -30.0);
    EXPECT_NEAR (p.lowEnd.harmonicLowPass.coeffs.magnitudeDb (leFreq * 2.5, rate), butterworthCorner, 1.0e-3);
    for (const auto& shelf : p.lowEnd.subShelf)
    {
        // Probed far to either side of the shelf, so the full 6 dB and the untouched range are
        // seen without needing its corner.
        EXPECT_NEAR (shelf.coeffs.magnitudeDb (5.0, rate), 6.0, 0.1);
        EXPECT_NEAR (shelf.coeffs.magnitudeDb (5000.0, rate), 0.0, 0.01);
    }
    for (const auto& stage : p.imager.monoHighPass)
        EXPECT_NEAR (stage.coeffs.magnitudeDb (monoFreq, rate), butterworthCorner, 1.0e-3);
    // Q here is 0.71, not 1 / sqrt(2): the corner reads about -2.975 dB instead of -3.010, a gap
    // the 1e-3 tolerance does notice.
    for (const auto& stage : p.vintageComp.sidechainHighPass)
        EXPECT_NEAR (stage.coeffs.magnitudeDb (hpf, rate), 20.0 * std::log10 (0.71), 1.0e-3);
}

// Parameter names count bands from 1 and the array from 0, so eq3 is eqBands[2]. For each tested
// band the detector has to listen where the band acts.
TEST (ParameterMapping, EqualizerBandsAndDetectors)
{
    MappedEngine engine;
    // Band 3 a bell, band 2 a low shelf, band 7 a high shelf (the factory types).
    auto& p = engine.map ({ { "eq3_freq", 1000.0f }, { "eq3_gain", 6.0f }, { "eq3_q", 1.0f },
                            { "eq2_freq", 90.0f }, { "eq7_freq", 12000.0f } });
    const double bellFreq = engine->apvts.getRawParameterValue ("eq3_freq")->load();
    const double lowFreq = engine->apvts.getRawParameterValue ("eq2_freq")->load();
    const double highFreq = engine->apvts.getRawParameterValue ("eq7_freq")->load();

    // Every stage has to carry the full 6 dB by itself; the gain is not divided among them.
    for (const auto& stage : p.eqBands[2].stages)
        EXPECT_NEAR (stage.coeffs.magnitudeDb (bellFreq, rate), 6.0, 1.0e-3);
    for (const auto& detector : p.eqBands[2].detectors)
    {
        EXPECT_NEAR (detector.coeffs.magnitudeDb (bellFreq, rate), 0.0, 1.0e-6); // band-pass, 0 dB peak
        // Checked a decade to both sides, since a low-pass or a high-pass would pass one of the
        // two. An analogue band-pass with Q 1 is about 20 dB down there, which leaves room below
        // the -15 dB limit.
        EXPECT_LT (detector.coeffs.magnitudeDb (bellFreq / 10.0, rate), -15.0);
        EXPECT_LT (detector.coeffs.magnitudeDb (bellFreq * 10.0, rate), -15.0);
    }
    // A low shelf listens below its corner, a high shelf above.
    EXPECT_LT (p.eqBands[1].detectors[0].coeffs.magnitudeDb (lowFreq * 10.0, rate), -30.0);
    // Together with the line above, this shows a low-pass: level at 9 Hz, strongly cut at 900 Hz
    // for a 90 Hz shelf.
    EXPECT_NEAR (p.eqBands[1].detectors[0].coeffs.magnitudeDb (lowFreq / 10.0, rate), 0.0, 0.01);
    EXPECT_LT (p.eqBands[6].detectors[1].coeffs.magnitudeDb (highFreq / 10.0, rate), -30.0);
    // The factor is 1.8 and not 10 because 12 kHz * 1.8 = 21.6 kHz still lies under the 24 kHz
    // Nyquist limit. That is less than an octave above the corner, hence the looser tolerance.
    EXPECT_NEAR (p.eqBands[6].detectors[1].coeffs.magnitudeDb (highFreq * 1.8, rate), 0.0, 0.3);
}

TEST (ParameterMapping, DynamicGainIsKeptForShelvesAndBellsOnly)
{
    MappedEngine engine;
    // A dynamic bell keeps its moving gain through a redesign.
    engine->eqBands[2].dynGainDb = -3.0f;
    // The moving gain exists twice, in the band and in this array that is read with load(). Both
    // are seeded, so both can be checked after the update.
    engine->eqDynamicGainDb[2] = -3.0f;
    auto& p = engine.map ({ { "eq3_on", 1.0f }, { "eq3_dyn", 1.0f }, { "eq3_gain", 4.0f }, { "eq3_freq", 1000.0f } });
    const double bellFreq = engine->apvts.getRawParameterValue ("eq3_freq")->load();
    // The applied value records the dynamic gain that went into the design, so it must equal the
    // seeded one.
    EXPECT_EQ (p.eqBands[2].appliedDynGainDb, -3.0f);
    // Static and dynamic gain add up in the design: 4 dB - 3 dB = 1 dB at the centre.
    EXPECT_NEAR (p.eqBands[2].stages[0].coeffs.magnitudeDb (bellFreq, rate), 1.0, 1.0e-3);
    EXPECT_EQ (p.eqDynamicGainDb[2].load(), -3.0f);

    // A low cut with "dyn" on is static: its dynamic state is cleared.
    p.eqBands[0].dynGainDb = 2.0f;
    // Non-zero seeds are needed here; with zeros the checks below would pass even if nothing were
    // cleared.
    p.eqBands[0].detectorEnvelope = 0.5f;
    p.eqDynamicGainDb[0] = 2.0f;
    // The band is switched on and its dynamics are requested, so the type alone has to be what
    // makes it static. p still refers to this same processor.
    engine.map ({ { "eq1_type", 3.0f }, { "eq1_on", 1.0f }, { "eq1_dyn", 1.0f } });
    EXPECT_EQ (p.eqBands[0].dynGainDb, 0.0f);
    EXPECT_EQ (p.eqBands[0].detectorEnvelope, 0.0f);
    EXPECT_EQ (p.eqBands[0].appliedDynGainDb, 0.0f);
    // The separate copy has to be cleared along with the band's own state, or it would go on
    // showing a gain that is no longer applied.
    EXPECT_EQ (p.eqDynamicGainDb[0].load(), 0.0f);
}

// A filter is redesigned only when a parameter it depends on changed, and a
// redesign never touches the filter's state.
TEST (ParameterMapping, FiltersAreRedesignedOnlyOnChangeAndKeepTheirState)
{
    // Each row pairs one parameter with a single filter that depends on it, picked from different
    // modules, channels and positions.
    struct Case
    {
        const char* parameter;
        // Must differ from the parameter's initial value; otherwise the second update sees no
        // change and the row fails as not redesigned.
        float newValue;
        // Returns a reference because the test writes markers into the filter. The lambdas spell
        // out the return type for that reason: a deduced one would be a copy and would not convert
        // to this pointer.
        orvo::Biquad& (*stage) (OrvoMasterProcessor&);
    };
    const Case cases[] {
        { "eq3_gain", 3.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.eqBands[2].stages[1]; } },
        { "eq5_q", 2.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.eqBands[4].detectors[0]; } },
        { "tape_bump", 80.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.tape.channels[1].headBump; } },
        { "tape_speed", 2.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.tape.channels[0].rollOff; } },
        { "le_freq", 150.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.lowEnd.highPass[3]; } },
        { "le_sub", -3.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.lowEnd.subShelf[0]; } },
        { "img_mono_freq", 200.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.imager.monoHighPass[1]; } },
        { "vc_hpf", 150.0f, [] (OrvoMasterProcessor& p) -> orvo::Biquad& { return p.vintageComp.sidechainHighPass[0]; } },
    };

    for (const auto& c : cases)
    {
        MappedEngine engine;
        // Lets any design still due after prepare happen now, so the next empty update really has
        // nothing to do.
        auto& p = engine.map ({});
        auto& stage = c.stage (p);
        // A marker shows the redesign itself, even where the new coefficient would equal the old
        // one.
        stage.coeffs.b0 = 42.0; // marks the design
        // Non-zero so that a reset would be noticed, and exact in binary so that the state can be
        // compared with EXPECT_EQ.
        stage.s1 = 0.125;
        stage.s2 = -0.25;

        engine.map ({}); // nothing changed
        EXPECT_EQ (stage.coeffs.b0, 42.0) << c.parameter << ": redesigned without a change";

        engine.map ({ { c.parameter, c.newValue } });
        EXPECT_NE (stage.coeffs.b0, 42.0) << c.parameter << ": not redesigned";
        // No audio runs in between, so only the update could have altered the state. Clearing it
        // during playback would cause a jump in the output.
        EXPECT_EQ (stage.s1, 0.125) << c.parameter;
        EXPECT_EQ (stage.s2, -0.25) << c.parameter;
    }
}
