/*
 * Checks how learned band levels become a correction curve and then fifteen published equaliser
 * gains. The helpers write 30 reference and 30 source levels straight into the processor, run the
 * fit synchronously and copy the staged gains out under their lock. Tests then compare the curve,
 * the gains or the staging version, which counts publications. The last two tests change the
 * smoothing parameter on the calling thread and on another thread, and expect one refit for a
 * burst of changes either way.
 */
#include <gtest/gtest.h>
#include "PluginProcessor.h"

#include <cmath>
#include <complex>
#include <thread>

using orvo::OrvoMasterProcessor;

namespace
{
void setSmoothing (OrvoMasterProcessor& p, float percent)
{
    auto* param = p.apvts.getParameter ("match_smooth");
    param->setValueNotifyingHost (param->convertTo0to1 (percent));
    // Runs the refit the parameter change may have queued, so it cannot add a publication later in
    // the test.
    p.handleUpdateNowIfNeeded();
}

void learn (OrvoMasterProcessor& p, const float* ref, const float* src)
{
    std::copy (ref, ref + 30, p.refBandLevels);
    std::copy (src, src + 30, p.srcBandLevels);
    p.refBandLevelsValid = p.srcBandLevelsValid = true;
    p.updateMatchCurve();
}

std::array<float, 15> staged (OrvoMasterProcessor& p)
{
    std::array<float, 15> g {};
    // The lock covers only the copy; callers compare their own array after it is released.
    const juce::SpinLock::ScopedLockType lock (p.matchEq.stagingLock);
    std::copy (p.matchEq.stagedGains, p.matchEq.stagedGains + 15, g.begin());
    return g;
}

// Combined response in dB of fifteen RBJ peaking sections (Q 1.6) at f.
double combinedResponseDb (const std::array<float, 15>& gains, double rate, double f)
{
    const double pi = 3.14159265358979323846;
    double total = 0.0;
    for (int k = 0; k < 15; ++k)
    {
        // Centres lie two thirds of an octave apart: k = 0 gives about 24.8 Hz, k = 8 gives 1000
        // Hz and k = 14 gives 16000 Hz.
        const double centre = 1000.0 * std::pow (2.0, (2.0 * k - 16.0) / 3.0);
        const double a = std::pow (10.0, gains[(size_t) k] / 40.0), w0 = 2 * pi * centre / rate;
        const double alpha = std::sin (w0) / 3.2;
        const std::complex<double> z = std::polar (1.0, -2 * pi * f / rate);
        const auto h = (1 + alpha * a - 2 * std::cos (w0) * z + (1 - alpha * a) * z * z)
                       / (1 + alpha / a - 2 * std::cos (w0) * z + (1 - alpha / a) * z * z);
        // Sections in series multiply, so their decibel values add.
        total += 20 * std::log10 (std::abs (h));
    }
    return total;
}
} // namespace

TEST (MatchCurve, FlatCasesPublishZeros)
{
    OrvoMasterProcessor p;
    float ref[30], src[30];
    for (int i = 0; i < 30; ++i)
    {
        ref[i] = -20.0f - 0.5f * (float) i;
        src[i] = ref[i] - 5.0f; // a constant offset is only a level difference
    }
    const int before = p.matchEq.stagingVersion.load();
    learn (p, ref, src);
    for (float g : staged (p))
        EXPECT_NEAR (g, 0.0f, 1e-4f);
    EXPECT_EQ (p.matchEq.stagingVersion.load(), before + 1);

    // Discarding what was learned publishes a flat curve.
    for (int i = 0; i < 30; ++i)
        ref[i] += (float) (i % 3);
    // The uneven reference gives a curve that is not flat, so the zeros expected below cannot be
    // left over from the first fit.
    learn (p, ref, src);
    p.refBandLevelsValid = p.srcBandLevelsValid = false;
    p.updateMatchCurve();
    for (float g : staged (p))
        EXPECT_EQ (g, 0.0f);
    for (float c : p.matchCurve)
        EXPECT_EQ (c, 0.0f);
}

TEST (MatchCurve, CurveLimitsAndSmoothingRadius)
{
    OrvoMasterProcessor p;
    setSmoothing (p, 0.0f);
    float ref[30] {}, src[30] {};
    ref[0] = 20.0f;
    learn (p, ref, src);
    EXPECT_FLOAT_EQ (p.matchCurve[0], 6.0f);

    std::fill (std::begin (ref), std::end (ref), 0.0f);
    ref[10] = 20.0f;
    learn (p, ref, src);
    // One band of 20 dB shifts the level offset by 20/13, about 1.54 dB. The remaining 18.46 dB is
    // still above the 12 dB limit here, while band 0 has a limit of 6 dB.
    EXPECT_FLOAT_EQ (p.matchCurve[10], 12.0f);
    EXPECT_NEAR (p.matchCurve[0], -20.0f / 13.0f, 1e-5f);

    // A single +6 dB band spreads with the triangular weights of the radius.
    struct Case { float percent; int radius; };
    // The pairs sit on both sides of each step and agree with rounding percent x 0.03: 49 gives
    // 1.47 and radius 1, 50 gives 1.5 and radius 2.
    const Case cases[] = { { 16, 0 }, { 17, 1 }, { 49, 1 }, { 50, 2 }, { 83, 2 }, { 84, 3 }, { 100, 3 } };
    for (const auto& c : cases)
    {
        setSmoothing (p, c.percent);
        std::fill (std::begin (ref), std::end (ref), 0.0f);
        ref[15] = 6.0f;
        learn (p, ref, src);
        const float offset = 6.0f / 13.0f;
        // Weights fall from radius + 1 at the centre to 1 at the edge and sum to (radius + 1)
        // squared. Radius 2 has 1, 2, 3, 2, 1, so the peak is 6 x 3 / 9 = 2 dB before the offset.
        const float peak = 6.0f * (float) (c.radius + 1) / (float) ((c.radius + 1) * (c.radius + 1));
        EXPECT_NEAR (p.matchCurve[15], peak - offset, 1e-4f) << c.percent << " %";
        EXPECT_NEAR (p.matchCurve[15 + c.radius + 1], -offset, 1e-4f) << c.percent << " %";
        // With radius 0 this index would be the peak itself, not a neighbour.
        if (c.radius > 0)
        {
            EXPECT_GT (p.matchCurve[15 + c.radius], -offset + 1e-3f) << c.percent << " %";
        }
    }
}

TEST (MatchCurve, FitReproducesASmoothTargetAtTheBandCentres)
{
    OrvoMasterProcessor p;
    setSmoothing (p, 0.0f);
    float ref[30], src[30] {};
    for (int i = 0; i < 30; ++i)
        ref[i] = 4.0f * std::sin ((float) i * 0.35f); // gentle, within the limits
    learn (p, ref, src);
    const auto gains = staged (p);

    for (int k = 0; k < 15; ++k)
    {
        const float* c = p.matchCurve;
        // Each bell covers two curve bands, so its target is a 1-2-1 average around band 2k. At k
        // = 0 there is no lower neighbour and band 0 is used twice; k = 14 reaches the last band,
        // 29.
        const float target = 0.25f * c[std::max (2 * k - 1, 0)] + 0.5f * c[2 * k] + 0.25f * c[2 * k + 1];
        const double centre = 1000.0 * std::pow (2.0, (2.0 * k - 16.0) / 3.0);
        // Neighbouring bells overlap, so the summed response is compared with the target, not each
        // gain alone.
        EXPECT_NEAR (combinedResponseDb (gains, 44100.0, centre), target, 0.05) << "band " << k;
    }
}

TEST (MatchCurve, SmoothingChangesRefitOnceThroughTheAsyncUpdate)
{
    OrvoMasterProcessor p;
    // Clears any update pending since construction, so the count below starts from a settled
    // state.
    p.handleUpdateNowIfNeeded();
    const int before = p.matchEq.stagingVersion.load();
    auto* param = p.apvts.getParameter ("match_smooth");
    for (float v : { 0.1f, 0.4f, 0.9f })
        param->setValueNotifyingHost (v);
    EXPECT_TRUE (p.isUpdatePending());
    p.handleUpdateNowIfNeeded();
    // The second call finds nothing pending and must not publish again.
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (p.matchEq.stagingVersion.load(), before + 1);
}

// Hosts automate on the audio thread, which must post no message: a change
// there leaves a flag, and the message thread's poll refits once.
TEST (MatchCurve, SmoothingAutomatedOffTheMessageThreadRefitsThroughThePoll)
{
    OrvoMasterProcessor p;
    p.handleUpdateNowIfNeeded();
    EXPECT_TRUE (p.requestPoll.isTimerRunning());
    const int before = p.matchEq.stagingVersion.load();

    std::thread audio ([&p]
    {
        auto* param = p.apvts.getParameter ("match_smooth");
        for (float v : { 0.1f, 0.4f, 0.9f })
            param->setValueNotifyingHost (v);
    });
    audio.join();

    EXPECT_FALSE (p.isUpdatePending());
    EXPECT_EQ (p.matchEq.stagingVersion.load(), before);
    p.takeRequestsFromOtherThreads();
    // The first call consumes the request, so a repeated poll must leave the version unchanged.
    p.takeRequestsFromOtherThreads();
    EXPECT_EQ (p.matchEq.stagingVersion.load(), before + 1);
}
