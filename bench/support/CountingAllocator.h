// Counts every allocation of the program, so a benchmark can show that a step allocates nothing.
// Include it in exactly one source of the program: it replaces the global operator new (the tests'
// allocator, which counts and, unarmed, never fails).
#pragma once

#include "support/FailingAllocator.h"

namespace tessary::bench
{
inline uint64_t Allocations()
{
    return tessary::testing::AllocationCount();
}
} // namespace tessary::bench
