#pragma once

namespace orvo
{
// What the window shows of the members the saved state shares with it: the
// assistant's target, the captured reference and the Match EQ's learned band
// levels. A restore or a program change on a host thread writes them under
// the state's lock; the window takes this copy when the lock is free and
// keeps its last one otherwise (OrvoMasterProcessor::tryCopyLearnedAnalysis).
struct LearnedAnalysis
{
    int assistantTarget = 0;
    bool referenceCaptured = false;
    float capturedCurve[10] {};
    float capturedLufs = -9.0f;
    bool referenceLevelsValid = false, trackLevelsValid = false;
    float referenceLevels[30] {}, trackLevels[30] {};
};
} // namespace orvo
