#pragma once

#include "engine/chords/KrChordsModel.h"
#include <atomic>
#include <functional>
#include <future>
#include <thread>

// Calls `call` on a thread of its own while another thread holds the model lock for an edit,
// which makes its change (`edit`) only then, just before it lets go. True when the call waited
// for the edit to end, as everything that reads or compares the model's values must.
inline bool waitsForAnEditInProgress (KrChordsModel& model, const std::function<void()>& edit,
                                      const std::function<void()>& call)
{
    std::promise<void> editing, finish;
    std::thread editor ([&] {
        const juce::ScopedLock sl (model.getLock());
        editing.set_value();
        finish.get_future().wait();
        edit();
    });
    editing.get_future().wait();

    std::atomic<bool> called { false };
    std::thread caller ([&] { call(); called = true; });

    // Long enough for a call that does not wait to be over; a call that waits is never over.
    juce::Thread::sleep (100);
    const auto waited = ! called.load();
    finish.set_value();
    caller.join();
    editor.join();
    return waited;
}
