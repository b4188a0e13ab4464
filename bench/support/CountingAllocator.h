// Counts every allocation of the program, so a benchmark can show that a step allocates nothing.
// Include it in exactly one source of the program: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace tessary::bench
{
inline std::atomic<uint64_t> g_Allocations{0};
inline uint64_t Allocations()
{
    return g_Allocations.load(std::memory_order_relaxed);
}
} // namespace tessary::bench

void* operator new(std::size_t size)
{
    tessary::bench::g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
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
