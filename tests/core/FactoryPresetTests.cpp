/*
 * Checks the factory preset table, the preset documents embedded for it, and their installation
 * into a library folder. Table tests check order, uniqueness and that each resource name follows
 * the store's naming rule. Document tests parse each embedded preset, load it into a processor,
 * and require that saving gives back the same chord model and the same bytes. Rig tests play
 * trigger notes through loaded presets and compare the notes sent. Install tests write presets
 * into scratch or fresh home folders, including under a file-size limit that makes part of the
 * install fail, and check what is reported and completed on later starts.
 */
#include "ChordBlockRig.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/EmbeddedResources.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "support/LibraryTestOwner.h"
#include "support/LibraryTestSupport.h"
#include "support/TestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using tables::ApplicationFolders;
using tables::FactoryPresetFile;
using tables::factoryPresetFiles;
using tables::factoryPresetName;
using tables::getApplicationFolders;
using tables::getScaleForIndex;
using tables::lookupEmbeddedResource;
using tables::numFactoryPresets;
using tables::writeXmlToFile;

namespace
{
// The store's naming rule, written out independently of the table: blanks and full stops
// become "_", then everything but ASCII letters, digits and "_" goes.
juce::String resourceNameFor (const juce::String& fileName)
{
    juce::String name;

    // For example, "Song Writer (Cinematic Suite).krvl" becomes
    // "Song_Writer_(Cinematic_Suite)_krvl", then loses its brackets to give
    // "Song_Writer_Cinematic_Suite_krvl".
    for (auto c : fileName.replaceCharacters (" .", "__"))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += juce::String::charToString (c);

    return name;
}
} // namespace

TEST (FactoryPresetTable, HoldsFiftyEightDistinctRowsInAlphabeticalOrder)
{
    // Fifty-eight rows with distinct file and resource names, each file name sorting strictly
    // after the one before.
    ASSERT_EQ (factoryPresetFiles.size(), 58u);
    EXPECT_STREQ (factoryPresetFiles.front().fileName, "Arp Jazz in C Minor.krvl");
    EXPECT_STREQ (factoryPresetFiles.back().fileName, "Warm Ballad.krvl");

    std::set<juce::String> resources, files;

    for (size_t i = 0; i < factoryPresetFiles.size(); ++i)
    {
        const auto& row = factoryPresetFiles[i];
        SCOPED_TRACE (row.fileName);
        EXPECT_TRUE (resources.insert (row.resourceName).second);
        EXPECT_TRUE (files.insert (row.fileName).second);

        if (i > 0)
        {
            // String::compare is case-sensitive, so the order is by character code, not by a
            // locale's collation.
            EXPECT_LT (juce::String (factoryPresetFiles[i - 1].fileName).compare (row.fileName), 0);
        }
    }
}

TEST (FactoryPresetTable, NamesFollowTheStoreRuleAndTheFileIsThePresetNameWithItsExtension)
{
    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const juce::String fileName (row.fileName);
        const auto name = factoryPresetName (row);

        EXPECT_EQ (juce::String (row.resourceName), resourceNameFor (fileName));
        // The preset name is the file name without ".krvl". The file is named from it, so it must
        // be non-empty and hold no path separators.
        EXPECT_EQ (fileName, name + ".krvl");
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_FALSE (name.containsAnyOf ("/\\"));
    }

    // Row 47 shows brackets being dropped from the resource name while the preset name keeps them.
    EXPECT_STREQ (factoryPresetFiles[47].resourceName, "Song_Writer_Cinematic_Suite_krvl");
    EXPECT_EQ (factoryPresetName (factoryPresetFiles[47]), "Song Writer (Cinematic Suite)");
    EXPECT_STREQ (factoryPresetFiles[53].resourceName, "Soulful_RB_krvl");
}

//==============================================================================================
// The embedded presets

namespace
{
// One parsed embedded preset. data points into the store, and root stays null when the resource is
// missing or its text is not XML.
struct EmbeddedPreset
{
    juce::String name;
    const char* data = nullptr;
    int size = 0;
    std::unique_ptr<juce::XmlElement> root;
};

EmbeddedPreset embeddedPreset (const FactoryPresetFile& row)
{
    EmbeddedPreset preset;
    preset.name = factoryPresetName (row);
    preset.data = lookupEmbeddedResource (row.resourceName, preset.size);

    if (preset.data != nullptr)
        preset.root = juce::parseXML (juce::String::fromUTF8 (preset.data, preset.size));

    return preset;
}

juce::StringArray childTags (const juce::XmlElement& e)
{
    juce::StringArray tags;

    for (auto* child : e.getChildIterator())
        tags.add (child->getTagName());

    return tags;
}

// Every note-on a block run sends, as a set of note numbers, over enough blocks for any strum.
std::set<int> notesPlayedBy (ChordBlockRig& rig, int triggerNote)
{
    std::set<int> notes;
    // A note-on event holds " on ", and the number right after it is the note, which stoi reads up
    // to the first non-digit.
    auto collect = [&notes] (const ChordBlockRig::Events& events) {
        for (const auto& event : events)
            if (const auto at = event.find (" on "); at != std::string::npos)
                notes.insert (std::stoi (event.substr (at + 4)));
    };

    rig.chords(); // serves the stop request of the preset switch first
    collect (rig.chords ({ { on (triggerNote, 127), 0 } }));
    collect (rig.runBlocksUntil (40, false));
    return notes;
}

void loadInto (KrProcessor& processor, const juce::XmlElement& root)
{
    // Holding the callback lock keeps a block from being processed while the model's state is
    // replaced.
    const juce::ScopedLock sl (processor.getCallbackLock());
    processor.getManager().loadPresetState (root);
}

// Program instances made here look at an empty library: every instance scans its library when
// it starts, and these tests make one per preset.
class FactoryPresets : public ::testing::Test
{
protected:
    // Saves any existing defaults file first. It then writes one that points the preset path at an
    // empty scratch folder and turns the update alert off, before any processor is constructed in
    // a test body.
    void SetUp() override
    {
        hadDefaults = defaultsFile.loadFileAsData (previousDefaults);
        defaultsFile.getParentDirectory().createDirectory();
        juce::XmlElement root (KrIds::stateIdentifier);
        auto* settings = root.createNewChildElement ("pluginDefaultStateXML");
        settings->setAttribute ("updateAlertActive", 0);
        settings->setAttribute ("presetPath", emptyLibrary.get().getFullPathName());
        ASSERT_TRUE (writeXmlToFile (defaultsFile, root));
    }

    // Restores the earlier defaults file byte for byte, or removes the one written here if there
    // was none before.
    void TearDown() override
    {
        if (hadDefaults)
            defaultsFile.replaceWithData (previousDefaults.getData(), previousDefaults.getSize());
        else
            defaultsFile.deleteFile();
    }

    const juce::File defaultsFile = getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    testing_support::ScratchFolder emptyLibrary;
    juce::MemoryBlock previousDefaults;
    bool hadDefaults = false;
};
} // namespace

TEST (FactoryPresetDocuments, EveryRowHasAPresetDocumentNamedAfterItsFile)
{
    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto preset = embeddedPreset (row);
        ASSERT_NE (preset.data, nullptr);
        ASSERT_GT (preset.size, 0);
        ASSERT_NE (preset.root, nullptr);

        const auto& root = *preset.root;
        EXPECT_TRUE (root.hasTagName (KrIds::presetTag));
        EXPECT_EQ (root.getStringAttribute ("name"), preset.name);
        EXPECT_EQ (root.getStringAttribute ("author"), "Quillon");
        EXPECT_EQ (root.getStringAttribute ("favorite"), "0");
        EXPECT_EQ (root.getStringAttribute ("plugin-version"), "1.0.0");
        EXPECT_EQ (root.getStringAttribute ("pv"), "1.0.0");
        EXPECT_EQ (root.getStringAttribute ("input-channel"), "0");
        // Exactly these three children in this order. Anything else in a shipped preset fails the
        // test.
        EXPECT_EQ (childTags (root), juce::StringArray ({ "description", "chordsModel", "RANDOMLIST" }));
        EXPECT_TRUE (root.getChildByName ("description")->getAllSubText().isNotEmpty());

        // Written as the library writes every file.
        EXPECT_TRUE (juce::String::fromUTF8 (preset.data, preset.size).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    }
}

TEST_F (FactoryPresets, EveryPresetLoadsIntoAFreshModelAsTheModelWouldWriteIt)
{
    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto preset = embeddedPreset (row);
        ASSERT_NE (preset.root, nullptr);
        const auto* stored = preset.root->getChildByName ("chordsModel");
        ASSERT_NE (stored, nullptr);

        // A new processor for each preset, so no state carries over from the previous one.
        KrProcessor processor;
        auto& model = processor.getManager().getChordsModel();
        loadInto (processor, *preset.root);

        // A missing scaleIndex attribute gives -1, which the range check on the next line rules
        // out.
        EXPECT_EQ (model.getScale().getScaleIndex(), stored->getChildByName ("scale")->getIntAttribute ("scaleIndex", -1));
        EXPECT_TRUE (juce::isPositiveAndBelow (model.getScale().getScaleIndex(), KrTableSizes::numScales));
        EXPECT_TRUE (juce::isPositiveAndBelow (model.getScale().getRootNote(), 12));
        EXPECT_EQ (model.singleChordModeActive.load(), stored->getBoolAttribute ("singleChordModeActive", true));
        EXPECT_EQ (model.getCurrentPadIndex(), 0);

        for (int p = 0; p < KrChordsModel::numPads; ++p)
        {
            const auto& pad = model.pads[(size_t) p];
            SCOPED_TRACE ("pad " + std::to_string (p));
            EXPECT_TRUE (pad.setted);
            // Pads map to consecutive trigger notes, starting with pad 0 on note 60.
            EXPECT_EQ (pad.mappedNote, 60 + p);
            EXPECT_TRUE (juce::isPositiveAndBelow (pad.chordSelectedIndex, KrTableSizes::numChordTypes));
            EXPECT_TRUE (juce::isPositiveAndBelow (pad.padRoot, 128));
            EXPECT_GE (pad.strum, 0.0);
            EXPECT_LE (pad.strum, 1.0);

            for (int v = 0; v < pad.getNumNotes(); ++v)
            {
                const auto& voice = pad.voices[(size_t) v];
                // Each voice's octave index must lie in 0 to 2, its velocity in 1 to 127 and its
                // delay in 0 to 1.
                EXPECT_TRUE (juce::isPositiveAndBelow (octaveIndex (voice.octSelected), 3));
                EXPECT_TRUE (voice.velocity > 0 && voice.velocity < 128);
                EXPECT_GE (voice.delayNormalized, 0.0);
                EXPECT_LE (voice.delayNormalized, 1.0);
                EXPECT_LT ((int) voice.repeaterLoopLength, KrTableSizes::numDivisions);

                // In pad mode every note is already in the scale: snapping bends nothing.
                const auto note = pad.getVoiceNote (v, false);
                if (! model.singleChordModeActive)
                {
                    EXPECT_EQ (model.getScale().snapToScale (note), note) << "voice " << v;
                }
            }
        }

        // A preset is a fixed point of the model: saving what was loaded gives the same chord set.
        juce::XmlElement again (KrIds::presetTag);
        // Passing false to isEquivalentTo requires the attributes in the same order, not just the
        // same values.
        model.saveStateToXml (&again, true);
        EXPECT_TRUE (again.getChildByName ("chordsModel")->isEquivalentTo (stored, false));
    }
}

TEST_F (FactoryPresets, ResavingEveryPresetGivesItsBytesBack)
{
    testing_support::ScratchFolder scratch;

    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto preset = embeddedPreset (row);
        ASSERT_NE (preset.root, nullptr);

        KrProcessor processor;
        auto& manager = processor.getManager();
        loadInto (processor, *preset.root);

        // Saved as the library saves a preset: its header, then what the manager writes.
        const KrLibraryManager::KrPresetItemWithOptions item { preset.root->getStringAttribute ("name"),
                                                               preset.root->getStringAttribute ("author"),
                                                               preset.root->getChildByName ("description")->getAllSubText(),
                                                               preset.root->getBoolAttribute ("favorite") };
        const auto file = scratch / row.fileName;
        ASSERT_TRUE (writeXmlToFile (file, *KrLibraryManager::createPresetDocument (manager, item)));

        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        // Byte equality also covers the XML header, line endings and attribute order, not only the
        // content.
        EXPECT_EQ (written, juce::MemoryBlock (preset.data, (size_t) preset.size));
    }
}

TEST_F (FactoryPresets, TriggerNotesPlayTheChordsTheirNamesPromise)
{
    struct Case
    {
        const char* preset;
        int triggerNote;
        std::set<int> notes;
    };

    const Case cases[] {
        { "Song Writer (Essentials)", 60, { 48, 60, 64, 67 } }, // C major
        { "Song Writer (Essentials)", 61, { 50, 62, 65, 69 } }, // D minor
        { "Song Writer (Essentials)", 66, { 47, 59, 62, 65 } }, // B diminished
        { "Nostalgic Blues", 60, { 45, 57, 61, 64, 67 } },      // A7, the first bar
        { "Nostalgic Blues", 61, { 50, 62, 66, 69, 72 } },      // D7, the second bar
        { "Blues Roots", 64, { 52, 64, 67, 71, 74 } },          // E minor seventh, on any note
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.preset) + " on " + std::to_string (c.triggerNote));
        // Finds the row by preset name rather than by index, so the cases do not depend on table
        // order.
        const auto* row = std::find_if (factoryPresetFiles.begin(), factoryPresetFiles.end(),
                                        [&] (const auto& r) { return factoryPresetName (r) == c.preset; });
        ASSERT_NE (row, factoryPresetFiles.end());
        const auto preset = embeddedPreset (*row);
        ASSERT_NE (preset.root, nullptr);

        ChordBlockRig rig;
        loadInto (rig.processor, *preset.root);
        // The set of notes sent must match exactly: a missing, added or transposed note fails.
        EXPECT_EQ (notesPlayedBy (rig, c.triggerNote), c.notes);
    }
}

//==============================================================================================
// Installation

TEST (FactoryPresetInstall, WritesEveryPresetByteForByteReplacingAnEditedCopy)
{
    testing_support::ScratchFolder scratch;
    // A user-edited file already sits where a factory preset belongs, to show that installing
    // overwrites it.
    const auto edited = scratch / "Blues Roots.krvl";
    ASSERT_TRUE (edited.replaceWithText ("edited"));

    testing_support::LibraryTestOwner owner;
    // The return value is the number of presets written, all 58 here.
    EXPECT_EQ (owner.getLibraryManager().installFactoryPresets (scratch.get()), numFactoryPresets);

    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto preset = embeddedPreset (row);
        juce::MemoryBlock written;
        ASSERT_TRUE ((scratch / row.fileName).loadFileAsData (written));
        EXPECT_EQ (written, juce::MemoryBlock (preset.data, (size_t) preset.size));
    }

    // Exactly 58 entries afterwards: the edited file was replaced, not kept beside a new copy.
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), numFactoryPresets);
}

TEST (FactoryPresetInstall, AFreshInstanceWithoutDefaultsInstallsListsAndLoadsThem)
{
    const auto& folders = getApplicationFolders();
    // Without a defaults file, the processor below starts as on a first start and installs the
    // factory presets.
    folders.appDataFolder.getChildFile ("pluginDefault.krx").deleteFile();

    KrProcessor processor;
    auto& library = processor.getManager().getLibraryManager();
    // Waits for the library's first listing before the folder and the preset list are read.
    ASSERT_TRUE (testing_support::waitForFirstListing (library));

    for (const auto& row : factoryPresetFiles)
    {
        SCOPED_TRACE (row.fileName);
        const auto preset = embeddedPreset (row);
        juce::MemoryBlock written;
        ASSERT_TRUE (folders.factoryPresetsFolder.getChildFile (row.fileName).loadFileAsData (written));
        EXPECT_EQ (written, juce::MemoryBlock (preset.data, (size_t) preset.size));
        EXPECT_TRUE (library.containsPresetWithName (preset.name));
    }

    EXPECT_EQ (library.getAllPresets().size(), (size_t) numFactoryPresets);
    // "ALL" followed by the single author that every factory preset shares.
    EXPECT_EQ (library.getAuthorList(), juce::StringArray ({ "ALL", "Quillon" }));

    // And through the library's own load path.
    library.loadPresetWithName ("Komorebi Flow");
    // Pumps until the library reports the preset as current, then checks the scale it loaded.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == "Komorebi Flow"; }));
    EXPECT_EQ (getScaleForIndex (processor.getManager().getChordsModel().getScale().getScaleIndex()).name, "Japanese B");
}

// A first start on a disk that runs out of room while the factory presets are installed (here
// files may not grow past the size of a middling preset, so about half of them fail): one alert
// names the Factory folder and the system's reason. The next start writes the missing presets
// and leaves those the user has changed meanwhile, whether the defaults file was written or not;
// a complete install is not repeated.
TEST (FactoryPresetInstall, PresetsThatCouldNotBeWrittenAreReportedAndCompletedAtTheNextStart)
{
    // rlim_t is the POSIX resource-limit type. Files may not grow beyond 152900 bytes while the
    // limit is in force.
    const auto limit = (rlim_t) 152900;
    int tooLarge = 0;

    for (const auto& row : factoryPresetFiles)
        tooLarge += embeddedPreset (row).size > (int) limit ? 1 : 0;

    // The limit must split the presets into some written and some refused, or the partial-failure
    // path is not exercised.
    ASSERT_GT (tooLarge, 0);
    ASSERT_LT (tooLarge, numFactoryPresets);

    // Runs twice, once keeping the defaults file the first start wrote and once deleting it, and
    // the outcome must be the same.
    for (const bool defaultsFileKept : { true, false })
    {
        SCOPED_TRACE (defaultsFileKept ? "with the defaults file written" : "without a defaults file");
        testing_support::FreshHomeFolders home;

        {
            // The limit applies only inside this block, so the second start can write freely.
            testing_support::FileSizeLimit fullDisk (limit);
            KrProcessor first;
            ASSERT_TRUE (testing_support::waitForFirstListing (first.getManager().getLibraryManager()));
            const auto& alerts = first.getManager().getAlertPresenter();
            EXPECT_EQ (alerts.getPendingKinds(), juce::Array<int> { KrAlerts::importFactoryPresetsFailed });
            EXPECT_EQ (alerts.getPendingSubjects(),
                       juce::StringArray { KrAlerts::folderAndReason (home.factoryFolder, "File too large (" + juce::String (tooLarge)
                                                                                              + " of 58 factory presets could not be written; the next start tries again)") });
            // After the first start, only the presets within the limit are listed.
            EXPECT_EQ (first.getManager().getLibraryManager().getAllPresets().size(), (size_t) (numFactoryPresets - tooLarge));
        }

        if (! defaultsFileKept)
            home.defaultsFile.deleteFile();

        // The user changes one of the presets that were written.
        const auto* writtenRow = std::find_if (factoryPresetFiles.begin(), factoryPresetFiles.end(),
                                               [&] (const auto& row) { return embeddedPreset (row).size <= (int) limit; });
        const auto changed = home.factoryFolder / writtenRow->fileName;
        ASSERT_TRUE (changed.existsAsFile());
        // Appending text makes the file's bytes differ from the embedded preset, so it counts as
        // changed by the user.
        ASSERT_TRUE (changed.appendText ("<!-- changed by the user -->"));
        const auto changedText = changed.loadFileAsString();

        {
            KrProcessor second;
            ASSERT_TRUE (testing_support::waitForFirstListing (second.getManager().getLibraryManager()));
            // The second start completes the install without raising an alert.
            EXPECT_TRUE (second.getManager().getAlertPresenter().getPendingKinds().isEmpty());
            EXPECT_EQ (second.getManager().getLibraryManager().getAllPresets().size(), (size_t) numFactoryPresets);
        }

        for (const auto& row : factoryPresetFiles)
        {
            SCOPED_TRACE (row.fileName);
            const auto file = home.factoryFolder / row.fileName;
            ASSERT_TRUE (file.existsAsFile());

            if (file != changed)
            {
                const auto preset = embeddedPreset (row);
                juce::MemoryBlock written;
                ASSERT_TRUE (file.loadFileAsData (written));
                EXPECT_EQ (written, juce::MemoryBlock (preset.data, (size_t) preset.size));
            }
        }

        // The user's change survives, and nothing was moved to the trash along the way.
        EXPECT_EQ (changed.loadFileAsString(), changedText);
        EXPECT_TRUE (home.trashedItems().isEmpty());

        // Once complete, what the user removes stays removed.
        ASSERT_TRUE (changed.deleteFile());
        {
            // A third start with a complete install in place must not rewrite the deleted preset.
            KrProcessor third;
        }
        EXPECT_FALSE (changed.exists());
        // 57 files remain: the deleted one stays gone.
        EXPECT_EQ (home.factoryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), numFactoryPresets - 1);
    }
}
