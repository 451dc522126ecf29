#include "app/KrMidiMappingsManager.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "support/LibraryTestSupport.h"
#include <functional>
#include <set>

// Every reader of XML documents from outside, against a document nested 100,000 levels deep
// (what a shared project or a downloaded preset can carry; the framework's parser recurses once
// per level) and against the deepest document of ours it reads.
namespace
{
using Dest = KrDestinationsColours;
using testing_support::LibraryProcessorFixture;
using testing_support::LibraryTestOwner;

// The document with `levels` elements nested one inside the other just inside its root.
juce::String nestedInsideTheRoot (const juce::String& document, int levels)
{
    auto start = document.indexOfChar ('<');

    while (document[start + 1] == '?' || document[start + 1] == '!')
        start = document.indexOfChar (document.indexOfChar (start, '>'), '<');

    const auto afterRootTag = document.indexOfChar (start, '>') + 1;
    return document.substring (0, afterRootTag) + juce::String::repeatedString ("<n>", levels)
           + juce::String::repeatedString ("</n>", levels) + document.substring (afterRootTag);
}

// The framework's state block around a document, as a host stores it.
juce::MemoryBlock stateBlockOf (const juce::String& document)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) document.getNumBytesAsUTF8());
    out << document;
    out.writeByte (0);
    return block;
}

juce::String textOf (const juce::MemoryBlock& stateBlock)
{
    return juce::String::fromUTF8 (static_cast<const char*> (stateBlock.getData()) + 8, (int) stateBlock.getSize() - 9);
}

// A factory preset (all of them are six levels deep, as deep as a preset gets) named "Ours".
juce::String ourPreset()
{
    const auto& row = tables::factoryPresetFiles.front();
    int size = 0;
    const auto* data = tables::lookupEmbeddedResource (row.resourceName, size);
    return juce::String::fromUTF8 (data, size).replace ("name=\"" + tables::factoryPresetName (row) + "\"", "name=\"Ours\"");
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
        juce::String ours;
        std::function<bool (const juce::String& document)> takes;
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
    int listedThenChanged (const juce::String& document)
    {
        presetFile().replaceWithText (ourPreset());
        library.rescanPresets();
        presetFile().replaceWithText (document);
        return library.indexOfPresetWithName ("Ours");
    }

    bool presetFileHas (const juce::String& text) const { return presetFile().loadFileAsString().contains (text); }

    std::vector<Reader> presetReaders()
    {
        return {
            { "the library scan", ourPreset(), [this] (const juce::String& document) {
                 presetFile().replaceWithText (document);
                 library.rescanPresets();
                 return library.findPresetWithName ("Ours") != nullptr;
             } },
            { "a preset load", ourPreset(), [this] (const juce::String& document) {
                 presetFile().replaceWithText (document);
                 library.loadPresetWithName ("Ours");
                 waitForLoads();
                 return library.getCurrentPresetName() == "Ours";
             } },
            { "the favourite's edit", ourPreset(), [this] (const juce::String& document) {
                 listedThenChanged (document);
                 library.setPresetFavorite ("Ours");
                 return presetFileHas ("favorite=\"1\"");
             } },
            { "a rename", ourPreset(), [this] (const juce::String& document) {
                 library.renamePreset (listedThenChanged (document), "Renamed");
                 return (folder / "Renamed.krvl").existsAsFile();
             } },
            { "a duplicate", ourPreset(), [this] (const juce::String& document) {
                 listedThenChanged (document);
                 library.duplicatePreset ("Ours");
                 return (folder / "Ours Copy.krvl").existsAsFile();
             } },
            { "the author's edit", ourPreset(), [this] (const juce::String& document) {
                 library.setPresetAuthor (listedThenChanged (document), "Someone Else");
                 return presetFileHas ("author=\"Someone Else\"");
             } },
            { "the description's edit", ourPreset(), [this] (const juce::String& document) {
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
        const auto exportedLook = lookFile.loadFileAsString();

        LibraryTestOwner withDefaults (scratch / "appData");
        withDefaults.getLookManager().setColouForDestination (Dest::background, juce::Colour (0xff112233));
        withDefaults.getLookManager().setColouForDestination (Dest::main, juce::Colour (0xff445566));
        withDefaults.getLookManager().saveDefaultLook();
        const auto defaultLook = withDefaults.getLookManager().getDefaultLookFile().loadFileAsString();

        return {
            { "a look file's import", exportedLook, [&look, lookFile, usesOurColours] (const juce::String& document) {
                 look.resetToFactoryColors();
                 lookFile.replaceWithText (document);
                 look.loadLookFile (lookFile);
                 return usesOurColours (look);
             } },
            { "the default look file", defaultLook, [this, usesOurColours] (const juce::String& document) {
                 (scratch / "appData/lookDefault.krLook").replaceWithText (document);
                 LibraryTestOwner next (scratch / "appData");
                 return usesOurColours (next.getLookManager())
                        && next.getLookManager().getDefaultColourForDestination (Dest::main).getARGB() == 0xff445566u;
             } },
        };
    }
};
} // namespace

TEST_F (OutsideDocuments, EveryReaderRefusesDeepNestingAndTakesTheDeepestDocumentsOfOurs)
{
    // Written by the program itself: the defaults file with update alerts off and this library,
    // and the host state of an instance of another size, with a MIDI mapping (six levels deep).
    const KeptFile keptDefaults (tables::getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx"));
    owner.setUpdateAlertActive (false);
    const auto defaultsFile = tables::getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    const auto ourDefaults = defaultsFile.loadFileAsString();
    owner.setUpdateAlertActive (true);

    owner.setEditorSize (1000, 900, false);
    juce::XmlElement mapping ("state");
    auto* entry = mapping.createNewChildElement ("midiMappings")->createNewChildElement ("Map")->createNewChildElement ("M");
    entry->setAttribute ("name", "undo");
    entry->setAttribute ("cc", 21);
    owner.getMidiMappingsManager().loadFromXml (&mapping, false);
    juce::MemoryBlock ourState;
    processor.getStateInformation (ourState);

    auto readers = presetReaders();

    for (auto& r : lookReaders())
        readers.push_back (std::move (r));

    readers.push_back ({ "the defaults file", ourDefaults, [this, defaultsFile] (const juce::String& document) {
                            defaultsFile.replaceWithText (document);
                            KrProcessor next;
                            return ! next.getManager().updateAlertActive && next.getManager().getLibraryManager().getLibraryPath() == folder;
                        } });
    readers.push_back ({ "the host state", textOf (ourState), [] (const juce::String& document) {
                            KrProcessor next;
                            const auto block = stateBlockOf (document);
                            next.setStateInformation (block.getData(), (int) block.getSize());
                            return next.getManager().editorWidth == 1000
                                   && next.getManager().getMidiMappingsManager().getMidiAssignment ("undo") == 21;
                        } });

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        emptyTheLibrary();
        EXPECT_TRUE (reader.takes (reader.ours));
        emptyTheLibrary();
        EXPECT_FALSE (reader.takes (nestedInsideTheRoot (reader.ours, 100000)));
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
    documents.emplace_back ("the host state", textOf (state));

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
