#include "app/KrMidiMappingsManager.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "support/HostileDocuments.h"
#include "support/LibraryTestSupport.h"
#include "support/Watchdog.h"
#include <functional>
#include <set>

// Every reader of XML documents from outside, against documents nested 100,000 levels deep (what
// a shared project or a downloaded preset can carry), against bytes that the framework's own
// parser read wrongly, for ever or past the end of its string, and against shapes whose tree took
// minutes to build; and against the deepest document of ours each reads.
namespace
{
using Dest = KrDestinationsColours;
using testing_support::LibraryProcessorFixture;
using testing_support::LibraryTestOwner;
using testing_support::repeated;

// Where the root's start tag ends, after the declaration and anything before the root.
size_t afterRootTag (const std::string& document)
{
    auto start = document.find ('<');

    while (document[start + 1] == '?' || document[start + 1] == '!')
        start = document.find ('<', document.find ('>', start));

    return document.find ('>', start) + 1;
}

// The document with bytes inserted just inside its root.
std::string insideTheRoot (const std::string& document, const std::string& inserted)
{
    const auto at = afterRootTag (document);
    return document.substr (0, at) + inserted + document.substr (at);
}

// The document with `levels` elements nested one inside the other just inside its root.
std::string nestedInsideTheRoot (const std::string& document, int levels)
{
    return insideTheRoot (document, repeated ("<n>", levels) + repeated ("</n>", levels));
}

std::string withEntitiesHiddenInAComment (const std::string& document)
{
    const auto declarationEnd = document.rfind ("?>", afterRootTag (document));
    const auto at = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;
    const auto withComment = document.substr (0, at) + testing_support::documentTypeHiddenInAComment() + document.substr (at);
    return insideTheRoot (withComment, testing_support::referencesToTheHiddenEntity());
}

// The document (ASCII, as every document of ours is) in UTF-16, little-endian after a byte order
// mark, as an editor may save a hand-edited file.
std::string inUtf16 (const std::string& document)
{
    std::string out = "\xff\xfe";

    for (auto c : document)
        out += std::string { c, '\0' };

    return out;
}

// The framework's state block around a document, as a host stores it.
juce::MemoryBlock stateBlockOf (const std::string& document)
{
    juce::MemoryBlock block;
    tables::copyTextToStateBlock (document.data(), document.size(), block);
    return block;
}

std::string textOf (const juce::MemoryBlock& stateBlock)
{
    return { static_cast<const char*> (stateBlock.getData()) + 8, stateBlock.getSize() - 9 };
}

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
}

void write (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

// A factory preset (all of them are six levels deep, as deep as a preset gets) named "Ours".
std::string ourPreset()
{
    const auto& row = tables::factoryPresetFiles.front();
    int size = 0;
    const auto* data = tables::lookupEmbeddedResource (row.resourceName, size);
    return juce::String::fromUTF8 (data, size).replace ("name=\"" + tables::factoryPresetName (row) + "\"", "name=\"Ours\"").toStdString();
}

// A file's bytes, put back as they were when the object goes (also when there were none).
class KeptFile
{
public:
    explicit KeptFile (const juce::File& fileToKeep) : file (fileToKeep), existed (file.loadFileAsData (bytes)) {}

    ~KeptFile()
    {
        if (existed)
            file.replaceWithData (bytes.getData(), bytes.getSize());
        else
            file.deleteFile();
    }

private:
    juce::File file;
    juce::MemoryBlock bytes;
    bool existed;
};

struct OutsideDocuments : LibraryProcessorFixture
{
    // One reader: the deepest document of ours it reads, and whether it took a given document
    // (placed where it reads from) as that document says.
    struct Reader
    {
        const char* name;
        std::string ours;
        std::function<bool (const std::string& document)> takes;
    };

    juce::File presetFile() const { return folder / "Ours.krvl"; }

    void emptyTheLibrary()
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        library.rescanPresets();
        library.reset();
    }

    // The preset listed as "Ours" from its file, whose bytes then change behind the library's
    // back before an edit: an edit always reads the file again.
    int listedThenChanged (const std::string& document)
    {
        write (presetFile(), ourPreset());
        library.rescanPresets();
        write (presetFile(), document);
        return library.indexOfPresetWithName ("Ours");
    }

    bool presetFileHas (const juce::String& text) const { return presetFile().loadFileAsString().contains (text); }

    std::vector<Reader> presetReaders()
    {
        return {
            { "the library scan", ourPreset(), [this] (const std::string& document) {
                 write (presetFile(), document);
                 library.rescanPresets();
                 // A file it cannot read is listed under its file name, and without an author.
                 const auto* entry = library.findPresetWithName ("Ours");
                 return entry != nullptr && entry->author.isNotEmpty();
             } },
            { "a preset load", ourPreset(), [this] (const std::string& document) {
                 write (presetFile(), document);
                 library.loadPresetWithName ("Ours");
                 waitForLoads();
                 return library.getCurrentPresetName() == "Ours";
             } },
            { "the favourite's edit", ourPreset(), [this] (const std::string& document) {
                 listedThenChanged (document);
                 library.setPresetFavorite ("Ours");
                 return presetFileHas ("favorite=\"1\"");
             } },
            // A rename and a duplicate wait for the listing of the changed folder.
            { "a rename", ourPreset(), [this] (const std::string& document) {
                 testing_support::renameNow (library, listedThenChanged (document), "Renamed");
                 waitForLoads();
                 return (folder / "Renamed.krvl").existsAsFile();
             } },
            { "a duplicate", ourPreset(), [this] (const std::string& document) {
                 listedThenChanged (document);
                 testing_support::duplicateNow (library, "Ours");
                 waitForLoads();
                 return (folder / "Ours Copy.krvl").existsAsFile();
             } },
            { "the author's edit", ourPreset(), [this] (const std::string& document) {
                 library.setPresetAuthor (listedThenChanged (document), "Someone Else");
                 return presetFileHas ("author=\"Someone Else\"");
             } },
            { "the description's edit", ourPreset(), [this] (const std::string& document) {
                 library.setEditDescriptionActive (listedThenChanged (document), true);
                 library.setPresetDescription ("New words");
                 return presetFileHas ("New words");
             } },
        };
    }

    std::vector<Reader> lookReaders()
    {
        auto& look = owner.getLookManager();
        const auto lookFile = scratch / "Ours.krLook";
        const auto usesOurColours = [] (const KrLookManager& l) {
            return l.getStoredColour (Dest::background).getARGB() == 0xff112233u && l.getStoredColour (Dest::main).getARGB() == 0xff445566u;
        };

        // Written by the program itself, in our colours.
        look.setColouForDestination (Dest::background, juce::Colour (0xff112233));
        look.setColouForDestination (Dest::main, juce::Colour (0xff445566));
        look.exportLookFile (lookFile);
        const auto exportedLook = bytesOf (lookFile);

        LibraryTestOwner withDefaults (scratch / "appData");
        withDefaults.getLookManager().setColouForDestination (Dest::background, juce::Colour (0xff112233));
        withDefaults.getLookManager().setColouForDestination (Dest::main, juce::Colour (0xff445566));
        withDefaults.getLookManager().saveDefaultLook();
        const auto defaultLook = bytesOf (withDefaults.getLookManager().getDefaultLookFile());

        return {
            { "a look file's import", exportedLook, [&look, lookFile, usesOurColours] (const std::string& document) {
                 look.resetToFactoryColors();
                 write (lookFile, document);
                 look.loadLookFile (lookFile);
                 return usesOurColours (look);
             } },
            { "the default look file", defaultLook, [this, usesOurColours] (const std::string& document) {
                 write (scratch / "appData/lookDefault.krLook", document);
                 LibraryTestOwner next (scratch / "appData");
                 return usesOurColours (next.getLookManager())
                        && next.getLookManager().getDefaultColourForDestination (Dest::main).getARGB() == 0xff445566u;
             } },
        };
    }
};
} // namespace

TEST_F (OutsideDocuments, EveryReaderReadsOrRefusesWhatTheFrameworksParserReadWrongly)
{
    // Written by the program itself: the defaults file with update alerts off and this library,
    // and the host state of an instance of another size, with a MIDI mapping (six levels deep).
    const KeptFile keptDefaults (tables::getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx"));
    owner.setUpdateAlertActive (false);
    const auto defaultsFile = tables::getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    const auto ourDefaults = bytesOf (defaultsFile);
    owner.setUpdateAlertActive (true);

    testing_support::setSizeAndMappingToKeep (owner);
    juce::MemoryBlock ourState;
    processor.getStateInformation (ourState);

    auto readers = presetReaders();

    for (auto& r : lookReaders())
        readers.push_back (std::move (r));

    readers.push_back ({ "the defaults file", ourDefaults, [this, defaultsFile] (const std::string& document) {
                            write (defaultsFile, document);
                            KrProcessor next;
                            return ! next.getManager().updateAlertActive && next.getManager().getLibraryManager().getLibraryPath() == folder;
                        } });
    readers.push_back ({ "the host state", textOf (ourState), [] (const std::string& document) {
                            KrProcessor next;
                            const auto block = stateBlockOf (document);
                            next.setStateInformation (block.getData(), (int) block.getSize());
                            return testing_support::keepsSizeAndMapping (next.getManager());
                        } });

    // What each reader is given, made from its own document, and whether it takes it: the
    // framework's parser looped for ever, crashed, grew without end or read past its string.
    const struct
    {
        const char* name;
        std::function<std::string (const std::string&)> make;
        bool taken;
        // A host keeps the state as the framework's block of UTF-8, never in another encoding.
        bool forFilesOnly = false;
    } documents[] {
        { "ours", [] (const std::string& ours) { return ours; }, true },
        { "ours in UTF-16", inUtf16, true, true },
        { "nested 100,000 levels", [] (const std::string& ours) { return nestedInsideTheRoot (ours, 100000); }, false },
        { "an instruction followed by text", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::instructionsFollowedByText()); }, true },
        { "markup hidden in broken UTF-8", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::markupHiddenInBrokenUtf8()); }, false },
        { "entities hidden behind broken UTF-8", withEntitiesHiddenInAComment, false },
        { "lead bytes without their sequence", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::leadBytesWithoutTheirSequence()); }, false },
        { "a lone continuation byte before a child", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::continuationByteBeforeAChild()); }, false },

        // Shapes whose tree took the square of its size to build (minutes for some), within the
        // limits and beyond them: a run of text is a node as an element is.
        { "text and elements side by side, 35,000 of each", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::textAndElementsSideBySide (35000)); }, true },
        { "text and elements side by side, 60,000 of each", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::textAndElementsSideBySide (60000)); }, false },
        { "100,001 empty elements", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::emptyElements (100001)); }, false },
        { "elements of 1,500 attributes", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::elementsOfManyAttributes (40, 1500)); }, true },
        { "30 levels deep, again and again", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::nestedAgainAndAgain (30, 1000)); }, true },
        { "4 MB of text", [] (const std::string& ours) { return insideTheRoot (ours, testing_support::elementOfText (4 * 1024 * 1024)); }, true },
    };

    for (const auto& reader : readers)
        for (const auto& document : documents)
        {
            if (document.forFilesOnly && std::string (reader.name) == "the host state")
                continue;

            SCOPED_TRACE (juce::String (reader.name) + ", " + document.name);
            const testing_support::Watchdog watchdog (juce::String (reader.name) + ", " + document.name);
            emptyTheLibrary();
            EXPECT_EQ (reader.takes (document.make (reader.ours)), document.taken);
        }
}

namespace
{
struct Measures
{
    int depth = 0;
    size_t nodes = 0;
    std::set<juce::String> names;
};

void measure (const juce::XmlElement& element, int depth, Measures& m)
{
    m.depth = juce::jmax (m.depth, depth);
    m.nodes += 1 + (size_t) element.getNumAttributes();
    m.names.insert (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        m.names.insert (element.getAttributeName (i));

    for (auto* child : element.getChildIterator())
        measure (*child, depth + 1, m);
}
} // namespace

// The reader's limits leave room to grow: every factory preset and a full host state stay within
// a quarter of each (nesting, length, elements and attributes, distinct names).
TEST (OutsideDocumentLimits, LeaveOurDocumentsFourTimesTheRoomTheyTake)
{
    std::vector<std::pair<juce::String, juce::String>> documents;

    for (const auto& row : tables::factoryPresetFiles)
    {
        int size = 0;
        const auto* data = tables::lookupEmbeddedResource (row.resourceName, size);
        documents.emplace_back (row.fileName, juce::String::fromUTF8 (data, size));
    }

    KrProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto stateText = textOf (state);
    documents.emplace_back ("the host state", juce::String::fromUTF8 (stateText.data(), (int) stateText.size()));

    const auto limits = tables::outsideDocumentLimits();

    for (const auto& [name, text] : documents)
    {
        SCOPED_TRACE (name);
        const auto root = juce::parseXML (text);
        ASSERT_NE (root, nullptr);
        Measures m;
        measure (*root, 1, m);

        EXPECT_LE (m.depth * 4, limits.maxDepth);
        EXPECT_LE ((size_t) text.getNumBytesAsUTF8() * 4, limits.maxBytes);
        EXPECT_LE (m.nodes * 4, limits.maxNodes);
        EXPECT_LE (m.names.size() * 4, limits.maxDistinctNames);
        EXPECT_NE (tables::parseXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8()), nullptr);
    }
}
