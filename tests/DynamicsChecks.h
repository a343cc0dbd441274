#pragma once

#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The module's output must not depend on how the signal is cut into pieces.
template <typename Module, typename Configure>
void expectSameOutputForAnyPieceSize (Configure configure, double rate)
{
    std::vector<float> first (6000), second (6000);
    for (size_t i = 0; i < first.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        first[i] = static_cast<float> (0.6 * std::sin (2.0 * pi * 70.0 * t) * std::exp (-std::fmod (t, 0.05) * 40.0)
                                       + 0.1 * std::sin (2.0 * pi * 3100.0 * t));
        second[i] = static_cast<float> (0.3 * std::sin (2.0 * pi * 9000.0 * t + 1.0));
    }

    std::vector<float> referenceFirst, referenceSecond;
    for (int piece : { 4096, 1, 7, 64, 65, 333 })
    {
        Module m;
        m.prepare (rate);
        configure (m);
        auto a = first, b = second;
        run (m, a, b, piece);
        if (referenceFirst.empty())
        {
            referenceFirst = a;
            referenceSecond = b;
            continue;
        }
        EXPECT_EQ (a, referenceFirst) << "pieces of " << piece;
        EXPECT_EQ (b, referenceSecond) << "pieces of " << piece;
    }
}

} // namespace dyntest
