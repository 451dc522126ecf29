#include "engine/tables/KrXmlReader.h"
#include <algorithm>
#include <cstring>
#include <expat.h>
#include <limits>
#include <type_traits>
#include <utility>

namespace tables
{
namespace
{
XML_Parser parserOf (void* p) { return static_cast<XML_Parser> (p); }

// The length of the first `room` bytes of valid UTF-8 text cut after a whole character.
size_t cutAfterWholeCharacter (const char* text, size_t length, size_t room)
{
    if (length <= room)
        return length;

    auto cut = room;

    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xC0) == 0x80)
        --cut;

    return cut;
}

bool startsWithUtf16ByteOrderMark (const std::string& head)
{
    return head.size() >= 2
           && ((head[0] == '\xff' && head[1] == '\xfe') || (head[0] == '\xfe' && head[1] == '\xff'));
}

// Windows-1252 from the byte 0x80 to 0x9F (from 0xA0 up each byte is its own code point, as in
// ISO-8859-1). The five bytes it leaves undefined are the control characters of those values, as
// browsers read them.
constexpr char32_t windows1252From0x80[32] { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                             0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

// Names that documents declare (hand-edited files above all) for encodings of one byte a
// character the parser does not know by itself: windows-1252, and ISO-8859-1 under names other
// than that one. Outside 0x80 to 0x9F both take each byte as its own code point.
constexpr const char* windows1252Names[] { "windows-1252", "cp1252", "x-cp1252" };
constexpr const char* latin1Names[] { "latin1", "latin-1", "l1", "iso8859-1", "iso_8859-1", "iso88591", "cp819", "ibm819" };

template <size_t numNames>
bool isOneOf (const char* name, const char* const (&names)[numNames])
{
    return std::any_of (std::begin (names), std::end (names), [name] (const char* known) { return juce::String (known).equalsIgnoreCase (juce::String::fromUTF8 (name)); });
}

// Whether text holds more than XML's white space (space, tab, CR, LF).
bool hasContent (const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            return true;

    return false;
}

// The framework's element adds an attribute by walking its list of attributes to the end (to
// replace one of the same name), so an element of n attributes would take the square of n. Expat
// has refused a name given twice, so the reader appends each attribute where the list ends, as
// the framework's own parser does. The list is private: it is reached through an explicit
// instantiation, which the language exempts from access checks.
struct ElementAttributes
{
    friend auto attributeListOf (ElementAttributes);
};

template <auto list>
struct ExposedAttributeList
{
    friend auto attributeListOf (ElementAttributes) { return list; }
};

template struct ExposedAttributeList<&juce::XmlElement::attributes>;

class AttributeAppender
{
public:
    // The element must have no attributes yet.
    explicit AttributeAppender (juce::XmlElement& element) : end (element.*attributeListOf (ElementAttributes {})) {}

    void append (const juce::Identifier& name, const juce::String& value) { end.append (new Node (name, value)); }

private:
    using List = std::remove_reference_t<decltype (std::declval<juce::XmlElement&>().*attributeListOf (ElementAttributes {}))>;
    using Node = std::remove_pointer_t<decltype (std::declval<List&>().get())>;

    typename List::Appender end;
};
} // namespace

struct KrXmlReader::Callbacks
{
    static KrXmlReader& of (void* userData) { return *static_cast<KrXmlReader*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        of (userData).startElement (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*) { of (userData).endElement(); }

    static void XMLCALL characters (void* userData, const XML_Char* text, int length)
    {
        of (userData).characters (text, length);
    }

    static void XMLCALL startCdata (void* userData) { of (userData).startCdata(); }
    static void XMLCALL endCdata (void* userData) { of (userData).endCdata(); }

    // An encoding the parser does not know by itself: read when it is one byte a character and
    // known here, refused otherwise (the reader keeps its name, to say why).
    static int XMLCALL unknownEncoding (void* userData, const XML_Char* name, XML_Encoding* info)
    {
        const auto windows1252 = isOneOf (name, windows1252Names);

        if (! windows1252 && ! isOneOf (name, latin1Names))
        {
            of (userData).unreadEncoding = juce::String::fromUTF8 (name);
            return XML_STATUS_ERROR;
        }

        for (int byte = 0; byte < 256; ++byte)
            info->map[byte] = windows1252 && byte >= 0x80 && byte < 0xa0 ? (int) windows1252From0x80[byte - 0x80] : byte;

        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    // The declared encoding, kept in case the bytes turn out not to be in it.
    static void XMLCALL declaration (void* userData, const XML_Char*, const XML_Char* encoding, int)
    {
        if (encoding != nullptr)
            of (userData).declaredEncoding = juce::String::fromUTF8 (encoding);
    }

    // No document of ours has a document type, and its entities are the one way a small
    // document grows without end.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }
};

KrXmlReader::KrXmlReader (const Limits& limitsToUse, Selection* selectionToUse)
    : limits (limitsToUse), selection (selectionToUse)
{
}

KrXmlReader::~KrXmlReader()
{
    if (parser != nullptr)
        XML_ParserFree (parserOf (parser));
}

std::unique_ptr<juce::XmlElement> KrXmlReader::read (const char* data, size_t size, const Limits& limits)
{
    KrXmlReader reader (limits);

    for (size_t at = 0, piece = firstPieceSize; at < size && reader.feed (data + at, std::min (piece, size - at)); piece = nextPieceSize (piece))
        at += piece;

    return reader.finish();
}

bool KrXmlReader::feed (const char* data, size_t size)
{
    if (refused || size == 0)
        return ! refused;

    total += size;

    if (total > limits.maxBytes || data == nullptr)
    {
        refuse();
        return false;
    }

    if (! started)
    {
        // The first two bytes tell whether the document is UTF-16 (after a byte order mark).
        const auto taken = std::min (size, 2 - head.size());
        head.append (data, taken);
        data += taken;
        size -= taken;

        if (head.size() < 2)
            return true;

        if (! parse (nullptr, 0, false))
            return false;
    }

    return parse (data, size, false);
}

std::unique_ptr<juce::XmlElement> KrXmlReader::finish()
{
    if (! refused && total == 0)
        refuse();

    if (refused || ! parse (nullptr, 0, true) || refused || root == nullptr)
        return nullptr;

    return std::move (root);
}

bool KrXmlReader::parse (const char* data, size_t size, bool isFinal)
{
    if (refused)
        return false;

    if (! started)
    {
        // Expat honours the declared encoding (UTF-8, UTF-16, ISO-8859-1, US-ASCII) but for a
        // UTF-16 byte order mark, which the framework's parser read whatever the declaration
        // says (editors that save UTF-16 keep the "UTF-8" of the declaration they were given).
        auto* p = XML_ParserCreate (startsWithUtf16ByteOrderMark (head) ? "UTF-16" : nullptr);

        if (p == nullptr)
        {
            refuse();
            return false;
        }

        parser = p;
        started = true;
        XML_SetUserData (p, this);
        XML_SetElementHandler (p, Callbacks::startElement, Callbacks::endElement);
        XML_SetCharacterDataHandler (p, Callbacks::characters);
        XML_SetCdataSectionHandler (p, Callbacks::startCdata, Callbacks::endCdata);
        XML_SetStartDoctypeDeclHandler (p, Callbacks::startDoctype);
        XML_SetXmlDeclHandler (p, Callbacks::declaration);
        XML_SetUnknownEncodingHandler (p, Callbacks::unknownEncoding, this);

        const auto first = std::exchange (head, {});

        if (! first.empty() && ! parse (first.data(), first.size(), false))
            return false;
    }

    if (size == 0 && ! isFinal)
        return true;

    const auto status = XML_Parse (parserOf (parser), data, (int) size, isFinal ? XML_TRUE : XML_FALSE);

    if (status != XML_STATUS_OK)
    {
        refused = true;

        // Declared, but not what the bytes are (UTF-16 over bytes of one byte a character).
        if (XML_GetErrorCode (parserOf (parser)) == XML_ERROR_INCORRECT_ENCODING && unreadEncoding.isEmpty())
            unreadEncoding = declaredEncoding.isNotEmpty() ? declaredEncoding : juce::String ("(undeclared)");
    }

    return ! refused;
}

void KrXmlReader::refuse()
{
    if (parser != nullptr && ! refused)
        XML_StopParser (parserOf (parser), XML_FALSE);

    refused = true;
}

bool KrXmlReader::countNode()
{
    if (++nodes <= limits.maxNodes)
        return true;

    refuse();
    return false;
}

bool KrXmlReader::acceptName (const char* name)
{
    if (limits.maxDistinctNames == 0)
        return true;

    distinctNames.emplace (name);

    if (distinctNames.size() <= limits.maxDistinctNames)
        return true;

    refuse();
    return false;
}

void KrXmlReader::startElement (const char* name, const char** attributes)
{
    // Expat may call once more after a stop.
    if (refused)
        return;

    if (! endTextRun() || ++depth > limits.maxDepth || ! countNode() || ! acceptName (name))
    {
        refuse();
        return;
    }

    for (auto** a = attributes; *a != nullptr; a += 2)
        if (! countNode() || ! acceptName (*a))
            return;

    if (unkeptFrom != 0)
        return;

    juce::Identifier tag;

    if (selection != nullptr && ! selection->keepsElement (depth, name, tag))
    {
        unkeptFrom = depth;
        return;
    }

    auto element = selection != nullptr ? std::make_unique<juce::XmlElement> (tag)
                                        : std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
    AttributeAppender appended (*element);

    for (auto** a = attributes; *a != nullptr; a += 2)
    {
        if (selection == nullptr)
            appended.append (juce::Identifier (juce::String::fromUTF8 (a[0])), cutValue (a[1]));
        else if (const auto* kept = selection->keepsAttribute (depth, a[0]))
            appended.append (*kept, cutValue (a[1]));
    }

    auto* opened = element.get();

    if (depth == 1)
    {
        root = std::move (element);
    }
    else
    {
        keepText();
        addChild (std::move (element));
    }

    openKept.push_back ({ opened, children.size() });
}

void KrXmlReader::endElement()
{
    if (refused || ! endTextRun())
        return;

    if (unkeptFrom == 0)
    {
        keepText();

        // The element takes its children, each put first in turn: the framework's element puts a
        // child first at once, where adding one at the end walks the children it has.
        const auto ended = openKept.back();
        openKept.pop_back();

        for (auto i = children.size(); i > ended.firstChild; --i)
            ended.element->prependChildElement (children[i - 1].release());

        children.resize (ended.firstChild);
    }
    else if (unkeptFrom == depth)
    {
        unkeptFrom = 0;
    }

    --depth;
}

void KrXmlReader::characters (const char* piece, int length)
{
    if (refused || depth == 0)
        return;

    // A run of text is a node, kept or not, but for one of white space only; a CDATA section
    // counts on its own.
    if (! inCdata && ! textRunHasContent)
        textRunHasContent = hasContent (piece, (size_t) length);

    if (unkeptFrom != 0 || (selection != nullptr && ! selection->keepsTextAt (depth)))
        return;

    appendText (inCdata ? cdata : text, piece, (size_t) length);
}

bool KrXmlReader::endTextRun()
{
    return ! std::exchange (textRunHasContent, false) || countNode();
}

void KrXmlReader::appendText (std::string& kept, const char* piece, size_t length)
{
    const auto room = selection != nullptr ? selection->textRoom() : std::numeric_limits<size_t>::max();
    const auto taken = cutAfterWholeCharacter (piece, length, room > textUsed ? room - textUsed : 0);
    kept.append (piece, taken);
    textUsed += taken;
}

void KrXmlReader::startCdata()
{
    // Each section is a text element of its own: one more node.
    if (refused || ! endTextRun() || ! countNode())
        return;

    if (unkeptFrom == 0 && depth > 0)
        keepText();

    inCdata = true;
}

void KrXmlReader::endCdata()
{
    if (refused)
        return;

    inCdata = false;

    if (unkeptFrom != 0 || depth == 0 || (selection != nullptr && ! selection->keepsTextAt (depth)))
        return;

    addChild (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (juce::String::fromUTF8 (cdata.data(), (int) cdata.size()))));
    cdata.clear();
}

void KrXmlReader::addChild (std::unique_ptr<juce::XmlElement> child)
{
    children.push_back (std::move (child));
}

void KrXmlReader::keepText()
{
    if (text.empty())
        return;

    // As the framework's parser does: text that is only white space is left out.
    auto kept = juce::String::fromUTF8 (text.data(), (int) text.size());
    text.clear();

    if (kept.containsNonWhitespaceChars())
        addChild (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (kept)));
}

juce::String KrXmlReader::cutValue (const char* value) const
{
    const auto length = std::strlen (value);
    return juce::String::fromUTF8 (value, (int) cutAfterWholeCharacter (value, length, limits.maxAttributeValueBytes));
}
} // namespace tables
