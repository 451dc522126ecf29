#pragma once

#include <string>

// Documents that the framework's own XML parser read wrongly: it looped for ever on a processing
// instruction followed by text, and read bytes that are not UTF-8 as markup (0xBC as "<", 0xBE
// as ">", 0xA6 as "&", 0xAD as "-"), past its depth limit, into a document type it expanded
// without bound, and past the end of its string. And shapes of documents that a tree built in
// more than linear time stalls on.
namespace testing_support
{
inline std::string repeated (const std::string& s, int times)
{
    std::string out;
    out.reserve (s.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        out += s;

    return out;
}

// Content to put inside an element.
inline std::string instructionsFollowedByText() { return "<x><?p?>y</x><x> <?p?>y</x>"; }
inline std::string markupHiddenInBrokenUtf8() { return "<x>" + repeated ("\xbcn\xbe", 40000) + "</x>"; }
inline std::string leadBytesWithoutTheirSequence() { return "<!--\xf1\xf1\xf1\xf1\xf1-->"; }
inline std::string continuationByteBeforeAChild() { return "<x n=\"\x80\"><b/></x>"; }

// Shapes of content that a reader building its tree in more than linear time stalls on, each
// within the limits for some sizes and beyond them for others (text counts as a node).
inline std::string textAndElementsSideBySide (int pairs) { return repeated ("x<b/>", pairs); }
inline std::string emptyElements (int elements) { return repeated ("<b/>", elements); }
inline std::string nestedAgainAndAgain (int levels, int times) { return repeated (repeated ("<n>", levels) + repeated ("</n>", levels), times); }
inline std::string elementOfText (size_t bytes) { return "<x>" + std::string (bytes, 'y') + "</x>"; }

inline std::string elementsOfManyAttributes (int elements, int attributes)
{
    std::string element = "<e";

    for (int i = 0; i < attributes; ++i)
        element += " a" + std::to_string (i) + "=\"v\"";

    return repeated (element + "/>", elements);
}

// A document type the framework's parser saw once broken UTF-8 had ended the comment before it,
// to put ahead of the root, and the references to its entity to put inside the root: 40 KB that
// grew to 25 MB of text.
inline std::string documentTypeHiddenInAComment()
{
    return "<!--\xad\xad\xbe<!DOCTYPE r [<!ENTITY e \"" + std::string (2500, 'x') + "\">]>-->";
}

inline std::string referencesToTheHiddenEntity()
{
    const std::string reference = std::string ("\xa6") + "e;"; // read as "&e;"
    return repeated (reference, 10000);
}
} // namespace testing_support
