#pragma once

namespace orvo::bands
{
// Placeholder until the analyser lands.
class Analyzer
{
public:
};
} // namespace orvo::bands
