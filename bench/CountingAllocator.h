#pragma once
// Counts every heap allocation of a benchmark executable: replaces the global allocation
// functions (every form, so every block goes back through the matching release) and adds
// one to s_allocations for each. Include it in exactly one source file of a benchmark.
// The address sanitizer owns the allocation functions in its builds; there nothing is
// replaced and ZINDLE_BENCH_COUNTS_ALLOCATIONS stays undefined.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> s_allocations{0};

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
#define ZINDLE_BENCH_COUNTS_ALLOCATIONS 1

namespace {

void* Allocate(std::size_t size, std::size_t alignment)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t bytes = size != 0 ? size : 1;
    void* memory = alignment <= alignof(std::max_align_t)
                       ? std::malloc(bytes)
                       : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

// Every form of the global allocation functions, so the counts see all heap use and every
// block goes back through the matching release.
void* operator new(std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
#endif
