#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread while a scope is open.
// The test executable replaces the global operator new and delete for this.
namespace allocation
{
class CountingScope
{
public:
    CountingScope();
    ~CountingScope();

    std::size_t allocations() const;

    CountingScope (const CountingScope&) = delete;
    CountingScope& operator= (const CountingScope&) = delete;
};
} // namespace allocation
