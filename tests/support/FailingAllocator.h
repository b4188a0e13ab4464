// The program's own operator new: it counts every allocation (a benchmark shows that a step
// allocates nothing) and can make the n-th allocation from now fail (a test walks a piece of code
// through every point where memory may run out). Include it in exactly one source of the program:
// it replaces the global operator new. Unarmed, it is malloc and a counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tessary::testing
{
// Allocations left before the failing one; negative: unarmed.
inline std::atomic<int64_t> g_AllocationsBeforeFailure{-1};
inline std::atomic<bool> g_AllocationFailed{false};
inline std::atomic<uint64_t> g_Allocations{0};

// Allocations through operator new since the program started.
inline uint64_t AllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

// The allocation after `allocations` more succeeds fails with std::bad_alloc, once.
inline void FailAllocationAfter(int64_t allocations)
{
    g_AllocationFailed = false;
    g_AllocationsBeforeFailure = allocations;
}
inline void StopFailingAllocations()
{
    g_AllocationsBeforeFailure = -1;
}
// Whether the armed failure happened.
inline bool AllocationFailed()
{
    return g_AllocationFailed;
}
} // namespace tessary::testing

// The compiler, seeing new and delete inlined together, takes free() for a mismatch; they are
// this file's own pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    using namespace tessary::testing;
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_AllocationsBeforeFailure.load(std::memory_order_relaxed) >= 0 &&
        g_AllocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0)
    {
        g_AllocationFailed = true;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The nothrow forms too: they pair with the same operator delete, which frees with free().
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop
