#pragma once

#include <JuceHeader.h>
#include <cstdint>

// Holds the processor's callback lock while it lives. Every hold of that lock by our code goes
// through here, so that the holds outside an audio block are counted with their length: the
// plug-in wrapper holds the lock around every block, so each of them stops the host's audio
// thread for as long as it lasts. A hold on a thread inside a block (the audio thread's own,
// nested in the wrapper's) costs the audio nothing and is not counted; nor is a hold nested in
// another of the same thread. Counting is two clock reads and a few relaxed atomic operations:
// no allocation and no lock of its own.
class KrCallbackLockHold
{
public:
    explicit KrCallbackLockHold (const juce::CriticalSection& callbackLock) noexcept;
    ~KrCallbackLockHold();

    KrCallbackLockHold (const KrCallbackLockHold&) = delete;
    KrCallbackLockHold& operator= (const KrCallbackLockHold&) = delete;

    // Marks the current thread as running an audio block while it lives.
    class InsideBlock
    {
    public:
        InsideBlock() noexcept;
        ~InsideBlock();

        InsideBlock (const InsideBlock&) = delete;
        InsideBlock& operator= (const InsideBlock&) = delete;

    private:
        const bool wasInside;
    };

    // The counted holds of this module since the last reset (in a host: the plug-in's own).
    struct Figures
    {
        std::uint64_t holds = 0;
        std::uint64_t longestNanoseconds = 0;
        std::uint64_t totalNanoseconds = 0;
    };

    static Figures figures() noexcept;
    static void resetFigures() noexcept;

    // The plug-in module exports its figures as a C function of this name and type, so that a
    // host's benchmark reads them from the loaded module: it fills `into`, then resets them when
    // `reset` is not 0.
    static constexpr const char* exportedFunctionName = "velamorCallbackLockFigures";
    using ExportedFunction = void (*) (Figures* into, int reset);

private:
    const juce::CriticalSection& lock;
    std::int64_t startNanoseconds = -1; // -1: a hold that is not counted
};
