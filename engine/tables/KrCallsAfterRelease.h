#pragma once

#include <array>
#include <cstddef>
#include <utility>

// A thread's calls waiting for its outermost hold of a lock to end, kept without allocation: each
// call once, in the order added. Outside a hold, or beyond the room, a call runs at once.
class KrCallsAfterRelease
{
public:
    using Call = void (*) (void* context);

    void add (bool insideHold, Call call, void* context) noexcept
    {
        if (insideHold)
        {
            for (size_t i = 0; i < count; ++i)
                if (waiting[i].call == call && waiting[i].context == context)
                    return;

            if (count < waiting.size())
            {
                waiting[count++] = { call, context };
                return;
            }
        }

        call (context);
    }

    // Taken out first: a call may take a hold of its own and leave calls for its release.
    void runAll()
    {
        const auto calls = waiting;
        const auto numCalls = std::exchange (count, (size_t) 0);

        for (size_t i = 0; i < numCalls; ++i)
            calls[i].call (calls[i].context);
    }

    bool isEmpty() const noexcept { return count == 0; }

private:
    struct Waiting
    {
        Call call;
        void* context;
    };

    std::array<Waiting, 8> waiting {};
    size_t count = 0;
};
