/*
 * Adjusts stereo width in place, band by band. Each channel is split by the shared crossover, the
 * bands are recombined into one mid and one width-scaled side signal, and left and right are
 * rebuilt as mid plus side and mid minus side. Filter states carry over between calls, so
 * preparation for the sample rate has to come first.
 */
#include "../PluginProcessor.h"
#include "FiniteSample.h"
#include "FiniteState.h"

#include <cmath>
#include <limits>

namespace orvo
{

void OrvoMasterProcessor::prepareImager (double rate)
{
    imager.sampleRate = rate;
    imager.crossover.prepare (rate);
    imager.monoHighPass[0].reset();
    imager.monoHighPass[1].reset();
    imager.monoFreq = -1.0f;
}

void OrvoMasterProcessor::processImager (float* left, float* right, int n)
{
    auto& crossover = imager.crossover;
    auto& highPass = imager.monoHighPass;
    const float lowWidth = imager.width[0];
    const float midWidth = imager.width[1];
    const float highWidth = imager.width[2];
    const bool monoBass = imager.monoBass;

    for (int t = 0; t < n; ++t)
    {
        float lowL, midL, highL, lowR, midR, highR;
        crossover.split (0, finiteOrSilence (left[t]), lowL, midL, highL);
        crossover.split (1, finiteOrSilence (right[t]), lowR, midR, highR);

        // The mid takes no width, so left plus right stays 2 * mid whatever the settings. With all
        // widths at 0 both outputs equal mid.
        const float mid = ((0.0f + (lowL + lowR) * 0.5f) + (midL + midR) * 0.5f) + (highL + highR) * 0.5f;
        float side = ((0.0f + (lowL - lowR) * 0.5f * lowWidth) + (midL - midR) * 0.5f * midWidth)
                     + (highL - highR) * 0.5f * highWidth;

        // Fourth-order high-pass: no side part below the mono frequency.
        if (monoBass)
            side = highPass[1].process (highPass[0].process (side));

        left[t] = mid + side;
        right[t] = mid - side;
    }

    // Sums near the float limit overflow; a state they made non-finite is cleared.
    const double total = finitestate::sum (crossover) + finitestate::sum (highPass[0]) + finitestate::sum (highPass[1]);
    // An infinity or NaN in one term carries through the additions, so a single test covers both
    // channels and all filters.
    if (! finitestate::isFinite (total))
    {
        finitestate::clear (crossover);
        highPass[0].reset();
        highPass[1].reset();
    }
}
} // namespace orvo
