#pragma once

#include <JuceHeader.h>
#include <array>
#include <bitset>

// What values put in place under the locks the audio thread takes, or an edit made on the
// message thread, have to tell (listener calls, host pushes), recorded there as small codes and
// told once the locks are released. Each code is kept once, at its first place: what is told is
// the state when it is told, so a call made twice tells nothing more. A fixed-size record, so
// recording allocates and posts nothing.
class KrModelChanges
{
public:
    static constexpr int maxCodes = 80;

    void add (int code) noexcept
    {
        if (! juce::isPositiveAndBelow (code, maxCodes) || recorded[(size_t) code])
            return;

        recorded.set ((size_t) code);
        codes[(size_t) count++] = (juce::uint8) code;
    }

    bool isEmpty() const noexcept { return count == 0; }

    void clear() noexcept
    {
        recorded.reset();
        count = 0;
    }

    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        for (int i = 0; i < count; ++i)
            fn ((int) codes[(size_t) i]);
    }

private:
    std::array<juce::uint8, maxCodes> codes {};
    std::bitset<maxCodes> recorded;
    int count = 0;
};
