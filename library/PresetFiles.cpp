#include "library/PresetFiles.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrPresetFileIndex.h"
#include "library/KrPresetNames.h"
#include "library/LibraryFiles.h"
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace library
{
namespace
{
// What the scan keeps of a preset file: the root's name, author and favourite flag, and the
// root's first description with what it holds (the text of every element in it), up to
// descriptionBytes of text. Whatever the file holds, that is all the tree gets, under names of
// its own made once (the framework's pool of names is one lock for every thread that reads).
class PresetHead : public tables::KrXmlReader::Selection
{
public:
    bool keepsElement (int depth, std::string_view name, juce::Identifier& tag) override
    {
        // Below the root only the first description is kept, so an element deeper down is in it.
        tag = depth == 1 ? names().root : names().inDescription;

        if (depth != 2)
            return true;

        if (descriptionSeen || ! isDescriptionTag (name))
            return false;

        descriptionSeen = true;
        tag = names().description;
        return true;
    }

    const juce::Identifier* keepsAttribute (int depth, std::string_view name) override
    {
        if (depth != 1)
            return nullptr;

        for (const auto* kept : { &names().name, &names().author, &names().favorite })
            if (name == kept->toString().toRawUTF8())
                return kept;

        return nullptr;
    }

    bool keepsTextAt (int depth) override { return depth > 1; }
    size_t textRoom() const override { return descriptionBytes; }

private:
    // The framework finds a child by its tag in any letter case.
    static bool isDescriptionTag (std::string_view name)
    {
        return name.size() >= (size_t) descriptionTag.length() && name.size() <= 4 * (size_t) descriptionTag.length()
               && juce::String::fromUTF8 (name.data(), (int) name.size()).equalsIgnoreCase (descriptionTag);
    }

    struct Names
    {
        const juce::Identifier root { "r" }, inDescription { "e" }, description { descriptionTag }, name { "name" },
            author { "author" }, favorite { "favorite" };
    };

    static const Names& names()
    {
        static const Names made;
        return made;
    }

    // What a description may take of the file: far more than the description field shows.
    static constexpr size_t descriptionBytes = 16 * 1024;

    bool descriptionSeen = false;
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

namespace
{
// The name of an entry that no document names: the file's own, as a typed name would be cleaned.
juce::String nameAfter (const juce::File& file)
{
    return KrPresetNames::cutToReadLimit (KrPresetNames::clean (file.getFileNameWithoutExtension()));
}

ListedEntry entryNamedAfter (const juce::File& file)
{
    ListedEntry listed;
    listed.namedAfterFile = true;

    // A file that has gone since it was listed is no entry at all.
    if (file.exists())
        listed.preset.name = nameAfter (file);

    return listed;
}

ListedEntry entryOfDocument (const juce::XmlElement& root, const juce::File& file)
{
    ListedEntry listed;
    listed.isDocument = true;
    auto& item = listed.preset;
    item.name = KrPresetNames::cutToReadLimit (KrPresetNames::clean (root.getStringAttribute ("name")));
    item.author = KrPresetNames::cutToReadLimit (KrPresetNames::cleanAuthor (root.getStringAttribute ("author")));
    item.favorite = root.getBoolAttribute ("favorite", false);

    if (auto* description = root.getChildByName (descriptionTag))
        item.description = cutDescription (description->getAllSubText());

    if (item.name.isEmpty())
    {
        item.name = nameAfter (file);
        listed.namedAfterFile = true;
    }

    return listed;
}
} // namespace

ListedEntry readListedEntry (const juce::File& file)
{
    // Any well-formed document is listed with what it carries, whatever its root tag; the name
    // is cleaned, as it may become a file name (a duplicate, a rename). The file is read once,
    // by the reader every document from outside passes, keeping only what the entry needs: what
    // a file can make the lists hold, and the browser lay out, is bounded.
    // The scan does not count distinct names (the tree it keeps has names of its own, and a
    // lookup per name would cost more than the rest of the reading): a file with too many is
    // listed, and refused when it is loaded or edited.
    auto limits = tables::outsideDocumentLimits();
    limits.maxDistinctNames = 0;
    PresetHead head;
    tables::KrXmlReader reader (limits, &head);

    if (! tables::readRegularFile (file, limits.maxBytes, [&reader] (const char* data, size_t size) { return reader.feed (data, size); }))
        return entryNamedAfter (file);

    const auto root = reader.finish();
    return root != nullptr ? entryOfDocument (*root, file) : entryNamedAfter (file);
}

KrLibraryManager::KrPresetItemWithOptions readPresetEntry (const juce::File& file)
{
    return readListedEntry (file).preset;
}

KrLibraryManager::KrPresetItemWithOptions entryOf (const juce::XmlElement& root, const juce::File& file)
{
    return entryOfDocument (root, file).preset;
}

std::optional<juce::String> presetNameIn (const juce::File& file)
{
    auto listed = readListedEntry (file);
    return listed.isDocument ? std::optional<juce::String> (std::move (listed.preset.name)) : std::nullopt;
}

juce::String whyNotReplaced (const juce::File& target, const juce::String& name)
{
    if (target.isDirectory())
        return "a folder of that name is in the way";

    if (! target.exists())
        return {};

    if (const auto held = presetNameIn (target))
        return *held == name ? juce::String() : "it holds the preset \"" + *held + "\", which is never replaced by another";

    return "it is no preset Velamor reads (" + whyNoDocument (target) + ") and is never replaced";
}

juce::Array<juce::File> presetFilesUnder (const juce::File& folder)
{
    return KrPresetFileIndex::of (folder).takeFiles();
}

bool hasPresetTag (const juce::XmlElement* root)
{
    return root != nullptr && root->getTagName().equalsIgnoreCase (KrIds::presetTag);
}
juce::String noFileFor (const juce::String& name)
{
    return "no file holding the preset \"" + name + "\" is in this folder or below it";
}

juce::String holdsAnother (const juce::String& held)
{
    return "it holds the preset \"" + held + "\" now";
}
} // namespace library
