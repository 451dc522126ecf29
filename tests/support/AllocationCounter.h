#pragma once

// Counts heap allocations made by the calling thread between start and stop. The C allocation
// functions are replaced for the whole test program that links this (JUCE's containers use
// malloc and realloc directly, and operator new ends in malloc too): in the host tests, exported,
// they count the hosted plug-in's allocations as well. Under AddressSanitizer or ThreadSanitizer
// the sanitizer's allocator reports each allocation instead. Counting is off unless a thread
// switches it on.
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
