#pragma once

#include <array>

namespace orvo::tapeSpeeds
{
// Indexed by the tape speed choice: 0 "7.5 ips", 1 "15 ips", 2 "30 ips".
// The tape stage designs its filters from these and the tape display draws
// its curve from them, so the picture and the sound agree.
inline constexpr std::array<double, 3> bumpHz { 42.0, 62.0, 105.0 };     // head-bump centres
inline constexpr std::array<double, 3> rollHz { 12500.0, 19000.0, 27000.0 }; // roll-off corners
} // namespace orvo::tapeSpeeds
