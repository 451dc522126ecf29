#pragma once

// Makes the hosted plug-in's lock tries fail on the calling thread while it lives, as when
// another thread holds every lock the plug-in tries there: its blocks hold their input back.
// This program stands its own pthread_mutex_trylock in front of the C library's (exported, the
// plug-in's calls reach it); calls from this program itself and from other threads pass.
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
};
