#pragma once

#include "engine/chords/KrChordsModel.h"
#include "support/TestSupport.h"
#include <atomic>
#include <functional>
#include <future>
#include <thread>

// Calls `call` on a thread of its own while another thread holds the model lock for an edit,
// which makes its change (`edit`) and lets go only once the call has either returned or gone to
// sleep (for the lock, as a call that waits does). True when the call returned after the edit,
// as everything that reads or compares the model's values must: a call that does not wait
// returns before the edit however slowly a busy machine runs it.
inline bool waitsForAnEditInProgress (KrChordsModel& model, const std::function<void()>& edit,
                                      const std::function<void()>& call)
{
    std::promise<void> editing;
    std::atomic<long> callerId { 0 };
    std::atomic<bool> edited { false }, returned { false }, returnedAfterTheEdit { false };

    std::thread editor ([&] {
        const juce::ScopedLock sl (model.getLock());
        editing.set_value();

        for (const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
             ! returned && ! (callerId != 0 && testing_support::threadIsAsleep (callerId)) && juce::Time::getMillisecondCounterHiRes() < end;)
            std::this_thread::yield();

        edit();
        edited = true;
    });
    editing.get_future().wait();

    std::thread caller ([&] {
        callerId = testing_support::currentThreadId();
        call();
        returnedAfterTheEdit = edited.load();
        returned = true;
    });

    caller.join();
    editor.join();
    return returnedAfterTheEdit;
}
