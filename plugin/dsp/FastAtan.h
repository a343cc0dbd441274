#pragma once

#include "BranchFree.h"

namespace orvo
{

// atan in float without library calls or branches, so that loops over it
// vectorise. On [0, 1] z P(z^2) / Q(z^2), a rational fit with a relative
// error of 3e-8 in exact arithmetic; above 1, pi/2 - atan (1/z). In float
// the error stays within a few units in the last place. NaN stays NaN,
// +-infinity gives +-pi/2.
inline float fastAtan (float x) noexcept
{
    using namespace branchfree;

    const float a = fromBits (bitsOf (x) & ~signBit);
    const uint32_t inverted = maskIf (aboveButNotNaN (a, 1.0f));
    const float z = select (inverted, 1.0f / a, a);

    const float t = z * z;
    float p = -0.0028838351795823299f;
    p = p * t + 0.089206166431077943f;
    p = p * t + 0.82300596223108285f;
    p = p * t + 0.99999997251511029f;
    float q = 0.27469577373126454f;
    q = q * t + 1.1563365456892611f;
    q = q * t + 1.0f;
    const float r = z * p / q;

    return withSignOf (select (inverted, 1.5707963267948966f - r, r), x);
}

} // namespace orvo
