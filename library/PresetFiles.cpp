#include "library/PresetFiles.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrPresetNames.h"
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace library
{
namespace
{
using tables::KrXmlCheck;

// What the scan keeps of a preset file as the reader's check passes over it: the root's name,
// author and favourite flag, and the root's first description, written out as a small document
// of their own for the framework's parser. What it keeps is bounded (each value to the reader's
// cut, the description to descriptionBytes), whatever the file holds; once the description has
// passed it stops listening, and the check goes on alone to the end of the file.
class PresetHead : public KrXmlCheck::Listener
{
public:
    explicit PresetHead (KrXmlCheck& checkToFollow) : check (checkToFollow) { check.setListener (this); }

    // The kept document, once the check has passed the whole file.
    std::unique_ptr<juce::XmlElement> parse() const
    {
        return complete ? juce::parseXML (juce::String::fromUTF8 (document.data(), (int) document.size())) : nullptr;
    }

    void elementStarted (int depth, std::string_view name) override
    {
        elementDepth = depth;

        if (depth == 1)
        {
            document = "<r";
        }
        else if (inDescription)
        {
            // Elements inside the description keep their place (the framework's text nodes end
            // at them), not their names or attributes.
            document += "<e";
        }
        else if (depth == 2 && ! descriptionSeen && isDescriptionTag (name))
        {
            document += "<description";
            descriptionSeen = inDescription = true;
            descriptionDepth = depth;
        }
    }

    void attributeStarted (std::string_view name) override
    {
        keepingValue = valueOpen = elementDepth == 1 && isKeptAttribute (name) && keptAttributes.insert (std::string (name)).second;
        valueRoom = tables::maxAttributeValueBytes;

        if (valueOpen)
            document.append (" ").append (name).append ("=\"");
    }

    void attributeValue (std::string_view piece) override
    {
        // A value quoted with apostrophes may hold quotation marks.
        if (keepingValue)
            keepingValue = appendCut (piece, valueRoom, true);
    }

    void attributeEnded() override
    {
        if (valueOpen)
            document += '"';

        keepingValue = valueOpen = false;
    }

    void startTagEnded (bool emptyElement) override
    {
        endsAtOnce = emptyElement;

        if (elementDepth == 1 || inDescription)
            document += emptyElement ? "/>" : ">";
    }

    void elementEnded (int depth) override
    {
        const auto wasEmpty = std::exchange (endsAtOnce, false);
        elementDepth = depth - 1;

        if (depth == 1)
            finish (wasEmpty ? "" : "</r>");
        else if (inDescription && depth == descriptionDepth)
            finish (wasEmpty ? "</r>" : "</description></r>");
        else if (inDescription && ! wasEmpty)
            document += "</e>";
    }

    void text (std::string_view piece) override
    {
        if (inDescription && ! appendCut (piece, descriptionRoom, false))
            cutDescription();
    }

    void cdataStarted() override
    {
        if (inDescription)
            document += "<![CDATA[";

        inCdata = true;
    }

    void cdata (std::string_view piece) override
    {
        if (inDescription && ! appendCut (piece, descriptionRoom, false))
            cutDescription();
    }

    void cdataEnded() override
    {
        if (inDescription)
            document += "]]>";

        inCdata = false;
    }

    void processingInstruction() override
    {
        // The framework's text nodes end at one.
        if (inDescription)
            document += "<?p?>";
    }

private:
    static bool isKeptAttribute (std::string_view name) { return name == "name" || name == "author" || name == "favorite"; }

    // The framework finds a child by its tag in any letter case.
    static bool isDescriptionTag (std::string_view name)
    {
        return name.size() >= (size_t) descriptionTag.length() && name.size() <= 4 * (size_t) descriptionTag.length()
               && juce::String::fromUTF8 (name.data(), (int) name.size()).equalsIgnoreCase (descriptionTag);
    }

    // Appends a piece of a value or text within the room left: a reference whole or not at
    // all, a plain piece cut after a whole UTF-8 sequence. False once the room is used up.
    bool appendCut (std::string_view piece, size_t& room, bool escapeQuotes)
    {
        auto size = juce::jmin (piece.size(), room);

        if (size < piece.size())
        {
            if (piece.front() == '&')
                size = 0;

            while (size > 0 && (static_cast<unsigned char> (piece[size]) & 0xC0) == 0x80)
                --size;
        }

        for (auto c : piece.substr (0, size))
        {
            if (escapeQuotes && c == '"')
                document += "&quot;";
            else
                document += c;
        }

        room -= size;
        return size == piece.size();
    }

    // The description ends where its room does: what is open in it is closed.
    void cutDescription()
    {
        juce::String closing (inCdata ? "]]>" : "");

        for (auto depth = elementDepth; depth > descriptionDepth; --depth)
            closing << "</e>";

        finish (closing + "</description></r>");
    }

    void finish (const juce::String& closing)
    {
        document += closing.toStdString();
        complete = true;
        inDescription = false;
        check.setListener (nullptr);
    }

    // What a description may take of the file: far more than the description field shows.
    static constexpr size_t descriptionBytes = 16 * 1024;

    KrXmlCheck& check;
    std::string document;
    std::set<std::string> keptAttributes;
    size_t valueRoom = 0, descriptionRoom = descriptionBytes;
    int elementDepth = 0, descriptionDepth = 0;
    bool keepingValue = false, valueOpen = false, endsAtOnce = false;
    bool descriptionSeen = false, inDescription = false, inCdata = false, complete = false;
};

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

    // Any well-formed document is listed with what it carries, whatever its root tag; the name
    // is cleaned, as it may become a file name (a duplicate, a rename). The file is read once,
    // through the check every document from outside passes, keeping only what the entry needs:
    // what a file can make the lists hold, and the browser lay out, is bounded.
    // The scan does not count distinct names (a lookup per name would cost more than the rest of
    // the check): a file with too many is listed, and refused when it is loaded or edited.
    auto limits = tables::outsideDocumentLimits();
    limits.maxDistinctNames = 0;
    KrXmlCheck check (limits);
    PresetHead head (check);

    if (! tables::readRegularFile (file, limits.maxBytes, [&check] (const char* data, size_t size) { return check.feed (data, size); })
        || ! check.finish())
        return item;

    if (auto root = head.parse())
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
