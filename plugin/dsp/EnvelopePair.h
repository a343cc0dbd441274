#pragma once

#include "DynamicsMath.h"

#include <cmath>

namespace orvo
{

// Transient detector: a fast and a slow follower of a rectified level, each
// with a hold. Their ratio in dB is positive in an attack and negative in a
// decay; weighted by the attack and sustain amounts it becomes a smoothed
// shaping gain of at most +-9 dB.
struct EnvelopePair
{
    // Times in seconds.
    struct Times
    {
        double fastRise, fastFall, slowRise, slowFall, hold;
    };

    float envFast = 1.0e-6f;
    float envSlow = 1.0e-6f;
    float gainDb = 0.0f;
    float fastAttackCoeff = 0.0f, fastReleaseCoeff = 0.0f;
    float slowAttackCoeff = 0.0f, slowReleaseCoeff = 0.0f;
    int holdSamples = 0;
    int fastHold = 0, slowHold = 0;

    // Sets the time constants for the rate and clears the followers.
    void prepare (double sampleRate, const Times& times) noexcept
    {
        fastAttackCoeff = onePoleCoeff (times.fastRise, sampleRate);
        fastReleaseCoeff = onePoleCoeff (times.fastFall, sampleRate);
        slowAttackCoeff = onePoleCoeff (times.slowRise, sampleRate);
        slowReleaseCoeff = onePoleCoeff (times.slowFall, sampleRate);

        // Truncated; guarded so that an absurd rate cannot overflow the int.
        const double hold = times.hold * sampleRate;
        holdSamples = (hold > 0.0 && hold < 1.0e9) ? static_cast<int> (hold) : 0;

        clear();
    }

    // Back to the prepared state, keeping the time constants.
    void clear() noexcept
    {
        envFast = 1.0e-6f;
        envSlow = 1.0e-6f;
        gainDb = 0.0f;
        fastHold = 0;
        slowHold = 0;
    }

    // Non-finite as soon as one follower or the gain is.
    float stateSum() const noexcept { return envFast + envSlow + gainDb; }

    // d is the rectified level plus a small offset, so never 0. Returns the
    // smoothed shaping gain in dB.
    float step (float d, float attackAmount, float sustainAmount, float smoothCoeff) noexcept
    {
        const float target = targetDb (follow (d), attackAmount, sustainAmount);
        return smoothGain (target, smoothCoeff);
    }

    // The three parts of a step, for callers that run each over many samples.

    // Advances both followers; returns envFast / envSlow.
    float follow (float d) noexcept
    {
        advance (d);
        return envFast / envSlow;
    }

    void advance (float d) noexcept
    {
        followOne (envFast, fastHold, d, fastAttackCoeff, fastReleaseCoeff);
        followOne (envSlow, slowHold, d, slowAttackCoeff, slowReleaseCoeff);
    }

    // The unsmoothed gain for a follower ratio: positive ratios (attacks) are
    // weighted by the attack amount, negative ones (decays) by the sustain amount.
    static float targetDb (float followerRatio, float attackAmount, float sustainAmount) noexcept
    {
        return targetFromRatioDb (gainToDb (followerRatio), attackAmount, sustainAmount);
    }

    static float targetFromRatioDb (float ratioDb, float attackAmount, float sustainAmount) noexcept
    {
        ratioDb = clamp (ratioDb, -12.0f, 12.0f);
        const float target = ratioDb > 0.0f ? ratioDb * attackAmount : -ratioDb * sustainAmount;
        return clamp (target * 0.8f, -9.0f, 9.0f);
    }

    float smoothGain (float target, float smoothCoeff) noexcept
    {
        gainDb = (gainDb - target) * smoothCoeff + target;
        return gainDb;
    }

    static float gainFromDb (float db) noexcept { return db <= -100.0f ? 0.0f : dbToGain (db); }

private:
    // Written as selections rather than branches: whether a noisy level rises
    // or falls is unpredictable, and mispredicted jumps cost more than the
    // arithmetic.
    void followOne (float& env, int& hold, float d, float attackCoeff, float releaseCoeff) const noexcept
    {
        const bool rising = d > env;
        const bool holding = ! rising && hold > 0;
        const float moved = (env - d) * (rising ? attackCoeff : releaseCoeff) + d;
        env = holding ? env : moved;
        hold = rising ? holdSamples : hold - (holding ? 1 : 0);
    }

    static float clamp (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
};

} // namespace orvo
