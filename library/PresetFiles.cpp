#include "library/PresetFiles.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrPresetNames.h"
#include <algorithm>
#include <string_view>

namespace library
{
namespace
{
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
            return juce::String::fromUTF8 (bytes.data(), (int) found);
    }
}

// The root element of a preset file with the children that come before the chord set. Falls
// back to the whole document when the cut does not parse or misses the description.
std::unique_ptr<juce::XmlElement> parsePresetHeader (const juce::File& file)
{
    const auto header = readTextBeforeChordSet (file);

    if (header.isNotEmpty())
        if (const auto outer = juce::XmlDocument (header).getDocumentElement (true))
            if (auto root = juce::parseXML (header + "</" + outer->getTagName() + ">");
                root != nullptr && root->getChildByName (descriptionTag) != nullptr)
                return root;

    return juce::parseXML (file);
}
} // namespace

KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file)
{
    KrLibraryManager::KrPresetItemWithOptions item;

    // Any parseable file is listed with what it carries, whatever its root tag; the name is
    // cleaned, as it may become a file name (a duplicate, a rename).
    if (auto root = parsePresetHeader (file))
    {
        item.name = KrPresetNames::clean (root->getStringAttribute ("name"));
        item.author = KrPresetNames::cleanAuthor (root->getStringAttribute ("author"));
        item.favorite = root->getBoolAttribute ("favorite", false);

        if (auto* description = root->getChildByName (descriptionTag))
            item.description = description->getAllSubText();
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
