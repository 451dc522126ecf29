#pragma once

// Makes the hosted plug-in's lock tries fail on the calling thread while it lives, as when
// another thread holds every lock the plug-in tries there: its blocks hold their input back.
// The program's own pthread_mutex_trylock (host/PluginModelLock.cpp) asks it about each try of
// the plug-in; calls from this program itself and from other threads pass.
// A lock the plug-in waits for is taken as ever.
class FailingTries
{
public:
    FailingTries();
    ~FailingTries();

    FailingTries (const FailingTries&) = delete;
    FailingTries& operator= (const FailingTries&) = delete;

    // The tries of the plug-in that failed on this thread since it began.
    int failed() const;

    // Whether the plug-in's tries reach this program's function (some call went through it).
    static bool reachesThePlugin();

    // Asked for each try on this thread: whether it fails (and is counted), which only the
    // plug-in's tries do while one lives here.
    static bool failsThisTry (bool byThePlugin) noexcept;
    static bool isActiveHere() noexcept;
};
