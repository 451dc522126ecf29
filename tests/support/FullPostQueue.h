#pragma once

#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrPostedCalls.h"
#include <thread>
#include <utility>

namespace testing_support
{
// The process's queue of posted calls filled as an overloaded message thread leaves it: from a
// thread that plays no blocks, past the ring into the overflow list, so every call a block posts
// finds no room until the message thread has drained the queue. The calls do nothing.
class FullPostQueue
{
public:
    FullPostQueue()
    {
        std::thread filler ([this] {
            for (size_t i = 0; i <= KrMessageThreadPump::queueCapacity; ++i)
                calls.post ([] (Nothing&) {});
        });
        filler.join();
    }

    FullPostQueue (const FullPostQueue&) = delete;
    FullPostQueue& operator= (const FullPostQueue&) = delete;

private:
    struct Nothing
    {
    };

    Nothing nothing;
    KrPostedCalls<Nothing> calls { nothing };
};

// Runs the work as an audio block, on a thread of its own as a host's audio thread would.
template <typename Work>
void asBlockOnItsOwnThread (Work&& work)
{
    std::thread audio ([&work] {
        const KrCallbackLockHold::InsideBlock block;
        work();
    });
    audio.join();
}
} // namespace testing_support
