#include "support/BlockOfItsOwn.h"
#include <JuceHeader.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// libFuzzer's target for JUCE's strings over bytes that are not UTF-8, the functions the
// project's patch of juce_core mends: every constructor from UTF-8, every step of the string
// pointer, and the conversions to UTF-16, UTF-32 and a stream. The input's bytes are the text
// (up to its first NUL, as a C string ends there), each in a heap block of exactly its size, so
// that AddressSanitizer (JUCE's core module is built with it) sees any read or write outside.
namespace
{
using testing_support::inBlockOfItsOwn;

[[noreturn]] void broken (const char* invariant)
{
    std::fprintf (stderr, "Utf8StringFuzz: %s\n", invariant);
    std::abort();
}

void expect (bool holds, const char* invariant)
{
    if (! holds)
        broken (invariant);
}

std::string bytesOf (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

// The string made by each constructor from UTF-8 keeps the bytes.
void checkConstructors (const std::string& text)
{
    const auto withNull = inBlockOfItsOwn (text, true);
    const auto withoutNull = inBlockOfItsOwn (text, false);
    const juce::CharPointer_UTF8 start (withNull.get());

    const juce::String made[] {
        juce::String (start),
        juce::String::fromUTF8 (withNull.get()),
        juce::String::fromUTF8 (withoutNull.get(), (int) text.size()),
        juce::String (text),
        juce::String (start, text.size() + 1),
        juce::String (juce::CharPointer_UTF8 (withoutNull.get()), juce::CharPointer_UTF8 (withoutNull.get() + text.size())),
    };

    for (const auto& s : made)
        expect (bytesOf (s) == text, "a constructor from UTF-8 changed the bytes");
}

// Forwards, backwards, by count and by index: the same characters at the same bytes, inside them.
void checkSteps (const juce::String& s, const std::string& text, const uint8_t* data, size_t size)
{
    const auto* first = s.toRawUTF8();
    const auto* end = first + text.size();
    std::vector<const char*> starts;
    std::vector<juce::juce_wchar> characters;

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        starts.push_back (p.getAddress());
        const auto c = *p;
        expect (c != 0 && c == p.getAndAdvance(), "reading a character and stepping over it disagree");
        characters.push_back (c);
        const auto step = p.getAddress() - starts.back();
        expect (step >= 1 && step <= 4 && p.getAddress() <= end, "a step leaves the text or takes more than a sequence");
        expect (juce::CharPointer_UTF8 (starts.back()) + 1 == p, "the two steps forwards disagree");
    }

    expect ((size_t) s.length() == starts.size(), "the length is not the number of steps");
    expect (s.getCharPointer().lengthUpTo (juce::CharPointer_UTF8 (end)) == starts.size(), "the length up to the end disagrees");

    auto back = juce::CharPointer_UTF8 (end);

    for (auto i = starts.size(); i-- > 0;)
    {
        --back;
        expect (back.getAddress() == starts[i], "a step back lands elsewhere than the step forwards");
    }

    // A few characters by index and by count, at places the input chooses.
    for (size_t k = 0; k < std::min<size_t> (size, 8) && ! starts.empty(); ++k)
    {
        const auto i = (size_t) data[k] % starts.size();
        expect (s[(int) i] == characters[i], "a character by index differs");
        expect ((s.getCharPointer() + (int) i).getAddress() == starts[i], "a pointer moved by a count lands elsewhere");
        expect ((juce::CharPointer_UTF8 (end) - (int) (starts.size() - i)).getAddress() == starts[i], "a pointer moved back by a count lands elsewhere");
        expect (bytesOf (s.substring ((int) i)) == text.substr ((size_t) (starts[i] - first)), "a substring changed the bytes");

        const juce::String firstCharacters (s.getCharPointer(), i);
        expect (bytesOf (firstCharacters) == text.substr (0, (size_t) (starts[i] - first)), "the first characters changed the bytes");
    }
}

// UTF-32 holds the characters; UTF-16 too (but for surrogates side by side, which pair there);
// every copy fits the block its size asks for; a stream takes the bytes.
void checkConversions (const juce::String& s, const std::string& text)
{
    std::vector<juce::juce_wchar> characters;
    bool surrogates = false;

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        characters.push_back (p.getAndAdvance());
        surrogates = surrogates || (characters.back() >= 0xd800 && characters.back() <= 0xdfff);
    }

    const auto* utf32 = s.toUTF32().getAddress();
    expect (std::vector<juce::juce_wchar> (utf32, utf32 + characters.size()) == characters && utf32[characters.size()] == 0,
            "UTF-32 does not hold the characters");

    const juce::String fromUtf16 (s.toUTF16());
    expect (surrogates || fromUtf16 == juce::String (s.toUTF32()), "UTF-16 does not hold the characters");

    const auto utf16Bytes = juce::CharPointer_UTF16::getBytesRequiredFor (s.getCharPointer()) + 2;
    std::unique_ptr<char[]> utf16 (new char[utf16Bytes]);
    expect (s.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (utf16.get()), utf16Bytes) == utf16Bytes,
            "UTF-16 takes other than its size");

    const auto utf32Bytes = (characters.size() + 1) * 4;
    std::unique_ptr<char[]> utf32Copy (new char[utf32Bytes]);
    expect (s.copyToUTF32 (reinterpret_cast<juce::CharPointer_UTF32::CharType*> (utf32Copy.get()), utf32Bytes) == utf32Bytes,
            "UTF-32 takes other than its size");

    const auto utf8Bytes = s.getNumBytesAsUTF8() + 1;
    std::unique_ptr<char[]> utf8 (new char[utf8Bytes]);
    expect (s.copyToUTF8 (utf8.get(), utf8Bytes) <= utf8Bytes, "a copy to UTF-8 took more than its room");

    juce::MemoryOutputStream written;
    written << s;
    expect (std::string (static_cast<const char*> (written.getData()), written.getDataSize()) == text, "a stream changed the bytes");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* nul = static_cast<const uint8_t*> (std::memchr (data, 0, size));
    const std::string text (reinterpret_cast<const char*> (data), nul != nullptr ? (size_t) (nul - data) : size);

    checkConstructors (text);

    const juce::String s { juce::CharPointer_UTF8 (inBlockOfItsOwn (text, true).get()) };
    checkSteps (s, text, data, size);
    checkConversions (s, text);
    return 0;
}
