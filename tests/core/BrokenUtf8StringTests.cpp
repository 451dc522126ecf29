#include "support/BlockOfItsOwn.h"
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <vector>

// Strings of bytes that are not UTF-8 (a file name is whatever bytes the file system holds),
// through every constructor from UTF-8, every step of the string pointer and every conversion
// to UTF-16 and UTF-32. Only JUCE's core module is used: the sanitizer pass runs these tests once
// more against a core module built with AddressSanitizer, which sees every read or write outside
// a block inside JUCE's own code.
namespace
{
using testing_support::inBlockOfItsOwn;

const std::vector<std::string> brokenStrings {
    "Caf\xe9",                                               // Latin-1
    "Price 100\x80",                                         // Windows-1252
    "\x80",                                                  // a continuation byte alone
    "\x80\x80\x80\x80 leading",                              // continuation bytes first
    "\xbf\xbf\xbf\xbf\xbf\xbf",                              // nothing else
    "lead byte at the end\xf1",                              // a lead byte without its sequence
    std::string (16, '\xf1'),                                // lead bytes only
    "cut\xe2\x82",                                           // a sequence cut short
    "\xe2\x82\xac\x80\xe2\x82",                              // a whole one, then broken bytes
    "\xc0\x80 overlong",                                     // an overlong form of NUL
    "\xed\xa0\x80 surrogate",                                // a surrogate
    "\xf4\x90\x80\x80 beyond",                               // beyond Unicode
    "\xf8\x88\x80\x80\x80 five",                             // a five-byte form
    "\xff\xfe\xff",                                          // bytes UTF-8 never has
    "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80", // valid, for comparison
};

std::string hex (const std::string& bytes) { return juce::String::toHexString (bytes.data(), (int) bytes.size()).toStdString(); }

std::string bytesOf (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

// Where each character of the string starts, stepping forwards.
std::vector<const char*> forwardSteps (const juce::String& s)
{
    std::vector<const char*> starts;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        starts.push_back (p.getAddress());

    return starts;
}

std::vector<juce::juce_wchar> charactersOf (juce::CharPointer_UTF8 p)
{
    std::vector<juce::juce_wchar> characters;

    while (auto c = p.getAndAdvance())
        characters.push_back (c);

    return characters;
}

template <typename CharPointer>
std::vector<juce::juce_wchar> unitsOf (CharPointer p)
{
    std::vector<juce::juce_wchar> units;

    for (auto* u = p.getAddress(); *u != 0; ++u)
        units.push_back ((juce::juce_wchar) *u);

    return units;
}
} // namespace

// Every constructor from UTF-8 keeps the bytes it is given, broken or not, and allocates for
// them: one that decoded broken bytes wrote each as the three bytes of U+FFFD into a block sized
// for the bytes given.
TEST (BrokenUtf8Strings, EveryConstructorFromUtf8KeepsTheBytesItIsGiven)
{
    struct Constructor
    {
        const char* name;
        std::function<juce::String (const std::string&)> make;
    };

    const Constructor constructors[] {
        { "from a pointer", [] (const std::string& b) { return juce::String (juce::CharPointer_UTF8 (inBlockOfItsOwn (b, true).get())); } },
        { "fromUTF8", [] (const std::string& b) { return juce::String::fromUTF8 (inBlockOfItsOwn (b, true).get()); } },
        { "fromUTF8 with a length", [] (const std::string& b) { return juce::String::fromUTF8 (inBlockOfItsOwn (b, false).get(), (int) b.size()); } },
        { "from a std::string", [] (const std::string& b) { return juce::String (b); } },
        { "from a start and an end",
          [] (const std::string& b) {
              const auto block = inBlockOfItsOwn (b, false);
              return juce::String (juce::CharPointer_UTF8 (block.get()), juce::CharPointer_UTF8 (block.get() + b.size()));
          } },
        { "from a pointer and a number of characters",
          [] (const std::string& b) { return juce::String (juce::CharPointer_UTF8 (inBlockOfItsOwn (b, true).get()), b.size() + 1); } },
    };

    for (const auto& bytes : brokenStrings)
    {
        SCOPED_TRACE (hex (bytes));

        for (const auto& constructor : constructors)
        {
            const auto made = constructor.make (bytes);
            EXPECT_EQ (bytesOf (made), bytes) << constructor.name;
            EXPECT_EQ (std::strlen (made.toRawUTF8()), bytes.size()) << constructor.name;
        }

        // A number of characters takes the bytes of that many, as the steps count them.
        const juce::String whole { juce::CharPointer_UTF8 (bytes.c_str()) };
        const auto starts = forwardSteps (whole);

        for (size_t n = 0; n <= starts.size(); ++n)
        {
            const auto block = inBlockOfItsOwn (bytes, true);
            const juce::String first (juce::CharPointer_UTF8 (block.get()), n);
            const auto end = n < starts.size() ? (size_t) (starts[n] - whole.toRawUTF8()) : bytes.size();
            EXPECT_EQ (bytesOf (first), bytes.substr (0, end)) << n;
            EXPECT_EQ (first.length(), (int) n);
        }
    }
}

// Stepping forwards, backwards, by index and by count lands on the same characters, inside the
// string's bytes, and reads each as the same character: a well-formed sequence as its code point,
// any other byte as U+FFFD.
TEST (BrokenUtf8Strings, EveryStepAgreesAndStaysInsideTheBytes)
{
    for (const auto& bytes : brokenStrings)
    {
        SCOPED_TRACE (hex (bytes));
        const juce::String s { juce::CharPointer_UTF8 (bytes.c_str()) };
        const auto* start = s.toRawUTF8();
        const auto* end = start + bytes.size();
        const auto starts = forwardSteps (s);
        const auto characters = charactersOf (s.getCharPointer());

        ASSERT_EQ (characters.size(), starts.size());
        EXPECT_EQ ((size_t) s.length(), starts.size());
        EXPECT_EQ (s.getCharPointer().lengthUpTo (juce::CharPointer_UTF8 (end)), starts.size());
        EXPECT_EQ (s.getCharPointer().lengthUpTo ((size_t) 3), std::min<size_t> (3, starts.size()));

        std::vector<const char*> backwards;

        for (auto p = juce::CharPointer_UTF8 (end); p.getAddress() > start;)
        {
            --p;
            ASSERT_GE (p.getAddress(), start);
            backwards.insert (backwards.begin(), p.getAddress());
        }

        EXPECT_EQ (backwards, starts);

        for (size_t i = 0; i < starts.size(); ++i)
        {
            const auto c = characters[i];
            EXPECT_TRUE (c != 0 && c <= 0x1fffff) << i;
            EXPECT_EQ (*juce::CharPointer_UTF8 (starts[i]), c) << i;
            EXPECT_EQ (s[(int) i], c) << i;
            EXPECT_EQ ((s.getCharPointer() + (int) i).getAddress(), starts[i]) << i;
            EXPECT_EQ ((juce::CharPointer_UTF8 (end) - (int) (starts.size() - i)).getAddress(), starts[i]) << i;
            EXPECT_EQ (bytesOf (s.substring ((int) i)), bytes.substr ((size_t) (starts[i] - start))) << i;

            if (const auto at = (size_t) (starts[i] - start); c == 0xfffd && bytes.compare (at, 3, "\xef\xbf\xbd") != 0)
            {
                EXPECT_EQ ((i + 1 < starts.size() ? starts[i + 1] : end) - starts[i], 1) << "a broken byte is one character";
            }
        }
    }
}

// The conversions to UTF-16 and UTF-32 write every character in a block sized for them, and read
// back as the characters the steps read; a stream takes the bytes as they are.
TEST (BrokenUtf8Strings, ConversionsHoldTheCharactersInTheirBlocks)
{
    for (const auto& bytes : brokenStrings)
    {
        SCOPED_TRACE (hex (bytes));
        const juce::String s { juce::CharPointer_UTF8 (bytes.c_str()) };
        const auto characters = charactersOf (s.getCharPointer());

        EXPECT_EQ (unitsOf (s.toUTF32()), characters);
        EXPECT_EQ (unitsOf (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (s.toWideCharPointer()))), characters);
        EXPECT_EQ (charactersOf (juce::String (s.toUTF16()).getCharPointer()), charactersOf (juce::String (s.toUTF32()).getCharPointer()));

        const auto utf16Bytes = juce::CharPointer_UTF16::getBytesRequiredFor (s.getCharPointer()) + 2;
        EXPECT_EQ (unitsOf (s.toUTF16()).size() * 2 + 2, utf16Bytes);
        std::unique_ptr<char[]> utf16 (new char[utf16Bytes]);
        EXPECT_EQ (s.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (utf16.get()), utf16Bytes), utf16Bytes);

        const auto utf32Bytes = (characters.size() + 1) * 4;
        std::unique_ptr<char[]> utf32 (new char[utf32Bytes]);
        EXPECT_EQ (s.copyToUTF32 (reinterpret_cast<juce::CharPointer_UTF32::CharType*> (utf32.get()), utf32Bytes), utf32Bytes);
        EXPECT_EQ (unitsOf (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (utf32.get()))), characters);

        juce::MemoryOutputStream written;
        written << s;
        EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getDataSize()), bytes) << "written to a stream";

        const auto utf8Bytes = s.getNumBytesAsUTF8() + 1;
        std::unique_ptr<char[]> utf8 (new char[utf8Bytes]);
        EXPECT_LE (s.copyToUTF8 (utf8.get(), utf8Bytes), utf8Bytes);
    }
}
