#include "host/FailingTries.h"
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
thread_local bool triesFail = false;
thread_local int triesFailed = 0;
std::atomic<bool> triesReached { false };

const void* moduleHolding (const void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 ? info.dli_fbase : nullptr;
}

using TryLock = int (*) (pthread_mutex_t*);

// Looked up at the first call, without a guard of its own (which may lock).
std::atomic<TryLock> nextTryLock { nullptr };

TryLock realTryLock()
{
    auto function = nextTryLock.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<TryLock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        nextTryLock.store (function, std::memory_order_release);
    }

    return function;
}
} // namespace

FailingTries::FailingTries()
{
    triesFail = true;
    triesFailed = 0;
}

FailingTries::~FailingTries()
{
    triesFail = false;
}

int FailingTries::failed() const
{
    return triesFailed;
}

bool FailingTries::reachesThePlugin()
{
    return triesReached.load();
}

extern "C"
{
int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (triesFail)
    {
        static const auto* const thisProgram = moduleHolding (reinterpret_cast<const void*> (&FailingTries::reachesThePlugin));

        if (moduleHolding (__builtin_return_address (0)) != thisProgram)
        {
            triesReached = true;
            ++triesFailed;
            return EBUSY;
        }
    }

    return realTryLock() (mutex);
}
}
