#pragma once

#include "BranchFree.h"

namespace orvo
{

// tanh in float, without library calls or branches, so that loops over it
// vectorise: x P(x^2) / Q(x^2), a rational fit on [0, 9] with a relative error
// of 7e-9 in exact arithmetic; in float the error stays below 4e-7 (about 6
// units in the last place near 1, 2 below |x| = 1). Beyond 9, where tanh is 1
// in float, |x| is held at 9. |result| <= 1; NaN stays NaN, +-infinity
// gives +-1.
inline float fastTanh (float x) noexcept
{
    using namespace branchfree;

    const uint32_t magnitudeBits = bitsOf (x) & ~signBit;
    const float nine = 9.0f;
    const float a = select (maskIf (aboveButNotNaN (fromBits (magnitudeBits), nine)), nine, fromBits (magnitudeBits));

    const float t = a * a;
    float p = -8.4884303344607852e-14f;
    p = p * t + 5.2778743135195647e-11f;
    p = p * t - 2.0225154871797518e-8f;
    p = p * t + 1.1154311426937536e-5f;
    p = p * t + 0.0031039580057444323f;
    p = p * t + 0.13084012244070935f;
    p = p * t + 0.99999999344420553f;
    float q = 0.00025461468854138064f;
    q = q * t + 0.024495187174600802f;
    q = q * t + 0.46417339372182232f;
    q = q * t + 1.0f;

    // The fit overshoots 1 by a few units near the top; tanh never does.
    const float r = a * p / q;
    return withSignOf (select (maskIf (aboveButNotNaN (r, 1.0f)), 1.0f, r), x);
}

} // namespace orvo
