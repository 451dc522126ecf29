#include "SamplerTestSupport.h"
#include "app/KrMidiMappingsManager.h"
#include "library/KrPresetNames.h"
#include "support/AwkwardText.h"
#include "support/LibraryTestSupport.h"
#include <functional>

// Every writer of the program against text that XML cannot hold (a string made from a file name
// of broken UTF-8 holds surrogates and code points beyond Unicode), markup, line ends and text
// beyond ASCII: what it writes is read back, replaced by U+FFFD only where XML cannot hold it,
// and never refused; the rest of the document comes back with it.
namespace
{
using Dest = KrDestinationsColours;
using Item = KrLibraryManager::KrPresetItemWithOptions;
using testing_support::asXmlHoldsIt;
using testing_support::asXmlTextHoldsIt;
using testing_support::LibraryProcessorFixture;
using testing_support::LibraryTestOwner;

// What the program keeps of a typed name or author (the save page, the list's edits), as a
// document holds it.
juce::String asName (const juce::String& typed) { return asXmlHoldsIt (KrPresetNames::clean (typed)); }
juce::String asAuthor (const juce::String& typed) { return asXmlHoldsIt (KrPresetNames::cleanAuthor (typed)); }

const juce::String lookDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KrLookTag>\r\n"
                                  "  <look name=\"My Look\" backgroundColour=\"ff102030\" mainColour=\"ff405060\"/>\r\n"
                                  "</KrLookTag>\r\n";

bool hasLookColours (const KrLookManager& look)
{
    return look.getStoredColour (Dest::background).getARGB() == 0xff102030u && look.getStoredColour (Dest::main).getARGB() == 0xff405060u;
}

struct WriterRoundTrips : LibraryProcessorFixture
{
    struct Writer
    {
        const char* name;
        // Writes the value through the writer, reads back what the program reads and checks it.
        std::function<void (const juce::String& value)> roundTrip;
    };

    void emptyTheLibrary()
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        library.rescanPresets();
        library.reset();
    }

    // The library's one preset, as the lists show it after a scan.
    Item onlyPreset()
    {
        library.rescanPresets();
        const auto& all = library.getAllPresets();
        EXPECT_EQ (all.size(), 1u) << testing_support::namesOf (all).joinIntoString (", ");
        return all.empty() ? Item() : all.front();
    }

    // A preset saved as the save page saves it: the overwrite check, then the save.
    bool saveFromThePage (const Item& item)
    {
        library.checkIfPresetShouldBeOverride (item.name);
        EXPECT_FALSE (library.isPresetOverrideNeeded());
        return testing_support::saveNow (library, { item.name, item.author, library.descriptionToSave ({}, item.description), false });
    }

    // Whether the preset of that listed name loads: its file is found by the name.
    bool loads (const juce::String& name)
    {
        setCurrentWithoutLoading ({});
        library.loadPresetWithName (name);
        waitForLoads();
        return library.getCurrentPresetName() == name;
    }

    // The preset's file still holds the whole state it was saved with, not only its head.
    bool keepsItsState (const juce::String& name)
    {
        const auto document = tables::readXmlFile (juce::File (library.getPresetFilePath (name)));
        return document != nullptr && document->getChildByName ("chordsModel") != nullptr
               && document->getChildByName ("chordsModel")->getNumChildElements() > 0;
    }

    // The library's one preset after an edit: its name, author and description as saved.
    void expectPreset (const juce::String& name, const juce::String& author, const juce::String& description)
    {
        const auto listed = onlyPreset();
        EXPECT_EQ (listed.name, asName (name));
        EXPECT_EQ (listed.author, asAuthor (author));
        EXPECT_EQ (listed.description, asXmlTextHoldsIt (description));
        EXPECT_TRUE (keepsItsState (listed.name));
        EXPECT_TRUE (loads (listed.name));
    }

    std::vector<Writer> presetWriters()
    {
        return {
            { "a preset saved from the save page", [this] (const juce::String& value) {
                 const Item typed { "Name " + value, "Author " + value, "Words " + value, false };
                 ASSERT_TRUE (saveFromThePage (typed));
                 expectPreset (typed.name, typed.author, typed.description);

                 // The page filled from the listed preset saves over it, with the whole description.
                 const auto listed = onlyPreset();
                 library.checkIfPresetShouldBeOverride (listed.name);
                 EXPECT_TRUE (library.isPresetOverrideNeeded());
                 EXPECT_EQ (library.descriptionToSave (listed.name, listed.description), listed.description);
                 ASSERT_TRUE (testing_support::saveNow (library, { listed.name, listed.author, library.descriptionToSave (listed.name, listed.description), false }, true));
                 expectPreset (typed.name, typed.author, typed.description);
             } },
            { "the favourite's edit", [this] (const juce::String& value) {
                 const Item typed { "Name " + value, "Author " + value, "Words " + value, false };
                 ASSERT_TRUE (saveFromThePage (typed));
                 library.setPresetFavorite (onlyPreset().name);
                 EXPECT_TRUE (onlyPreset().favorite);
                 expectPreset (typed.name, typed.author, typed.description);
             } },
            { "a rename", [this] (const juce::String& value) {
                 ASSERT_TRUE (saveFromThePage ({ "Plain", "Someone", "Words", false }));
                 EXPECT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName ("Plain"), "Renamed " + value));
                 expectPreset ("Renamed " + value, "Someone", "Words");
             } },
            { "a duplicate", [this] (const juce::String& value) {
                 ASSERT_TRUE (saveFromThePage ({ "Name " + value, "Author " + value, "Words " + value, false }));
                 const auto original = onlyPreset();
                 testing_support::duplicateNow (library, original.name);
                 ASSERT_TRUE (juce::File (library.getPresetFilePath (original.name)).deleteFile());
                 expectPreset ("Name " + value + " Copy", "Author " + value, "Words " + value);
             } },
            { "the author's edit", [this] (const juce::String& value) {
                 ASSERT_TRUE (saveFromThePage ({ "Plain", "Someone", "Words", false }));
                 EXPECT_TRUE (library.setPresetAuthor (library.indexOfPresetWithName ("Plain"), "Author " + value));
                 expectPreset ("Plain", "Author " + value, "Words");
             } },
            { "the description's edit", [this] (const juce::String& value) {
                 ASSERT_TRUE (saveFromThePage ({ "Plain", "Someone", "Words", false }));
                 library.setEditDescriptionActive (library.indexOfPresetWithName ("Plain"), true);
                 EXPECT_TRUE (library.setPresetDescription ("Words " + value));
                 expectPreset ("Plain", "Someone", "Words " + value);
                 EXPECT_EQ (library.descriptionToSave ("Plain", onlyPreset().description), asXmlTextHoldsIt ("Words " + value));
             } },
        };
    }

    std::vector<Writer> otherWriters()
    {
        return {
            // A look's name is its file's name.
            { "a look imported, exported and made the default", [this] (const juce::String& value) {
                 auto& look = owner.getLookManager();
                 const auto named = scratch / ("Look " + value + ".krLook");
                 ASSERT_TRUE (named.replaceWithText (lookDocument));
                 look.resetToFactoryColors();
                 look.loadLookFile (named);
                 EXPECT_TRUE (hasLookColours (look));

                 const auto exported = (scratch / "exported").getChildFile (named.getFileName());
                 ASSERT_TRUE (exported.getParentDirectory().createDirectory());
                 ASSERT_TRUE (look.exportLookFile (exported));
                 const auto document = tables::readXmlFile (exported);
                 const auto* element = document != nullptr ? document->getChildByName ("look") : nullptr;
                 ASSERT_NE (element, nullptr);
                 EXPECT_EQ (element->getStringAttribute ("name"), asXmlHoldsIt ("Look " + value));

                 look.resetToFactoryColors();
                 look.loadLookFile (exported);
                 EXPECT_TRUE (hasLookColours (look));

                 const auto appData = scratch / "appData";
                 LibraryTestOwner withDefault (appData);
                 withDefault.getLookManager().loadLookFile (exported);
                 ASSERT_TRUE (withDefault.getLookManager().saveDefaultLook());
                 LibraryTestOwner next (appData);
                 EXPECT_TRUE (hasLookColours (next.getLookManager()));
             } },
            { "the defaults file (the library folder)", [this] (const juce::String& value) {
                 const testing_support::FreshHomeFolders home;
                 const auto chosen = scratch / ("Library " + value);
                 ASSERT_TRUE (chosen.createDirectory());
                 owner.setUpdateAlertActive (true);
                 owner.setUpdateAlertActive (false);
                 library.setNewCustomLibraryPath (chosen);
                 ASSERT_TRUE (home.defaultsFile.existsAsFile());

                 KrProcessor next;
                 EXPECT_EQ (next.getManager().getLibraryManager().getLibraryPath().getFullPathName(), asXmlHoldsIt (chosen.getFullPathName()));
                 EXPECT_FALSE (next.getManager().updateAlertActive);
             } },
            // The sampler's folder of last use and its sound file, with the rest of the state.
            { "the host state", [this] (const juce::String& value) {
                 const auto sounds = scratch / ("Sounds " + value);
                 ASSERT_TRUE (sounds.createDirectory());
                 const auto soundFile = sampler_tests::writeLevelWav (sounds / ("Sound " + value + ".wav"), 0.5f, 441);
                 auto& sampler = owner.getSampler();

                 // As a pick in the sound page's chooser leaves it: that folder, then the file.
                 juce::XmlElement picked ("state");
                 picked.createNewChildElement ("sampler")->setAttribute ("lastPath", sounds.getFullPathName());
                 picked.getChildByName ("sampler")->setAttribute ("loadedFactorySampleIndex", -1);
                 sampler.loadStateFromXml (&picked);
                 ASSERT_TRUE (sampler.loadFile (soundFile));
                 ASSERT_EQ (sampler.getLastPath(), sounds);

                 testing_support::setSizeAndMappingToKeep (owner);

                 juce::MemoryBlock state;
                 processor.getStateInformation (state);
                 KrProcessor next;
                 next.setStateInformation (state.getData(), (int) state.getSize());

                 auto& read = next.getManager().getSampler();
                 EXPECT_EQ (read.getLastPath().getFullPathName(), asXmlHoldsIt (sounds.getFullPathName()));
                 // A path XML cannot hold names no file once replaced: the sound is not found.
                 const auto pathHeld = asXmlHoldsIt (soundFile.getFullPathName()) == soundFile.getFullPathName();
                 EXPECT_EQ (read.getSoundFile(), pathHeld ? soundFile : juce::File());
                 EXPECT_EQ (read.getLoadedFactorySampleIndex(), -1);
                 EXPECT_TRUE (testing_support::keepsSizeAndMapping (next.getManager()));
                 EXPECT_EQ (next.getManager().editorHeight, 900);
             } },
        };
    }
};
} // namespace

TEST_F (WriterRoundTrips, EveryWriterWritesWhatItsReaderReadsBack)
{
    for (const auto& row : testing_support::awkwardValues())
        ASSERT_EQ (asXmlHoldsIt (row.value), row.held) << row.description;

    auto writers = presetWriters();

    for (auto& w : otherWriters())
        writers.push_back (std::move (w));

    for (const auto& writer : writers)
        for (const auto& row : testing_support::awkwardValues())
        {
            SCOPED_TRACE (juce::String (writer.name) + ", " + row.description);
            emptyTheLibrary();
            writer.roundTrip (row.value);
        }
}
