#include "AllocationCounter.h"
#include <cstdlib>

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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// A sanitizer brings its own allocator, which must not be replaced (its runtime allocates
// before the program starts): every allocation is counted through the allocator's own hook.
// GCC ships the runtime without its header, so the one function is declared here.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onRelease) (const volatile void*));

namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
void onRelease (const volatile void*) {}

void installHooks() noexcept
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
    (void) installed;
}
} // namespace

#else

// The C allocation functions are replaced for the whole test program.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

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

namespace
{
void installHooks() noexcept {}
} // namespace

#endif

namespace allocation_counter
{
void start() noexcept
{
    installHooks();
    allocationCount = 0;
    countAllocations = true;
}

int stop() noexcept
{
    countAllocations = false;
    return allocationCount;
}
} // namespace allocation_counter
