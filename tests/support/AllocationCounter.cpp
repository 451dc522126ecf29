#include "support/AllocationCounter.h"
#include <JuceHeader.h>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace
{
thread_local bool countAllocations = false;
thread_local int allocationCount = 0;
thread_local const pthread_mutex_t* onlyWhileHolding = nullptr;
thread_local pid_t threadId = 0;

// A juce::CriticalSection is one recursive pthread mutex, whose owner glibc keeps as the
// owning thread's id while it is locked.
static_assert (sizeof (juce::CriticalSection) == sizeof (pthread_mutex_t));

bool holdsWatchedLock() noexcept
{
    return onlyWhileHolding == nullptr || __atomic_load_n (&onlyWhileHolding->__data.__owner, __ATOMIC_RELAXED) == threadId;
}

void noteAllocation() noexcept
{
    if (countAllocations && holdsWatchedLock())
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
    onlyWhileHolding = nullptr;
    allocationCount = 0;
    countAllocations = true;
}

void startWhileHolding (const juce::CriticalSection& lock) noexcept
{
    start();
    threadId = gettid();
    onlyWhileHolding = reinterpret_cast<const pthread_mutex_t*> (&lock);
}

int stop() noexcept
{
    countAllocations = false;
    return allocationCount;
}
} // namespace allocation_counter
