#pragma once

#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace dyntest
{
// Feeds a block of NaN and infinities, then a finite signal: the module must
// start again from a clear state, so it gives what a freshly prepared one gives.
template <typename Module, typename Configure>
void expectRecoveryFromNonFiniteInput (Configure configure, double rate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int kind = 0; kind < 2; ++kind)
    {
        Module hit, fresh;
        hit.prepare (rate);
        configure (hit);
        fresh.prepare (rate);
        configure (fresh);

        std::vector<float> bad (512), badSecond (512);
        for (size_t i = 0; i < bad.size(); ++i)
        {
            bad[i] = kind == 0 ? (i % 3 == 0 ? nan : 0.1f) : (i % 2 == 0 ? inf : -inf);
            badSecond[i] = 0.2f;
        }
        run (hit, bad, badSecond);

        const auto good = sine (440.0, 0.5, rate, 4096);
        auto a = good, b = good, c = good, d = good;
        run (hit, a, b);
        run (fresh, c, d);
        EXPECT_EQ (a, c) << (kind == 0 ? "after NaN" : "after infinity");
        EXPECT_EQ (b, d) << (kind == 0 ? "after NaN" : "after infinity");
    }
}

} // namespace dyntest
