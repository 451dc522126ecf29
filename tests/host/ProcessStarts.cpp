#include "host/ProcessStarts.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>

namespace
{
std::atomic<int> started { 0 };

const void* moduleOf (const void* address)
{
    Dl_info info {};
    return dladdr (address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Counts the call when it comes from outside this program and returns the function this one
// stands in front of: the C library's (or a sanitizer's in front of that).
template <typename Function>
Function* counted (const char* name, Function*, const void* caller)
{
    static const auto* const thisProgram = moduleOf (reinterpret_cast<const void*> (&processesStartedByLoadedModules));

    if (moduleOf (caller) != thisProgram)
        ++started;

    return reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
}
} // namespace

int processesStartedByLoadedModules()
{
    return started;
}

extern "C"
{
pid_t fork() noexcept
{
    return counted ("fork", &fork, __builtin_return_address (0))();
}

// A vfork child runs on its parent's stack until it calls exec, so no function may return into
// it in between: this one forks a copy instead, which is always a valid vfork.
pid_t vfork() noexcept
{
    return counted ("fork", &fork, __builtin_return_address (0))();
}

int posix_spawn (pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                 char* const argv[], char* const envp[])
{
    return counted ("posix_spawn", &posix_spawn, __builtin_return_address (0)) (pid, path, actions, attributes, argv, envp);
}

int posix_spawnp (pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                  char* const argv[], char* const envp[])
{
    return counted ("posix_spawnp", &posix_spawnp, __builtin_return_address (0)) (pid, file, actions, attributes, argv, envp);
}

int system (const char* command)
{
    return counted ("system", &system, __builtin_return_address (0)) (command);
}

FILE* popen (const char* command, const char* modes)
{
    return counted ("popen", &popen, __builtin_return_address (0)) (command, modes);
}
}
