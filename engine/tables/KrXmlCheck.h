#pragma once

#include <JuceHeader.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tables
{
// What every XML document from outside is held to.
struct KrXmlLimits
{
    // Elements inside elements, the root being level 1. Our deepest documents (presets, the
    // host state, the settings file) have 6.
    int maxDepth = 32;
    // Bytes of the whole document. Ours are at most about 160 KB.
    size_t maxBytes = 16 * 1024 * 1024;
    // Elements and attributes. Ours have at most about 8,000.
    size_t maxNodes = 100000;
    // Distinct tag and attribute names, counted only when asked (it costs a lookup per
    // name): the framework keeps every name in a sorted pool, a new one costs a move of
    // the pool, so a document of a million names would take minutes. Ours have about 130.
    size_t maxDistinctNames = 0;
};

// One linear pass over an XML document from outside, fed in pieces as it is read, that builds
// no tree. It refuses what the framework's parser must never see (a document nested deeper
// than any of ours, one that grows without end, one whose names would fill the framework's
// string pool) and what is not well formed as a whole: tags that do not match, a document cut
// off anywhere, a broken reference, text or a second element after the root, a document type
// declaration (whose entities the framework expands without bound). A listener may follow the
// document's pieces as they pass, so that a reader needs to keep only what it uses.
class KrXmlCheck
{
public:
    using Limits = KrXmlLimits;

    // The document's pieces as they pass, in order. Values and text come as written, in pieces
    // (split where the reads split the file) that never split a reference; names come whole.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Depth 1 is the root.
        virtual void elementStarted (int depth, std::string_view name) = 0;
        virtual void attributeStarted (std::string_view name) = 0;
        virtual void attributeValue (std::string_view piece) = 0;
        virtual void attributeEnded() = 0;
        // The start tag is complete; an empty element ("<a/>") ends at once after it.
        virtual void startTagEnded (bool emptyElement) = 0;
        virtual void elementEnded (int depth) = 0;
        virtual void text (std::string_view piece) = 0;
        virtual void cdataStarted() = 0;
        virtual void cdata (std::string_view piece) = 0;
        virtual void cdataEnded() = 0;
        // A processing instruction inside an element (the framework's text ends there).
        virtual void processingInstruction() = 0;
    };

    explicit KrXmlCheck (const Limits& limits = {}, Listener* listener = nullptr);

    // Events stop at once when the listener is set to null (also from inside an event).
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    // The next bytes of the document. False once the document is refused; later pieces are
    // then ignored.
    bool feed (const char* data, size_t size);
    // True when everything fed was one well-formed document within the limits.
    bool finish();

    // Whether an attribute value was longer than this many bytes.
    size_t longestAttributeValue() const noexcept { return longestValue; }

    // A whole document in memory.
    static bool isWellFormed (const char* data, size_t size, const Limits& limits = {});

private:
    enum class State
    {
        byteOrderMark,
        outside,
        content,
        lessThan,
        bang,
        literal,
        comment,
        processingInstruction,
        cdata,
        startName,
        inTag,
        emptyTagEnd,
        attributeName,
        beforeEquals,
        beforeValue,
        attributeValue,
        reference,
        endName,
        afterEndName
    };

    bool fail() noexcept;
    bool inElement() const noexcept { return ! openNameStarts.empty(); }
    int depth() const noexcept { return (int) openNameStarts.size(); }
    State stateAfterMarkup() const noexcept { return inElement() ? State::content : State::outside; }

    const unsigned char* consumeWholeTokens (const unsigned char* p, const unsigned char* end);
    const unsigned char* wholeReference (const unsigned char* p, const unsigned char* end);
    const unsigned char* wholeEndTag (const unsigned char* p, const unsigned char* end);
    const unsigned char* wholeStartTag (const unsigned char* tagStart, const unsigned char* end);
    const unsigned char* consumeContent (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeOutside (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeLessThan (const unsigned char* p);
    const unsigned char* consumeLiteral (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeComment (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeProcessingInstruction (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeCdata (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeName (const unsigned char* p, const unsigned char* end, std::string& name);
    const unsigned char* consumeStartName (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeInTag (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeAttributeName (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeValue (const unsigned char* p, const unsigned char* end);
    const unsigned char* startReference (const unsigned char* ampersand, const unsigned char* end, State within);
    const unsigned char* consumeReference (const unsigned char* p, const unsigned char* end);
    const unsigned char* consumeEndName (const unsigned char* p, const unsigned char* end);

    bool startElement();
    bool endStartTag (bool emptyElement);
    bool endElement();
    bool acceptName (std::string_view name, bool wasAscii);
    bool countNode();

    Limits limits;
    Listener* listener = nullptr;
    State state = State::byteOrderMark;
    State afterReference = State::content;
    bool failed = false, rootSeen = false, nameIsAscii = true;
    unsigned char quote = 0;
    int bracketsOrDashes = 0;
    const char* literalRest = nullptr;
    State afterLiteral = State::content;
    size_t total = 0, nodes = 0, valueLength = 0, longestValue = 0;

    // The names of the open elements, back to back, and where each starts.
    std::string openNames;
    std::vector<size_t> openNameStarts;
    std::string name;
    std::string referenceText, wholeReferenceText;
    std::unordered_set<std::string> distinctNames;
};
} // namespace tables
