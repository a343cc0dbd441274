/*
 * Turns the raw host parameter values into the gains, coefficients and flags that the processing
 * modules run on. Gains and time constants are recomputed on each call, while biquad designs sit
 * behind a comparison with the values last used. Those comparisons look at parameters and not at
 * the sample rate, so after a rate change the remembered values must be reset for the filters to
 * be redesigned. Each module's sample rate has to be set before the call, because the time
 * constants and filter designs depend on it.
 */
#include "PluginProcessor.h"
#include "dsp/TapeSpeeds.h"

#include <cmath>

namespace orvo
{
namespace
{
    constexpr double butterworthQ = 0.70710678;

    float gainFromDb (float db) noexcept
    {
        // Decibels to linear amplitude, so -20 dB gives 0.1 and +6 dB about 2. At -100 dB and
        // below the result is exactly zero, which lets a control's bottom end mean silence.
        return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
    }

    float percent (float value) noexcept { return value * 0.01f; }

    bool isOn (float value) noexcept { return value > 0.5f; }

    // The cast drops the fraction, so 2.0 gives index 2. Nothing is range-checked here; callers
    // that need a bounded index clamp the result.
    int choice (float value) noexcept { return (int) value; }

    // One-pole smoothing coefficient for a time in seconds.
    float onePole (double seconds, double rate) noexcept
    {
        // After the given time the remaining distance to the target has fallen to 1/e, about 37 %.
        // For 10 ms at 48 kHz that is exp(-1/480), about 0.9979 per sample.
        return (float) std::exp (-1.0 / (seconds * rate));
    }

    // Choice 0 leaves both channels on, 1 keeps only the first and 2 only the second. It works on
    // any module that has the two flags.
    template <typename Module>
    void setChannelFlags (Module& module, float channelParameter) noexcept
    {
        const int channel = choice (channelParameter);
        module.processFirst = channel != 2;  // not Side
        module.processSecond = channel != 1; // not Mid
    }

    // Band-pass with 0 dB peak gain around the band, for the dynamic detector.
    BiquadCoeffs detectorBandPass (double rate, double freq, double q) noexcept
    {
        // The cap keeps the angle below pi, where the sine, and with it the whole numerator, would
        // vanish. At 44.1 kHz the highest centre is 21609 Hz.
        const double w = 2.0 * juce::MathConstants<double>::pi * std::min (freq, 0.49 * rate) / rate;
        const double alpha = std::sin (w) / (2.0 * juce::jlimit (0.5, 6.0, q));
        const double a0 = 1.0 + alpha;
        BiquadCoeffs c;
        // b0 and b2 are equal and opposite with b1 at zero, which blocks DC and Nyquist and gives
        // unity gain at the centre frequency.
        c.b0 = alpha / a0;
        c.b1 = 0.0;
        c.b2 = -alpha / a0;
        c.a1 = -2.0 * std::cos (w) / a0;
        c.a2 = (1.0 - alpha) / a0;
        return c;
    }

    bool sameBand (const EqBandParams& a, const EqBandParams& b) noexcept
    {
        // Exact float equality is right here: both sides are unprocessed copies of the same
        // parameters, so the smallest move counts as a change.
        return a.on == b.on && a.type == b.type && a.channel == b.channel && a.freq == b.freq
               && a.gainDb == b.gainDb && a.q == b.q && a.dynamic == b.dynamic
               && a.dynThresholdDb == b.dynThresholdDb && a.dynRangeDb == b.dynRangeDb;
    }
} // namespace

// Coefficients are written straight into the modules without a lock, so this must not run at the
// same time as code that is filtering with them.
void OrvoMasterProcessor::updateDspParameters()
{
    const auto& p = parameterRefs;

    // Equalizer: a band is redesigned only when one of its nine values changed.
    for (int b = 0; b < 8; ++b)
    {
        const auto& r = p.eq[b];
        EqBandParams now;
        now.on = isOn (read (r.on));
        now.type = choice (read (r.type));
        now.channel = choice (read (r.chan));
        now.freq = read (r.freq);
        now.gainDb = read (r.gain);
        now.q = read (r.q);
        now.dynamic = isOn (read (r.dyn));
        now.dynThresholdDb = read (r.thresh);
        now.dynRangeDb = read (r.range);

        // Skipping also leaves the band's envelope and current dynamic gain untouched.
        if (sameBand (now, eqParams[b]))
            continue;
        eqParams[b] = now;

        auto& band = eqBands[b];
        // A band moves dynamically only if it is switched on and its type index is 0 to 2; higher
        // types stay static even with the dynamic switch on.
        const bool dynamicCapable = now.dynamic && now.on && now.type <= 2;
        const float dynamicDb = dynamicCapable ? band.dynGainDb : 0.0f;
        const auto type = (EqType) now.type;

        // The dynamic gain in force is folded into the new design, so moving a control does not
        // make the level jump back to the static setting. With a gain of 3 dB and a dynamic gain
        // of -2 dB, the filter is designed for 1 dB.
        const auto coeffs = BiquadCoeffs::make (type, eqSampleRate, now.freq, now.q, now.gainDb + dynamicDb);
        for (auto& stage : band.stages)
            stage.coeffs = coeffs;
        // Records the dynamic part already contained in the coefficients, so it must change
        // together with them.
        band.appliedDynGainDb = dynamicDb;
        band.gainRule = EqDynamicGain::of (now.dynThresholdDb, now.dynRangeDb);

        BiquadCoeffs detector;
        // The detector listens to the region the band acts on: above the corner for a high shelf,
        // below it for a low shelf, and around the centre for the other types.
        if (type == EqType::highShelf)
            detector = BiquadCoeffs::make (EqType::lowCut, eqSampleRate, now.freq, 0.71, 0.0);
        else if (type == EqType::lowShelf)
            detector = BiquadCoeffs::make (EqType::highCut, eqSampleRate, now.freq, 0.71, 0.0);
        else
            detector = detectorBandPass (eqSampleRate, now.freq, now.q);
        for (auto& stage : band.detectors)
            stage.coeffs = detector;

        // Clearing the envelope and both copies of the gain makes a band that becomes dynamic
        // again start from 0 dB and not from an old reduction.
        if (! dynamicCapable)
        {
            band.detectorEnvelope = 0.0f;
            band.dynGainDb = 0.0f;
            eqDynamicGainDb[b].exchange (0.0f);
        }
    }

    // Dynamics
    {
        const auto rate = (float) dynamics.sampleRate;
        dynamics.crossover.setFrequencies (read (p.dynXover1), read (p.dynXover2));
        dynamics.kneeDb = read (p.dynKnee);
        dynamics.mix = percent (read (p.dynMix));
        for (int k = 0; k < 3; ++k)
        {
            dynamics.bands[k].thresholdDb = read (p.dyn[k].thresh);
            dynamics.bands[k].ratio = read (p.dyn[k].ratio);
            // Milliseconds times 0.001 times the rate is the time constant in samples: 10 ms at 48
            // kHz is 480.
            dynamics.attackCoeff[k] = std::exp (-1.0f / (read (p.dyn[k].attack) * 0.001f * rate));
            dynamics.releaseCoeff[k] = std::exp (-1.0f / (read (p.dyn[k].release) * 0.001f * rate));
            dynamics.makeupGain[k] = gainFromDb (read (p.dyn[k].gain));
        }
        setChannelFlags (dynamics, read (p.dynChan));
    }

    // Exciter (its crossover runs at twice the host rate; its preparation set that rate)
    {
        exciter.crossover.setFrequencies (read (p.excXover1), read (p.excXover2));
        exciter.mix = percent (read (p.excMix));
        for (int k = 0; k < 3; ++k)
        {
            // The amount is used in two scales: as a 0 to 1 fraction for the module and as the
            // unscaled percentage for the drive calculation.
            const float amount = read (p.exc[k].amount);
            exciter.amount[k] = percent (amount);
            exciter.driveGain[k] = Exciter::driveGainFor (amount);
            exciter.mode[k] = choice (read (p.exc[k].mode));
        }
        setChannelFlags (exciter, read (p.excChan));
    }

    // Imager
    {
        imager.crossover.setFrequencies (read (p.imgXover1), read (p.imgXover2));
        for (int k = 0; k < 3; ++k)
            imager.width[k] = ImagerState::widthGain (read (p.imgWidth[k]));
        imager.monoBass = isOn (read (p.imgMonoOn));
        const float monoFreq = read (p.imgMonoFreq);
        // The corner is remembered so the mono high-pass is redesigned only when it moves; the on
        // switch above takes effect without a redesign.
        if (monoFreq != imager.monoFreq)
        {
            imager.monoFreq = monoFreq;
            const auto c = BiquadCoeffs::make (EqType::lowCut, imager.sampleRate, monoFreq, butterworthQ, 0.0);
            for (auto& stage : imager.monoHighPass)
                stage.coeffs = c;
        }
    }

    // Low End
    {
        const double rate = lowEnd.sampleRate;
        const float freq = read (p.leFreq);
        if (freq != lowEnd.lastFreq)
        {
            lowEnd.lastFreq = freq;
            const auto lowPass = BiquadCoeffs::make (EqType::highCut, rate, freq, butterworthQ, 0.0);
            const auto highPass = BiquadCoeffs::make (EqType::lowCut, rate, freq, butterworthQ, 0.0);
            for (auto& stage : lowEnd.lowPass)
                stage.coeffs = lowPass;
            for (auto& stage : lowEnd.highPass)
                stage.coeffs = highPass;
            // The harmonics filters span half to 2.5 times the split frequency, so a split at 100
            // Hz gives 50 to 250 Hz.
            lowEnd.harmonicHighPass.coeffs = BiquadCoeffs::make (EqType::lowCut, rate, freq * 0.5, butterworthQ, 0.0);
            lowEnd.harmonicLowPass.coeffs = BiquadCoeffs::make (EqType::highCut, rate, freq * 2.5, butterworthQ, 0.0);
        }
        const float subDb = read (p.leSub);
        // The sub shelf has a fixed 50 Hz corner and does not follow the split, hence its own
        // check: moving one control leaves the other's filters alone.
        if (subDb != lowEnd.lastSubDb)
        {
            lowEnd.lastSubDb = subDb;
            const auto shelf = BiquadCoeffs::make (EqType::lowShelf, rate, 50.0, 0.71, subDb);
            for (auto& stage : lowEnd.subShelf)
                stage.coeffs = shelf;
        }
        lowEnd.punch = percent (read (p.lePunch));
        lowEnd.sustain = percent (read (p.leSustain));
        lowEnd.harmonics = percent (read (p.leHarm));
        setChannelFlags (lowEnd, read (p.leChan));
    }

    // Clipper
    {
        clipper.driveGain = gainFromDb (read (p.clipDrive));
        clipper.ceilingGain = gainFromDb (read (p.clipCeiling));
        // 100 % maps to 0.9 and 50 % to 0.45, so the softness never reaches 1.
        clipper.softness = juce::jlimit (0.0f, 0.9f, read (p.clipSoft) * 0.009f);
        setChannelFlags (clipper, read (p.clipChan));
    }

    // Transients
    {
        transients.crossover.setFrequencies (read (p.trXover1), read (p.trXover2));
        for (int k = 0; k < 3; ++k)
        {
            transients.attackAmount[k] = percent (read (p.tr[k].attack));
            transients.sustainAmount[k] = percent (read (p.tr[k].sustain));
        }
        setChannelFlags (transients, read (p.trChan));
    }

    // Tape (its rate is twice the host rate)
    {
        const float drive = read (p.tapeDrive);
        tape.driveGain = Tape::driveGainFor (drive);
        tape.bias = Tape::biasFor (drive);
        tape.mix = percent (read (p.tapeMix));

        const int speed = choice (read (p.tapeSpeed));
        const float bump = read (p.tapeBump);
        const float high = read (p.tapeHigh);
        // One check covers all four filters, since speed shapes both the head bump and the
        // roll-off.
        if (speed != tape.speed || bump != tape.bumpPct || high != tape.highPct)
        {
            tape.speed = speed;
            tape.bumpPct = bump;
            tape.highPct = high;
            const double rate = tape.sampleRate;
            // The two shelves have equal and opposite gains of 0.07 dB per percent: at 50 % one
            // lifts the highs by 3.5 dB and the other lowers them by 3.5 dB.
            const auto emphasis = BiquadCoeffs::make (EqType::highShelf, rate, 3500.0, 0.6, 0.07 * high);
            const auto deEmphasis = BiquadCoeffs::make (EqType::highShelf, rate, 3500.0, 0.6, -0.07 * high);
            const auto headBump = Tape::headBumpFor (rate, speed, bump);
            const auto rollOff = Tape::rollOffFor (rate, speed);
            for (auto& channel : tape.channels)
            {
                channel.emphasis.coeffs = emphasis;
                channel.deEmphasis.coeffs = deEmphasis;
                channel.headBump.coeffs = headBump;
                channel.rollOff.coeffs = rollOff;
            }
        }
        setChannelFlags (tape, read (p.tapeChan));
    }

    // Vintage Comp
    {
        const double rate = vintageComp.sampleRate;
        // The model is clamped first because the knee and the attack floor below depend on it.
        vintageComp.model = juce::jlimit (0, 2, choice (read (p.vcMode)));
        vintageComp.kneeDb = VintageComp::kneeDbFor (vintageComp.model);
        vintageComp.thresholdDb = read (p.vcThresh);
        vintageComp.ratio = read (p.vcRatio);

        const double attackMs = read (p.vcAttack);
        const bool opto = vintageComp.model == 1;
        // Model 1 never attacks faster than 8 ms: a setting of 3 ms becomes 8 ms, while 20 ms
        // stays. The other models take the setting as it is.
        vintageComp.attackCoeff = onePole (opto && attackMs < 8.0 ? 0.008 : attackMs * 0.001, rate);

        const double release = read (p.vcRelease) * 0.001;
        // One release control yields three times: 200 ms gives 200 ms, a fast 50 ms and a slow
        // 1000 ms. The slow attack is fixed at 0.4 s.
        vintageComp.releaseCoeff = onePole (release, rate);
        vintageComp.fastReleaseCoeff = onePole (0.25 * release, rate);
        vintageComp.slowReleaseCoeff = onePole (5.0 * release, rate);
        vintageComp.slowAttackCoeff = onePole (0.4, rate);

        vintageComp.makeupGain = gainFromDb (read (p.vcMakeup));
        vintageComp.mix = percent (read (p.vcMix));

        const float hpf = read (p.vcHpf);
        if (hpf != vintageComp.sidechainHz)
        {
            vintageComp.sidechainHz = hpf;
            const auto c = BiquadCoeffs::make (EqType::lowCut, rate, hpf, 0.71, 0.0);
            for (auto& stage : vintageComp.sidechainHighPass)
                stage.coeffs = c;
        }
        setChannelFlags (vintageComp, read (p.vcChan));
    }

    // Resonance
    {
        const float sensitivity = read (p.resSens) * 0.01f;
        const float focus = read (p.resFocus) * 0.01f;
        const float speed = read (p.resSpeed) * 0.01f;

        resonanceTamer.amount = percent (read (p.resAmount));
        // More sensitivity lowers the offset, from 10 dB at 0 % to 1 dB at 100 %.
        resonanceTamer.sensitivityOffsetDb = 10.0f - 9.0f * sensitivity;
        // Runs from about 1.52 at 0 % down to about 1.11 at 100 %.
        resonanceTamer.focus = std::pow (2.0f, 0.6f - 0.45f * focus);

        // An exponential sweep: 400 ms at 0 %, about 89 ms at 50 % and 20 ms at 100 %.
        const double releaseMs = 400.0 * std::pow (0.05, (double) speed);
        // These coefficients are per hop and not per sample, so the hop's length in milliseconds
        // is the time step. Attack is a tenth of the release but at least 4 ms.
        const double hopMs = resonanceTamer.hopSize * 1000.0 / resonanceTamer.sampleRate;
        resonanceTamer.releaseCoeff = (float) std::exp (-hopMs / releaseMs);
        resonanceTamer.attackCoeff = (float) std::exp (-hopMs / std::max (0.1 * releaseMs, 4.0));

        // The two limits can be set in either order; sorting keeps lowHz at or below highHz.
        const float lo = read (p.resLo), hi = read (p.resHi);
        resonanceTamer.lowHz = std::min (lo, hi);
        resonanceTamer.highHz = std::max (lo, hi);
        setChannelFlags (resonanceTamer, read (p.resChan));
        // Listening to the removed signal is forced off while the host renders offline, so it
        // cannot end up in an export.
        resonanceTamer.listenRemoved = hearRemoved.load() && ! isNonRealtime();
    }

    // Match EQ
    {
        matchEq.amount = percent (read (p.matchAmount));
        setChannelFlags (matchEq, read (p.matchChan));
    }

    // Maximizer
    {
        maximizer.ceilingGain = gainFromDb (read (p.maxCeiling));
        maximizer.mode = juce::jlimit (0, 5, choice (read (p.maxMode)));
        maximizer.truePeakOn = isOn (read (p.maxTruePeak));
        maximizer.stereoLink = juce::jlimit (0.0f, 1.0f, read (p.maxLink) * 0.01f);

        static constexpr int points[3] { 4, 8, 16 };
        // The clamp keeps the index inside the three-entry table, and the phase count is applied
        // only when it differs from the detector's.
        const int phases = points[juce::jlimit (0, 2, choice (read (p.maxQuality)))];
        if (phases != maximizer.detector.phaseCount)
            maximizer.detector.setPhases (phases);

        if (maximizer.mode != maximizer.appliedMode)
            maximizer.applyMode (maximizer.mode);

        // With a 100 ms release, mode 5 uses 40 ms, mode 4 uses 200 ms and the others 100 ms. Mode
        // 4 also has a 150 ms floor, which a 50 ms setting would meet.
        constexpr int smooth = 4, aggressive = 5;
        const double releaseMs = read (p.maxRelease);
        double timeMs = releaseMs;
        if (maximizer.mode == aggressive)
            timeMs = releaseMs * 0.4;
        else if (maximizer.mode == smooth)
            timeMs = std::max (2.0 * releaseMs, 150.0);
        // The slow stage is a multiple of the adjusted time: for that 100 ms setting it is 2400 ms
        // in mode 4, 240 ms in mode 5 and 600 ms otherwise.
        const double slowFactor = maximizer.mode == smooth ? 12.0 : 6.0;

        // The times are in milliseconds; the coefficient wants seconds.
        maximizer.releaseCoeff = onePole (timeMs * 0.001, maximizer.sampleRate);
        maximizer.slowReleaseCoeff = onePole (slowFactor * timeMs * 0.001, maximizer.sampleRate);
    }
}
} // namespace orvo
