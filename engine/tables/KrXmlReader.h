#pragma once

#include <JuceHeader.h>
#include <memory>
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
    // Elements, attributes and runs of text (but for those of white space only, which the tree
    // leaves out; a CDATA section is a run of its own). Ours have at most about 8,000.
    size_t maxNodes = 100000;
    // Distinct tag and attribute names, counted only when asked (it costs a lookup per name):
    // the framework keeps attribute names in a sorted pool where a new one costs a move of the
    // pool, so a document of a million names would take minutes. Ours have about 130.
    size_t maxDistinctNames = 0;
    // Attribute values longer than this are cut (after a whole character): far above any value
    // of ours (names, paths, device names).
    size_t maxAttributeValueBytes = 16 * 1024;
};

// Reads one XML document from outside with libexpat, fed in pieces as it is read, and builds the
// framework's tree from it. Expat checks the bytes (strict UTF-8, UTF-16 after a byte order mark,
// or the encoding the document declares: ISO-8859-1, US-ASCII, and windows-1252 through the
// reader; well-formedness as a whole); the reader refuses on top what no document of ours holds: a
// document type declaration (whose entities could grow without end), nesting, size, elements and
// attributes beyond the limits. Processing instructions and comments are skipped.
//
// The tree is the one the framework's own parser makes of a document it reads: text between
// markup (comments and instructions left out) becomes one text element unless it is only white
// space, and each CDATA section one of its own. It is built in time linear in the document: the
// framework's tree adds a child or an attribute at the end of a list it walks, so an element's
// children wait in a list of the reader's until the element ends, and its attributes are
// appended where the list ends.
class KrXmlReader
{
public:
    using Limits = KrXmlLimits;

    // Which parts of the document the tree keeps; all of them unless a selection says otherwise.
    // The whole document is read and checked either way.
    class Selection
    {
    public:
        virtual ~Selection() = default;
        // Whether an element is kept, with everything in it, and under which tag. Asked only for
        // elements whose parent is kept; the root is always kept. (The framework keeps every tag
        // and attribute name in one pool behind a lock, for the life of the process: a selection
        // that reads many files, on several threads, names what it keeps with identifiers made
        // once.)
        virtual bool keepsElement (int depth, std::string_view name, juce::Identifier& tag) = 0;
        // The name an attribute of a kept element is kept under; null when it is left out.
        virtual const juce::Identifier* keepsAttribute (int depth, std::string_view name) = 0;
        // Whether the text of a kept element at this depth is kept.
        virtual bool keepsTextAt (int depth) = 0;
        // Bytes of text the tree keeps in all; what comes after is left out.
        virtual size_t textRoom() const = 0;
    };

    explicit KrXmlReader (const Limits& limits = {}, Selection* selection = nullptr);
    ~KrXmlReader();

    // The next bytes of the document. False once it is refused; later pieces are then ignored.
    bool feed (const char* data, size_t size);
    // The document's root; null when what was fed is not one well-formed document within the
    // limits.
    std::unique_ptr<juce::XmlElement> finish();

    // The encoding a refused document declared that the reader does not read (it reads UTF-8,
    // UTF-16, ISO-8859-1, US-ASCII and windows-1252), or is not what its bytes are; empty when
    // that is not why it was refused.
    const juce::String& getUnreadEncoding() const noexcept { return unreadEncoding; }

    // A whole document in memory, fed in pieces as a file is read.
    static std::unique_ptr<juce::XmlElement> read (const char* data, size_t size, const Limits& limits = {});

    // The pieces a document is best fed in: from 256 KB, each twice the one before, up to 16 MB.
    // The parser reads a piece again from the start of a token the piece before left unfinished,
    // so a long token fed in pieces of one size would cost the square of its length; a large
    // piece costs its pages (the parser copies it) even when the first bytes are refused.
    static constexpr size_t firstPieceSize = 256 * 1024;
    static constexpr size_t largestPieceSize = 16 * 1024 * 1024;
    static size_t nextPieceSize (size_t pieceSize) { return juce::jlimit (firstPieceSize, largestPieceSize, 2 * pieceSize); }

private:
    struct Callbacks;

    bool parse (const char* data, size_t size, bool isFinal);
    void refuse();

    void startElement (const char* name, const char** attributes);
    void endElement();
    void characters (const char* text, int length);
    void startCdata();
    void endCdata();

    bool countNode();
    bool acceptName (const char* name);
    bool endTextRun();
    void keepText();
    void addChild (std::unique_ptr<juce::XmlElement> child);
    void appendText (std::string& kept, const char* text, size_t length);
    juce::String cutValue (const char* value) const;

    Limits limits;
    Selection* selection = nullptr;
    void* parser = nullptr;
    bool started = false, refused = false;
    size_t total = 0, nodes = 0, textUsed = 0;

    std::unique_ptr<juce::XmlElement> root;

    // An open element that is kept, and where its children start in `children`.
    struct OpenElement
    {
        juce::XmlElement* element;
        size_t firstChild;
    };

    // The open elements that are kept (the deepest last); elements inside one that is not kept
    // are only counted.
    std::vector<OpenElement> openKept;
    // The children of the open elements so far, in document order, each open element's after
    // its parent's: handed to the element when it ends.
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    int depth = 0, unkeptFrom = 0;
    bool inCdata = false, textRunHasContent = false;
    // The bytes fed before the parser is made, the text of the open element, the open CDATA section.
    std::string head, text, cdata;
    std::unordered_set<std::string> distinctNames;
    juce::String declaredEncoding, unreadEncoding;
};
} // namespace tables
