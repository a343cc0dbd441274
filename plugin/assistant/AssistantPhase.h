#pragma once

namespace orvo::assistant
{
// The assistant's phases, as OrvoMasterProcessor::assistantState holds them.
enum Phase : int
{
    idle = 0,
    capturing = 1,   // the reference, by listening
    listening = 2,   // to the user's track, before the automatic settings
    fineTuning = 3,  // the limiter threshold toward the target loudness
    learning = 4,    // the user's track, for the Match EQ
    done = 5
};

// The phases in which the assistant waits for the user.
inline bool waitsForUser (int phase) { return phase == idle || phase == done; }
} // namespace orvo::assistant
