#include "SamplerTestSupport.h"
#include "app/KrMidiMappingsManager.h"
#include "support/BrokenFileNames.h"
#include "support/LibraryTestSupport.h"
#include <set>
#include <string>
#include <vector>

// File names are whatever bytes the file system holds: names written in Latin-1 or Windows-1252,
// or cut inside a character, are no UTF-8. The program lists, opens and names such files without
// stepping past the bytes of their names.
namespace
{
using testing_support::createFileNamed;
using testing_support::LibraryFixture;
using testing_support::LibraryProcessorFixture;
using testing_support::LibraryTestOwner;

const std::vector<std::string> brokenNames {
    "Caf\xe9.krvl",                  // Latin-1
    "Price 100\x80.krvl",            // Windows-1252
    "\x80\x80\x80\x80 leading.krvl", // continuation bytes alone
    "cut at the end\xf1",            // a lead byte without its sequence
    "cut\xe2\x82",                   // a sequence cut short
    "\xc0\x80 overlong.krvl",        // an overlong form of NUL
    "\xed\xa0\x80 surrogate.krvl",   // a surrogate
    "\xf4\x90\x80\x80 beyond",       // beyond Unicode
    "\xf8\x88\x80\x80\x80 five",     // a five-byte form
    "plain.krvl",
};
} // namespace

// A string made of a name's bytes (as the framework's folder listing makes it) keeps them, and
// every step through it, forwards or back, lands inside them and agrees with the others.
TEST (BrokenFileNames, StringsStepThroughTheirBytesAndKeepThem)
{
    for (const auto& name : brokenNames)
    {
        SCOPED_TRACE (juce::String::toHexString (name.data(), (int) name.size()));
        const juce::String text { juce::CharPointer_UTF8 (name.c_str()) };
        const auto* start = text.toRawUTF8();
        const auto* end = start + name.size();

        EXPECT_EQ (std::string (start), name);
        EXPECT_EQ (text.getNumBytesAsUTF8(), name.size());

        std::vector<const char*> forwards;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            forwards.push_back (p.getAddress());
            ASSERT_LT (p.getAddress(), end);
        }

        EXPECT_EQ (forwards.size(), text.length());

        std::vector<const char*> backwards;

        for (auto p = juce::CharPointer_UTF8 (end); p.getAddress() > start;)
        {
            --p;
            backwards.insert (backwards.begin(), p.getAddress());
            ASSERT_GE (p.getAddress(), start);
        }

        EXPECT_EQ (backwards, forwards);

        auto decoded = text.getCharPointer();

        for (size_t i = 0; i < forwards.size(); ++i)
        {
            EXPECT_EQ (decoded.getAddress(), forwards[i]);
            EXPECT_NE (decoded.getAndAdvance(), 0) << i;
        }

        for (int i = 0; i <= text.length(); ++i)
        {
            const auto rest = text.substring (i);
            EXPECT_EQ (name.substr (name.size() - rest.getNumBytesAsUTF8()), std::string (rest.toRawUTF8())) << i;
        }

        const auto file = juce::File ("/somewhere").getChildFile (text);
        EXPECT_EQ (std::string (file.getFileName().toRawUTF8()), name);
        EXPECT_EQ (name.rfind (file.getFileNameWithoutExtension().toRawUTF8(), 0), 0u);
        EXPECT_FALSE (text.toLowerCase().isEmpty());
        EXPECT_FALSE (text.trimEnd().isEmpty());
    }
}

// A library folder holding files of such names: each preset is listed by the name it carries,
// and the one whose file is named as it is loads.
TEST_F (LibraryFixture, PresetFilesNamedInBrokenUtf8AreListedAndLoaded)
{
    ASSERT_TRUE (folder.createDirectory());

    for (size_t i = 0; i < brokenNames.size(); ++i)
    {
        const auto preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KrPresetTag name=\"Preset " + std::to_string (i)
                            + "\" author=\"\" favorite=\"0\"><description/><chordsModel/></KrPresetTag>";
        createFileNamed (folder, brokenNames[i], preset);
    }

    testing_support::writePreset (folder / "Named.krvl", "Named");
    library.rescanPresets();

    juce::StringArray expected { "Named" };

    for (size_t i = 0; i < brokenNames.size(); ++i)
        if (juce::String::fromUTF8 (brokenNames[i].data(), (int) brokenNames[i].size()).endsWithIgnoreCase (".krvl"))
            expected.add ("Preset " + juce::String ((int) i));

    auto listed = testing_support::namesOf (library.getAllPresets());
    listed.sort (false);
    expected.sort (false);
    EXPECT_EQ (listed, expected);

    library.loadPresetWithName ("Named");
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (library.getCurrentPresetName(), "Named");
}

// A preset whose file is named in broken UTF-8, and whose document holds that name as documents
// hold it (each broken byte, surrogate or code point beyond Unicode read as U+FFFD), is loaded,
// starred, exported and renamed by that name: the name finds its file.
TEST_F (LibraryFixture, PresetsOfFilesNamedInBrokenUtf8AreLoadedStarredExportedAndRenamed)
{
    const auto exported = scratch / "exported.krvl";

    for (const auto& stem : testing_support::brokenNameStems())
    {
        SCOPED_TRACE (juce::String::toHexString (stem.bytes.data(), (int) stem.bytes.size()));
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        const auto name = juce::String::fromUTF8 (stem.heldAsUtf8.data(), (int) stem.heldAsUtf8.size());
        createFileNamed (folder, stem.bytes + ".krvl",
                         "<KrPresetTag name=\"" + stem.heldAsUtf8 + "\" favorite=\"0\"><description/><chordsModel/></KrPresetTag>");
        const auto file = testing_support::childNamedInBytes (folder, stem.bytes + ".krvl");
        library.rescanPresets();
        ASSERT_TRUE (library.containsPresetWithName (name));

        library.loadPresetWithName (name);
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (library.getCurrentPresetName(), name);

        library.setPresetFavorite (name);
        const auto starred = tables::readXmlFile (file);
        ASSERT_NE (starred, nullptr);
        EXPECT_EQ (starred->getStringAttribute ("favorite"), "1");

        library.openExportPresetDialog (name);
        dialogs->choose ({ exported });
        EXPECT_EQ (exported.loadFileAsString(), file.loadFileAsString());

        EXPECT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName (name), "Renamed"));
        EXPECT_EQ (testing_support::filesBelow (folder), juce::StringArray ({ "Renamed.krvl" }));
        EXPECT_TRUE (dialogs->log.isEmpty()) << dialogs->log.joinIntoString ("|");
        dialogs->clear();
    }
}

namespace
{
using Dest = KrDestinationsColours;
using testing_support::brokenNameStems;
using testing_support::nameBytesOf;

const std::string lookDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KrLookTag>\r\n"
                                 "  <look name=\"My Look\" backgroundColour=\"ff102030\" mainColour=\"ff405060\"/>\r\n"
                                 "</KrLookTag>\r\n";

bool hasLookColours (const KrLookManager& look)
{
    return look.getStoredColour (Dest::background).getARGB() == 0xff102030u && look.getStoredColour (Dest::main).getARGB() == 0xff405060u;
}

juce::String fromUtf8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

// The files of a folder as the framework lists them (as a chooser gives them), by their names' bytes.
std::map<std::string, juce::File> listedByName (const juce::File& folder, const juce::String& pattern)
{
    std::map<std::string, juce::File> listed;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
        listed[nameBytesOf (file)] = file;

    return listed;
}
} // namespace

// A look file whose name is broken UTF-8 is imported, exported under that name (the name its
// document holds, the name of the file) and saved as the default look; what is written reads back.
// A name whose extension a broken byte ends is no look file.
TEST (BrokenFileNames, LookFilesNamedInBrokenUtf8AreImportedExportedAndMadeTheDefault)
{
    testing_support::ScratchFolder scratch;
    const auto looks = scratch / "looks";
    const auto exported = scratch / "exported";
    ASSERT_TRUE (looks.createDirectory());
    ASSERT_TRUE (exported.createDirectory());

    for (const auto& stem : brokenNameStems())
        createFileNamed (looks, stem.bytes + ".krLook", lookDocument);

    createFileNamed (looks, "Look.krLook\xf1", lookDocument);

    LibraryTestOwner owner (scratch / "appData");
    auto& look = owner.getLookManager();
    const auto listed = listedByName (looks, "*");
    ASSERT_EQ (listed.size(), brokenNameStems().size() + 1);

    for (const auto& stem : brokenNameStems())
    {
        SCOPED_TRACE (juce::String::toHexString (stem.bytes.data(), (int) stem.bytes.size()));
        const auto found = listed.find (stem.bytes + ".krLook");
        ASSERT_NE (found, listed.end());

        look.resetToFactoryColors();
        look.loadLookFile (found->second);
        EXPECT_TRUE (hasLookColours (look));

        const auto target = exported.getChildFile (found->second.getFileName());
        ASSERT_TRUE (look.exportLookFile (target));
        EXPECT_EQ (listedByName (exported, "*").count (stem.bytes + ".krLook"), 1u) << "the file is named as chosen";

        const auto document = tables::readXmlFile (target);
        const auto* element = document != nullptr ? document->getChildByName ("look") : nullptr;
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getStringAttribute ("name"), fromUtf8 (stem.heldAsUtf8));

        look.resetToFactoryColors();
        look.loadLookFile (target);
        EXPECT_TRUE (hasLookColours (look));
        ASSERT_TRUE (look.saveDefaultLook());
        LibraryTestOwner next (scratch / "appData");
        EXPECT_TRUE (hasLookColours (next.getLookManager()));
        ASSERT_TRUE (next.getLookManager().getDefaultLookFile().deleteFile());
    }

    look.resetToFactoryColors();
    look.loadLookFile (listed.at ("Look.krLook\xf1"));
    EXPECT_EQ (look.getStoredColour (Dest::background).getARGB(), KrLookManager::factoryBackgroundArgb);
}

// A sound file whose name (and folder) is broken UTF-8 is loaded as a pick in the sound page or a
// drop loads it, and the host state holding its path is written and read back by a new instance
// with the rest of the state: the path as a document holds it, which names no file.
TEST_F (LibraryProcessorFixture, SoundFilesNamedInBrokenUtf8AreLoadedAndTheStateIsKept)
{
    const std::string folderBytes = "Kl\xe4nge";
    const auto sounds = testing_support::childNamedInBytes (scratch.get(), folderBytes);
    ASSERT_TRUE (sounds.createDirectory());
    ASSERT_EQ (listedByName (scratch.get(), "*").size(), 0u) << "a folder, not a file";

    for (const auto& stem : brokenNameStems())
        testing_support::moveToNameInBytes (sampler_tests::writeLevelWav (scratch / "plain.wav", 0.5f, 441), sounds,
                                            stem.bytes + ".wav");

    auto& sampler = owner.getSampler();
    const auto listed = listedByName (sounds, "*.wav");
    ASSERT_EQ (listed.size(), brokenNameStems().size());

    testing_support::setSizeAndMappingToKeep (owner);

    // The folder of last use, as a pick in the sound page's chooser leaves it.
    juce::XmlElement picked ("state");
    picked.createNewChildElement ("sampler")->setAttribute ("lastPath", sounds.getFullPathName());
    picked.getChildByName ("sampler")->setAttribute ("loadedFactorySampleIndex", -1);
    sampler.loadStateFromXml (&picked);
    ASSERT_EQ (sampler.getLastPath(), sounds);

    const auto heldFolder = scratch.get().getFullPathName() + "/Kl" + fromUtf8 ("\xef\xbf\xbd") + "nge";

    for (const auto& stem : brokenNameStems())
    {
        SCOPED_TRACE (juce::String::toHexString (stem.bytes.data(), (int) stem.bytes.size()));
        const auto found = listed.find (stem.bytes + ".wav");
        ASSERT_NE (found, listed.end());
        ASSERT_TRUE (sampler.loadFile (found->second));
        EXPECT_EQ (nameBytesOf (sampler.getSoundFile()), stem.bytes + ".wav");

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto document = tables::parseXmlStateBlock (state.getData(), (int) state.getSize());
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("sampler")->getStringAttribute ("soundFile"),
                   heldFolder + "/" + fromUtf8 (stem.heldAsUtf8) + ".wav");

        KrProcessor next;
        next.setStateInformation (state.getData(), (int) state.getSize());
        auto& read = next.getManager().getSampler();
        EXPECT_EQ (read.getLastPath().getFullPathName(), heldFolder);
        EXPECT_EQ (read.getSoundFile(), juce::File()) << "the path as held names no file";
        EXPECT_EQ (read.getLoadedFactorySampleIndex(), -1);
        EXPECT_TRUE (testing_support::keepsSizeAndMapping (next.getManager()));
    }
}
