#include "AllocationCounter.h"
#include <atomic>
#include <cstdlib>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countAllocations = false;
thread_local int allocationCount = 0;

void noteAllocation() noexcept
{
    if (countAllocations)
        ++allocationCount;
}
} // namespace

namespace allocation_counter
{
void start() noexcept
{
    allocationCount = 0;
    countAllocations = true;
}

int stop() noexcept
{
    countAllocations = false;
    return allocationCount;
}
} // namespace allocation_counter

extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    __libc_free (p);
}
}
