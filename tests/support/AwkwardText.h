#pragma once

#include <JuceHeader.h>
#include <vector>

// Text that the program's writers must write so that its readers read it back: characters XML
// cannot hold (a string made from a file name of broken UTF-8 holds them), markup, line ends and
// text beyond ASCII. Each value with the text a document holds of it.
namespace testing_support
{
inline juce::String character (juce::juce_wchar c) { return juce::String::charToString (c); }

// Whether an XML document can hold the character (XML 1.0, "Char").
inline bool isXmlCharacter (juce::juce_wchar c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text with every character XML cannot hold replaced by U+FFFD: what the writers write of it.
inline juce::String asXmlHoldsIt (const juce::String& text)
{
    juce::String held;

    for (auto c : text)
        held += character (isXmlCharacter (c) ? c : (juce::juce_wchar) 0xfffd);

    return held;
}

// The same as the text of an element (not an attribute's value): XML reads its line ends as LF.
inline juce::String asXmlTextHoldsIt (const juce::String& text)
{
    return asXmlHoldsIt (text).replace ("\r\n", "\n").replace ("\r", "\n");
}

struct AwkwardValue
{
    const char* description;
    juce::String value;
    juce::String held; // what a document holds of it (as an attribute's value)
};

inline std::vector<AwkwardValue> awkwardValues()
{
    const auto replaced = character (0xfffd);
    const auto nonAscii = juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");

    return {
        { "a high surrogate", "a" + character (0xd800) + "b", "a" + replaced + "b" },
        { "a low surrogate", "a" + character (0xdfff) + "b", "a" + replaced + "b" },
        { "a code point beyond Unicode", "a" + character (0x110000) + "b", "a" + replaced + "b" },
        { "not characters", "a" + character (0xfffe) + character (0xffff) + "b", "a" + replaced + replaced + "b" },
        { "control characters", "a" + character (0x1) + character (0x1b) + "b", "a" + replaced + replaced + "b" },
        { "quotes", "\"double\" 'single'", "\"double\" 'single'" },
        { "markup", "fish & chips <b> &amp; &#55296; ]]>", "fish & chips <b> &amp; &#55296; ]]>" },
        { "line ends and a tab", "one\ntwo\r\nthree\rfour\tfive", "one\ntwo\r\nthree\rfour\tfive" },
        { "text beyond ASCII", nonAscii, nonAscii },
        { "all at once", nonAscii + character (0xd800) + " & <" + character (0x110000) + "\"\n",
          nonAscii + replaced + " & <" + replaced + "\"\n" },
    };
}
} // namespace testing_support
