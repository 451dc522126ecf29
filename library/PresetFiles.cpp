#include "library/PresetFiles.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrPresetNames.h"
#include <algorithm>
#include <string>
#include <string_view>

namespace library
{
namespace
{
// Attribute values longer than this are cut before parsing: the framework's parser appends each
// character reference of a value to a growing string, at a cost that grows with the square of
// the value's length. Far above any name, author or flag a scan reads.
constexpr size_t maxAttributeValueBytes = 16 * 1024;

// Where a value longer than the limit is cut: never inside a UTF-8 sequence or a reference.
size_t safeCutPoint (std::string_view value)
{
    auto cut = maxAttributeValueBytes;

    while (cut > 0 && (static_cast<unsigned char> (value[cut]) & 0xC0) == 0x80)
        --cut;

    if (cut == 0)
        return 0;

    if (const auto reference = value.rfind ('&', cut - 1); reference != std::string_view::npos)
        if (const auto end = value.find (';', reference); end == std::string_view::npos || end >= cut)
            cut = reference;

    return cut;
}

// The document with every attribute value cut to maxAttributeValueBytes; everything else is
// copied as it is. One pass: comments, CDATA, processing instructions and text are copied
// whole, and quotes count only inside tags.
std::string withLongAttributeValuesCut (std::string_view xml)
{
    constexpr auto npos = std::string_view::npos;
    std::string out;
    out.reserve (xml.size());
    size_t i = 0;

    const auto startsWith = [&] (std::string_view s) { return xml.compare (i, s.size(), s) == 0; };
    const auto copyUpTo = [&] (size_t end) {
        out.append (xml.substr (i, end - i));
        i = end;
    };
    const auto copyThrough = [&] (std::string_view terminator) {
        const auto found = xml.find (terminator, i);
        copyUpTo (found == npos ? xml.size() : found + terminator.size());
    };

    while (i < xml.size())
    {
        if (xml[i] != '<')
            copyUpTo (std::min (xml.find ('<', i), xml.size()));
        else if (startsWith ("<!--"))
            copyThrough ("-->");
        else if (startsWith ("<![CDATA["))
            copyThrough ("]]>");
        else if (startsWith ("<?"))
            copyThrough ("?>");
        else if (startsWith ("<!"))
            copyThrough (">");
        else
            for (out += xml[i++]; i < xml.size();)
            {
                const auto c = xml[i];

                if (c != '"' && c != '\'')
                {
                    out += c;
                    ++i;

                    if (c == '>')
                        break;

                    continue;
                }

                const auto close = std::min (xml.find (c, i + 1), xml.size());
                auto value = xml.substr (i + 1, close - i - 1);

                if (value.size() > maxAttributeValueBytes)
                    value = value.substr (0, safeCutPoint (value));

                out += c;
                out.append (value);

                if (close < xml.size())
                    out += c;

                i = std::min (close + 1, xml.size());
            }
    }

    return out;
}

juce::String asText (const std::string& utf8) { return juce::String::fromUTF8 (utf8.data(), (int) utf8.size()); }

// The text of a preset file up to its chord set, read in chunks: a scan needs the header and
// the description, not the chord set, which is the bulk of the file. Empty when the file has
// no chord set element (then the whole file is parsed).
juce::String readTextBeforeChordSet (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    constexpr std::string_view marker { "<chordsModel" };
    juce::MemoryBlock text;
    char chunk[4096];

    for (;;)
    {
        const auto read = in.read (chunk, (int) sizeof (chunk));

        if (read <= 0)
            return {};

        const auto searchFrom = text.getSize() > marker.size() ? text.getSize() - marker.size() : 0;
        text.append (chunk, (size_t) read);
        const std::string_view bytes (static_cast<const char*> (text.getData()), text.getSize());
        const auto found = bytes.find (marker, searchFrom);

        if (found != std::string_view::npos)
            return asText (withLongAttributeValuesCut (bytes.substr (0, found)));
    }
}

// The whole file as a document (the scan's slow way, for files that are no plain preset).
std::unique_ptr<juce::XmlElement> parseWholeFile (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    return juce::parseXML (asText (withLongAttributeValuesCut ({ text.toRawUTF8(), text.getNumBytesAsUTF8() })));
}

// Whether the file's last bytes are the close tag of its root ("</tag>", blanks allowed): a file
// cut off anywhere, by a copy or a write that stopped, is not. Reads only the file's tail.
bool endsWithCloseTag (const juce::File& file, const juce::String& tag)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    constexpr juce::int64 tailSize = 4096;
    in.setPosition (juce::jmax ((juce::int64) 0, in.getTotalLength() - tailSize));
    juce::MemoryBlock tail;
    in.readIntoMemoryBlock (tail);

    std::string_view text (static_cast<const char*> (tail.getData()), tail.getSize());
    const auto dropTrailingBlanks = [&text] {
        // XML's blanks; bytes of longer UTF-8 sequences are never among them.
        while (! text.empty() && std::string_view (" \t\r\n").find (text.back()) != std::string_view::npos)
            text.remove_suffix (1);
    };
    const auto dropSuffix = [&text] (std::string_view suffix) {
        if (text.size() < suffix.size() || text.substr (text.size() - suffix.size()) != suffix)
            return false;

        text.remove_suffix (suffix.size());
        return true;
    };

    dropTrailingBlanks();

    if (! dropSuffix (">"))
        return false;

    dropTrailingBlanks();
    return dropSuffix (tag.toRawUTF8()) && dropSuffix ("</");
}

// The root element of a preset file with the children that come before the chord set. Falls
// back to the whole document when the cut does not parse, misses the description, or the file
// does not end as a whole document does (then only a complete document is listed).
std::unique_ptr<juce::XmlElement> parsePresetHeader (const juce::File& file)
{
    const auto header = readTextBeforeChordSet (file);

    if (header.isNotEmpty())
        if (const auto outer = juce::XmlDocument (header).getDocumentElement (true))
            if (auto root = juce::parseXML (header + "</" + outer->getTagName() + ">");
                root != nullptr && root->getChildByName (descriptionTag) != nullptr
                && endsWithCloseTag (file, root->getTagName()))
                return root;

    return parseWholeFile (file);
}

// Lines end at "\r\n", "\n" or "\r", as the description field counts them.
bool isLineEnd (juce::juce_wchar c) { return c == '\n' || c == '\r'; }
} // namespace

juce::String cutDescription (const juce::String& text)
{
    auto cut = text.substring (0, maxDescriptionCharacters);
    int lines = 1;
    int index = 0;

    for (auto p = cut.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        if (! isLineEnd (c))
            continue;

        if (lines == maxDescriptionLines)
            return cut.substring (0, index);

        ++lines;

        if (c == '\r' && *p == '\n')
        {
            ++p;
            ++index;
        }
    }

    return cut;
}

KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file)
{
    KrLibraryManager::KrPresetItemWithOptions item;

    // Any complete document is listed with what it carries, whatever its root tag; the name is
    // cleaned, as it may become a file name (a duplicate, a rename). What a file can make the
    // lists hold, and the browser lay out, is bounded.
    if (auto root = parsePresetHeader (file))
    {
        item.name = KrPresetNames::cutToReadLimit (KrPresetNames::clean (root->getStringAttribute ("name")));
        item.author = KrPresetNames::cutToReadLimit (KrPresetNames::cleanAuthor (root->getStringAttribute ("author")));
        item.favorite = root->getBoolAttribute ("favorite", false);

        if (auto* description = root->getChildByName (descriptionTag))
            item.description = cutDescription (description->getAllSubText());
    }

    return item;
}

juce::Array<juce::File> presetFilesUnder (const juce::File& folder)
{
    struct Found
    {
        int depth;
        juce::String path;
    };

    std::vector<Found> found;

    if (folder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*",
                                                                juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                                juce::File::FollowSymlinks::noCycles))
            if (KrPresetNames::isPresetFile (entry.getFile()))
            {
                const auto path = entry.getFile().getFullPathName();
                found.push_back ({ path.retainCharacters ("/").length(), path });
            }

    std::sort (found.begin(), found.end(), [] (const Found& a, const Found& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.path.compare (b.path) < 0;
    });

    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) found.size());

    for (const auto& f : found)
        files.add (juce::File (f.path));

    return files;
}

bool hasPresetTag (const juce::XmlElement* root)
{
    return root != nullptr && root->getTagName().equalsIgnoreCase (KrIds::presetTag);
}
} // namespace library
