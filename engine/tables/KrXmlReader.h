#pragma once

#include <JuceHeader.h>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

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
    // Distinct tag and attribute names, counted only when asked (it costs a lookup per name):
    // the framework keeps attribute names in a sorted pool where a new one costs a move of the
    // pool, so a document of a million names would take minutes. Ours have about 130.
    size_t maxDistinctNames = 0;
    // Attribute values longer than this are cut (after a whole character): far above any value
    // of ours (names, paths, device names).
    size_t maxAttributeValueBytes = 16 * 1024;
};

// Reads one XML document from outside with libexpat, fed in pieces as it is read, and builds the
// framework's tree from it. Expat checks the bytes (strict UTF-8, or UTF-16 after a byte order
// mark; well-formedness as a whole); the reader refuses on top what no document of ours holds: a
// document type declaration (whose entities could grow without end), nesting, size, elements and
// attributes beyond the limits. Processing instructions and comments are skipped.
//
// The tree is the one the framework's own parser makes of a document it reads: text between
// markup (comments and instructions left out) becomes one text element unless it is only white
// space, and each CDATA section one of its own.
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

    // A whole document in memory.
    static std::unique_ptr<juce::XmlElement> read (const char* data, size_t size, const Limits& limits = {});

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
    void keepText();
    void appendText (std::string& kept, const char* text, size_t length);
    juce::String cutValue (const char* value) const;

    Limits limits;
    Selection* selection = nullptr;
    void* parser = nullptr;
    bool started = false, refused = false;
    size_t total = 0, nodes = 0, textUsed = 0;

    std::unique_ptr<juce::XmlElement> root;
    // The open elements that are kept (the deepest last); elements inside one that is not kept
    // are only counted.
    juce::Array<juce::XmlElement*> openKept;
    int depth = 0, unkeptFrom = 0;
    bool inCdata = false;
    // The bytes fed before the parser is made, the text of the open element, the open CDATA section.
    std::string head, text, cdata;
    std::unordered_set<std::string> distinctNames;
};
} // namespace tables
