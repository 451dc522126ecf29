#pragma once

// Counts heap allocations made by the calling thread between start and stop. The C allocation
// functions are replaced for the whole core test program (JUCE's containers use malloc and
// realloc directly, and operator new ends in malloc too); under AddressSanitizer or
// ThreadSanitizer the sanitizer's allocator reports each allocation instead. Counting is off
// unless a thread switches it on.
namespace juce
{
class CriticalSection;
}

namespace allocation_counter
{
void start() noexcept;
int stop() noexcept; // the allocations since start

// As start, but counts only the allocations made while the calling thread holds the lock.
void startWhileHolding (const juce::CriticalSection& lock) noexcept;
}
