#include "engine/tables/KrXmlFiles.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// libFuzzer's target for the reader of XML documents from outside. Each input is read whole and
// in pieces split where the input's own bytes say, with and without a selection of what the tree
// keeps, and as the text of a host's state block; the results must agree, and a tree the reader
// gives must be written (as the writers write it) into a document it reads back the same.
namespace
{
using tables::KrXmlLimits;
using tables::KrXmlReader;

[[noreturn]] void broken (const char* invariant)
{
    std::fprintf (stderr, "XmlReaderFuzz: %s\n", invariant);
    std::abort();
}

// Keeps elements and attributes by their names' first byte and their depth, and little text: the
// parts of the reader a scan uses.
class SomeOfIt : public KrXmlReader::Selection
{
public:
    explicit SomeOfIt (unsigned char seed) : seed (seed) {}

    bool keepsElement (int depth, std::string_view name, juce::Identifier& tag) override
    {
        tag = depth == 1 ? root : inside;
        return depth == 1 || ((unsigned char) name.front() + depth + seed) % 3 != 0;
    }

    const juce::Identifier* keepsAttribute (int depth, std::string_view name) override
    {
        if (((unsigned char) name.front() + depth) % 2 != 0)
            return nullptr;

        kept = juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size()));
        return &kept;
    }

    bool keepsTextAt (int depth) override { return depth % 2 == 0; }
    size_t textRoom() const override { return (size_t) seed % 64; }

private:
    unsigned char seed;
    const juce::Identifier root { "r" }, inside { "e" };
    juce::Identifier kept;
};

// The input fed in pieces whose sizes (1 to 64 bytes) are the input's own bytes in turn.
std::unique_ptr<juce::XmlElement> readInPieces (const uint8_t* data, size_t size, const KrXmlLimits& limits,
                                                KrXmlReader::Selection* selection = nullptr)
{
    KrXmlReader reader (limits, selection);

    for (size_t at = 0, turn = 0; at < size; ++turn)
    {
        const auto piece = std::min (size - at, (size_t) 1 + data[turn % size] % 64);
        reader.feed (reinterpret_cast<const char*> (data) + at, piece);
        at += piece;
    }

    return reader.finish();
}

std::unique_ptr<juce::XmlElement> readWhole (const uint8_t* data, size_t size, const KrXmlLimits& limits,
                                             KrXmlReader::Selection* selection = nullptr)
{
    KrXmlReader reader (limits, selection);
    reader.feed (reinterpret_cast<const char*> (data), size);
    return reader.finish();
}

bool same (const std::unique_ptr<juce::XmlElement>& a, const std::unique_ptr<juce::XmlElement>& b)
{
    return a == nullptr ? b == nullptr : b != nullptr && a->isEquivalentTo (b.get(), false);
}

// An element as what a document written of it says: adjacent texts (a CDATA section beside
// text) are one, line ends in text are LF as XML reads them, text of blanks only is none.
void describe (const juce::XmlElement& element, std::string& out)
{
    out += "<" + element.getTagName().toStdString();

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto value = element.getAttributeValue (i).toStdString();
        out += " " + element.getAttributeName (i).toStdString() + "=" + std::to_string (value.size()) + ":" + value;
    }

    out += ">";
    juce::String text;

    const auto endText = [&] {
        const auto normal = text.replace ("\r\n", "\n").replace ("\r", "\n");

        if (normal.containsNonWhitespaceChars())
            out += "T" + std::to_string (normal.getNumBytesAsUTF8()) + ":" + normal.toStdString();

        text.clear();
    };

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            text += child->getText();
            continue;
        }

        endText();
        describe (*child, out);
    }

    endText();
    out += "</>";
}

std::string describe (const juce::XmlElement& element)
{
    std::string out;
    describe (element, out);
    return out;
}

void checkWrittenReadsBack (const juce::XmlElement& tree, const KrXmlLimits& limits)
{
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = tables::xmlTextToWrite (tree, format);
        const auto again = KrXmlReader::read (text.data(), text.size(), limits);

        if (again == nullptr)
            broken ("a tree the reader gave, as the writers write it, is refused");

        if (describe (*again) != describe (tree))
            broken ("a tree the reader gave, as the writers write it, reads back as another");
    }
}

juce::MemoryBlock stateBlockOf (const uint8_t* data, size_t size)
{
    juce::MemoryBlock block;
    tables::copyTextToStateBlock (reinterpret_cast<const char*> (data), size, block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto limits = tables::outsideDocumentLimits();
    const auto whole = readWhole (data, size, limits);

    if (! same (whole, readInPieces (data, size, limits)))
        broken ("the document read in pieces differs from the document read whole");

    if (whole != nullptr)
        checkWrittenReadsBack (*whole, limits);

    SomeOfIt wholeSelection (data[0]), piecesSelection (data[0]);

    if (! same (readWhole (data, size, limits, &wholeSelection), readInPieces (data, size, limits, &piecesSelection)))
        broken ("a selection read in pieces differs from the selection read whole");

    // As a host's state block: the text ends at its first NUL.
    const auto block = stateBlockOf (data, size);
    const auto* nul = static_cast<const uint8_t*> (std::memchr (data, 0, size));
    const auto fromBlock = tables::parseXmlStateBlock (block.getData(), (int) block.getSize());

    if (! same (fromBlock, nul == nullptr ? readWhole (data, size, limits) : readWhole (data, (size_t) (nul - data), limits)))
        broken ("the state block's document differs from its text read alone");

    // And the input as a whole state block, its header included.
    tables::parseXmlStateBlock (data, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
    return 0;
}
