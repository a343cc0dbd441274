#pragma once

#include "StereoSplit.h"

#include <algorithm>
#include <cstddef>

namespace orvo
{

// Works a stereo piece chunk by chunk through a crossover's three bands:
// splits each chunk into the band buffers, lets shapeBands(count) work on the
// first count samples of each band, and writes the band sum back over the
// input. Running each stage over a chunk lets the filters of many samples
// overlap.
template <std::size_t chunkSize, typename ShapeBands>
void processInBands (Crossover3& crossover, float* first, float* second, int numSamples,
                     float (&left)[3][chunkSize], float (&right)[3][chunkSize], ShapeBands&& shapeBands) noexcept
{
    constexpr int chunk = static_cast<int> (chunkSize);
    for (int done = 0; done < numSamples; done += chunk)
    {
        const int count = std::min (chunk, numSamples - done);
        float* a = first + done;
        float* b = second + done;
        splitStereo (crossover, a, b, count, left, right);
        shapeBands (count);
        for (int i = 0; i < count; ++i)
        {
            a[i] = left[0][i] + left[1][i] + left[2][i];
            b[i] = right[0][i] + right[1][i] + right[2][i];
        }
    }
}

} // namespace orvo
