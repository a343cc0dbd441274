#include "GainReductionHistory.h"

#include <algorithm>

namespace orvo
{
GainReductionHistory::GainReductionHistory()
{
    std::fill (std::begin (outDb), std::end (outDb), -100.0f);
}

GainReductionHistory::~GainReductionHistory() = default;

void GainReductionHistory::push (float outputLevelDb, float gainReductionDb, float ceiling)
{
    ceilingDb = ceiling;
    outDb[writeIndex] = outputLevelDb;
    grDb[writeIndex] = gainReductionDb;
    writeIndex = (writeIndex + 1) % length;
}
} // namespace orvo
