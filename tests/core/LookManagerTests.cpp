/*
 * Tests how the look manager keeps its two colours (background and main): it stores them as set,
 * reads them back opaque, notifies listeners, randomises them, and moves them through state XML,
 * look files, copy and paste, and a default look file in the application-data folder. Most tests
 * share one owner whose look manager is reset to factory colours and watched by a listener that
 * counts notifications. Files are written into a scratch folder, and the exported and default-look
 * bytes are compared with golden files.
 */
#include "engine/tables/IdentifierStrings.h"
#include "library/KrAlerts.h"
#include "library/KrLookManager.h"
#include "library/LibraryFiles.h"
#include "support/LibraryTestOwner.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Dest = KrDestinationsColours;
using testing_support::LibraryTestOwner;

// Counts every coloursChanged call, so a test can check how many notifications each step caused.
struct ColourLog : KrLookManager::Listener
{
    void coloursChanged() override { ++count; }
    int count = 0;
};

class LookFixture : public ::testing::Test
{
protected:
    LookFixture()
    {
        // Another test may have a default look file in place while this instance is made.
        look.resetToFactoryColors();
        // The listener is added after the reset, so each test starts with a count of 0. The test
        // for refused files relies on that.
        look.addListener (&log);
    }

    // Runs before the members are destroyed, so the listener is removed while the log still
    // exists.
    ~LookFixture() override { look.removeListener (&log); }

    // Reads the colour as stored, alpha included. The opaque reading comes from
    // getColourForDestination.
    juce::uint32 stored (Dest d) const { return look.getStoredColour (d).getARGB(); }

    LibraryTestOwner owner;
    // Bound to the owner's manager, so it must be declared after owner to be initialised after it.
    KrLookManager& look = owner.getLookManager();
    ColourLog log;
    testing_support::ScratchFolder scratch;
};

void writeXml (const juce::File& file, const juce::String& text)
{
    // replaceWithText fails when the parent folder is missing, so the folder is created first.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

// A file's bytes against those this program has always written (in tests/core/data).
void expectSameBytes (const juce::File& written, const juce::String& goldenName)
{
    juce::MemoryBlock bytes, golden;
    ASSERT_TRUE (written.loadFileAsData (bytes));
    // The golden files are read from the folder that VELAMOR_TEST_DATA_DIR names.
    ASSERT_TRUE (juce::File (VELAMOR_TEST_DATA_DIR).getChildFile (goldenName).loadFileAsData (golden));
    // Compared as strings so that a mismatch prints both texts.
    EXPECT_EQ (bytes.toString(), golden.toString());
}
} // namespace

TEST_F (LookFixture, ColoursAreStoredAsSetButReadOpaqueAndEverySetNotifies)
{
    look.setColouForDestination (Dest::main, juce::Colour (0x80123456));
    EXPECT_EQ (stored (Dest::main), 0x80123456u);
    // The getter forces alpha to 0xFF while keeping RGB: 0x80123456 reads as 0xFF123456.
    EXPECT_EQ (look.getColourForDestination (Dest::main).getARGB(), 0xFF123456u);
    EXPECT_EQ (stored (Dest::background), KrLookManager::factoryBackgroundArgb);

    look.setColouForDestination (Dest::main, juce::Colour (0x80123456));
    // An out-of-range destination still notifies and leaves the background untouched.
    look.setColouForDestination ((Dest) 7, juce::Colour (0xFF000000));
    // Three sets give three notifications: setting the same colour again still notifies.
    EXPECT_EQ (log.count, 3);
    EXPECT_EQ (stored (Dest::background), KrLookManager::factoryBackgroundArgb);

    look.resetToFactoryColors();
    EXPECT_EQ (stored (Dest::background), 0xFF060909u);
    EXPECT_EQ (stored (Dest::main), 0xFF00F0FFu);
    // The reset notified once, not once per colour.
    EXPECT_EQ (log.count, 4);
}

TEST_F (LookFixture, RandomColoursChangeOnlyTheAllowedColoursAndAlwaysNotify)
{
    // Loads a state holding the factory colours with the given randomisable flags (colourType0 is
    // background, colourType1 is main). It then zeroes the count so the load's own notifications
    // are not counted.
    const auto setFlags = [this] (bool background, bool main) {
        juce::XmlElement state ("state");
        auto* element = state.createNewChildElement ("lookManager");
        element->setAttribute ("backgroundColour", "ff060909");
        element->setAttribute ("mainColour", "ff00f0ff");
        auto* flags = element->createNewChildElement ("coloursCanBeRandomized");
        flags->setAttribute ("colourType0", background ? 1 : 0);
        flags->setAttribute ("colourType1", main ? 1 : 0);
        look.loadStateFromXml (&state, false);
        log.count = 0;
    };

    // With neither colour allowed, randomColours changes nothing but still notifies once.
    setFlags (false, false);
    look.randomColours();
    EXPECT_EQ (stored (Dest::background), KrLookManager::factoryBackgroundArgb);
    EXPECT_EQ (stored (Dest::main), KrLookManager::factoryMainArgb);
    EXPECT_EQ (log.count, 1);

    setFlags (true, true);
    // Repeated because the colours are random. Each round the background must be opaque and main
    // must be derived from it with no hue shift.
    for (int i = 0; i < 20; ++i)
    {
        look.randomColours();
        const auto background = look.getStoredColour (Dest::background);
        EXPECT_TRUE (background.isOpaque());
        EXPECT_EQ (look.getStoredColour (Dest::main), library::makeContrastingColour (background, 0.0f));
    }

    setFlags (false, true);
    bool mainChanged = false;
    // Main may match the factory value by chance, so up to five tries are allowed. The background
    // must stay fixed on every try.
    for (int i = 0; i < 5 && ! mainChanged; ++i)
    {
        look.randomColours();
        mainChanged = stored (Dest::main) != KrLookManager::factoryMainArgb;
        EXPECT_EQ (stored (Dest::background), KrLookManager::factoryBackgroundArgb);
    }
    EXPECT_TRUE (mainChanged);
}

TEST (LookColours, ContrastingColourTakesTheComplementAndMovesItsBrightnessAway)
{
    struct Case
    {
        juce::uint32 source, expected;
    };

    // Pure red: cyan complement, lightened because red looks dark. White and black have no
    // hue, so the complement is read back as hue 0: saturated red, darkened for white,
    // lightened (to grey, being black) for black.
    const Case cases[] = {
        { 0xFFFF0000, 0xFF7FFFFF },
        { 0xFFFFFFFF, 0xFF7F0000 },
        { 0xFF000000, 0xFF7F7F7F },
        { 0x80FFFFFF, 0x807F0000 },
    };

    // The source is printed in hex on failure to show which case broke. The 0x80FFFFFF case shows
    // that alpha passes through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ (library::makeContrastingColour (juce::Colour (c.source), 0.0f).getARGB(), c.expected)
            << std::hex << c.source;

    // A hue shift turns the result round the colour wheel.
    EXPECT_EQ (library::makeContrastingColour (juce::Colour (0xFFFFFFFF), 0.5f).getARGB(), 0xFF007F7Fu);
}

// Checks what saveStateToXml writes and that a second instance reads it back.
TEST_F (LookFixture, StateElementRoundTripsColoursAndRandomisableFlags)
{
    look.setColouForDestination (Dest::background, juce::Colour (0x10203040));
    look.setColouForDestination (Dest::main, juce::Colour (0xFFABCDEF));

    juce::XmlElement preset ("preset");
    look.saveStateToXml (&preset, true);
    // Saving as a preset writes no lookManager element at all.
    EXPECT_EQ (preset.getNumChildElements(), 0);

    juce::XmlElement state ("state");
    look.saveStateToXml (&state, false);
    const auto* element = state.getChildByName ("lookManager");
    ASSERT_NE (element, nullptr);
    // Colours are written as lowercase 8-digit ARGB hex with alpha kept, so 0x10203040 becomes
    // "10203040".
    EXPECT_EQ (element->getStringAttribute ("backgroundColour"), "10203040");
    EXPECT_EQ (element->getStringAttribute ("mainColour"), "ffabcdef");
    const auto* flags = element->getChildByName ("coloursCanBeRandomized");
    ASSERT_NE (flags, nullptr);
    EXPECT_EQ (flags->getStringAttribute ("colourType0"), "1");
    EXPECT_EQ (flags->getStringAttribute ("colourType1"), "1");

    LibraryTestOwner otherOwner;
    auto& other = otherOwner.getLookManager();
    // Loading as a preset ignores the look element, so main keeps this instance's own colour.
    other.loadStateFromXml (&state, true);
    EXPECT_NE (other.getStoredColour (Dest::main).getARGB(), 0xFFABCDEFu) << "presets never carry the look";

    other.loadStateFromXml (&state, false);
    EXPECT_EQ (other.getStoredColour (Dest::background).getARGB(), 0x10203040u);
    EXPECT_EQ (other.getStoredColour (Dest::main).getARGB(), 0xFFABCDEFu);
}

// Checks how loadStateFromXml treats missing colours, a missing flags element and missing flag
// attributes.
TEST_F (LookFixture, LoadingStateFillsMissingColoursFromTheFactoryAndFlagsFromTheElement)
{
    const auto load = [this] (const juce::String& xml) {
        const auto state = juce::parseXML (xml);
        look.loadStateFromXml (state.get(), false);
    };

    look.setColouForDestination (Dest::main, juce::Colour (0xFF111111));
    // Only the background is given: main falls back to the factory colour, not to the 0xFF111111
    // set just before.
    load ("<state><lookManager backgroundColour=\"ff222222\"/></state>");
    EXPECT_EQ (stored (Dest::background), 0xFF222222u);
    EXPECT_EQ (stored (Dest::main), KrLookManager::factoryMainArgb);
    EXPECT_TRUE (look.canBeRandomized (Dest::background)) << "no flags element: flags kept";

    // A flags element is present but lacks colourType0, so background randomising turns off.
    load ("<state><lookManager><coloursCanBeRandomized colourType1=\"1\"/></lookManager></state>");
    EXPECT_FALSE (look.canBeRandomized (Dest::background)) << "missing attribute: false";
    EXPECT_TRUE (look.canBeRandomized (Dest::main));

    look.setColouForDestination (Dest::main, juce::Colour (0xFF111111));
    // A state with no lookManager element and a null state both leave the colours untouched.
    load ("<state/>");
    look.loadStateFromXml (nullptr, false);
    EXPECT_EQ (stored (Dest::main), 0xFF111111u);
}

// Checks export to a look file, and which files loadLookFile accepts and which it leaves without
// effect.
TEST_F (LookFixture, LookFilesExportAndImportBothTagsAndExtensions)
{
    look.setColouForDestination (Dest::background, juce::Colour (0xFF102030));
    look.setColouForDestination (Dest::main, juce::Colour (0x7FA0B0C0));
    const auto exported = scratch / "My Look.krLook";
    ASSERT_TRUE (look.exportLookFile (exported));
    // An empty file cannot be written, so export reports failure.
    EXPECT_FALSE (look.exportLookFile ({}));

    const auto root = juce::parseXML (exported);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), KrIds::lookTag);
    const auto* entry = root->getChildByName ("look");
    ASSERT_NE (entry, nullptr);
    // The entry's name is the file name without its extension.
    EXPECT_EQ (entry->getStringAttribute ("name"), "My Look");
    EXPECT_EQ (entry->getStringAttribute ("mainColour"), "7fa0b0c0");

    look.resetToFactoryColors();
    look.loadLookFile (exported);
    EXPECT_EQ (stored (Dest::background), 0xFF102030u);
    EXPECT_EQ (stored (Dest::main), 0x7FA0B0C0u);

    const juce::String tzLook ("<KrTzLookTag><look backgroundColour=\"ff445566\"/></KrTzLookTag>");
    // The older root tag is accepted with a .TZLOOK extension, here in uppercase. The same content
    // in a .xml file is not loaded.
    writeXml (scratch / "old.TZLOOK", tzLook);
    writeXml (scratch / "old.xml", tzLook);
    writeXml (scratch / "foreign.krLook", "<Other><look backgroundColour=\"ff778899\"/></Other>");
    writeXml (scratch / "nolook.krLook", "<KrLookTag/>");
    writeXml (scratch / "koi8.krLook", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><KrLookTag><look/></KrLookTag>");
    writeXml (scratch / "utf16.krLook", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><KrLookTag><look/></KrLookTag>");

    look.loadLookFile (scratch / "old.xml");
    look.loadLookFile (scratch / "foreign.krLook");
    look.loadLookFile (scratch / "nolook.krLook");
    look.loadLookFile (scratch / "missing.krLook");
    // None of the four loads above changed the background exported earlier.
    EXPECT_EQ (stored (Dest::background), 0xFF102030u);

    const auto before = log.count;
    look.loadLookFile (scratch / "old.TZLOOK");
    EXPECT_EQ (stored (Dest::background), 0xFF445566u);
    EXPECT_EQ (stored (Dest::main), KrLookManager::factoryMainArgb) << "a missing colour is the factory one";
    // A successful load notified listeners exactly twice.
    EXPECT_EQ (log.count, before + 2);
}

// A change to the look file's form shows here first; update the file only for a deliberate
// change of the format.
// A file chosen or dropped as a look that holds none is refused with one alert that names it and
// says why; the colours stay as they are.
TEST_F (LookFixture, AFileThatHoldsNoLookIsRefusedWithItsReason)
{
    writeXml (scratch / "old.xml", "<KrTzLookTag><look backgroundColour=\"ff445566\"/></KrTzLookTag>");
    writeXml (scratch / "broken.krLook", "<KrLookTag><look");
    writeXml (scratch / "foreign.krLook", "<Other><look backgroundColour=\"ff778899\"/></Other>");
    writeXml (scratch / "nolook.krLook", "<KrLookTag/>");
    writeXml (scratch / "koi8.krLook", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><KrLookTag><look/></KrLookTag>");
    writeXml (scratch / "utf16.krLook", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><KrLookTag><look/></KrLookTag>");
    (scratch / "folder.krLook").createDirectory();
    // Makes a named pipe (POSIX mkfifo), so the path exists but is not a regular file.
    ASSERT_EQ (::mkfifo ((scratch / "pipe.krLook").getFullPathName().toRawUTF8(), 0644), 0);

    const struct
    {
        const char* name;
        const char* reason;
    } cases[] {
        { "old.xml", "it is not a look file (.krLook)" },
        { "broken.krLook", "it is not a well-formed XML document within the limits of the files Velamor reads" },
        { "foreign.krLook", "it is not a Velamor look" },
        { "nolook.krLook", "it holds no look" },
        { "koi8.krLook", "it is written in the encoding \"KOI8-R\", which Velamor does not read" },
        { "utf16.krLook", "it is written in the encoding \"UTF-16\", which Velamor does not read" },
        { "missing.krLook", "the file does not exist" },
        { "folder.krLook", "it is a folder, not a file" },
        { "pipe.krLook", "it is not a regular file" },
    };

    for (const auto& c : cases)
    {
        // The alert log is read before and after each load, so exactly one new entry is expected
        // per file. Its form is the alert number, a colon, then the folder and reason.
        const auto before = owner.alerts.getLog();
        look.loadLookFile (scratch / c.name);
        const auto after = owner.alerts.getLog();
        ASSERT_EQ (after.size(), before.size() + 1) << c.name;
        EXPECT_EQ (after[before.size()], juce::String ((int) KrAlerts::loadLookFailed) + ":"
                                             + KrAlerts::folderAndReason (scratch / c.name, c.reason));
    }

    // Each refused load kept the factory colours from the fixture and caused no notification.
    EXPECT_EQ (stored (Dest::background), KrLookManager::factoryBackgroundArgb);
    EXPECT_EQ (log.count, 0);
}

// An export from fixed colours must match the golden file byte for byte.
TEST_F (LookFixture, AnExportedLookKeepsItsBytes)
{
    look.setColouForDestination (Dest::background, juce::Colour (0xFF102030));
    look.setColouForDestination (Dest::main, juce::Colour (0x7FA0B0C0));
    const auto exported = scratch / "My Look.krLook";
    ASSERT_TRUE (look.exportLookFile (exported));
    expectSameBytes (exported, "ExportedLook.krLook");
}

TEST_F (LookFixture, CopiedColourIsPastedOpaqueOntoTheOtherSelector)
{
    // Pasting before anything has been copied leaves main unchanged.
    look.pasteColour (KrIds::main_Colour_Selector);
    EXPECT_EQ (stored (Dest::main), KrLookManager::factoryMainArgb) << "nothing copied yet";

    look.setColouForDestination (Dest::background, juce::Colour (0x40112233));
    look.copyColour (KrIds::background_Color_Selector);
    look.pasteColour (KrIds::main_Colour_Selector);
    // The copied background has alpha 0x40 and is pasted as 0xFF112233.
    EXPECT_EQ (stored (Dest::main), 0xFF112233u);
}

// Instances whose owners share an application-data folder of their own.
TEST (LookDefaultFile, IsAppliedToNewInstancesAndFeedsTheResetButtons)
{
    testing_support::ScratchFolder appData;
    // Every owner in this test uses the same appData folder, so each new owner sees the default
    // file the earlier ones left behind.
    LibraryTestOwner probe (appData.get());
    const auto file = probe.getLookManager().getDefaultLookFile();
    EXPECT_EQ (file, appData / "lookDefault.krLook");
    EXPECT_FALSE (file.exists());

    {
        LibraryTestOwner plain (appData.get());
        auto& look = plain.getLookManager();
        EXPECT_EQ (look.getStoredColour (Dest::background).getARGB(), KrLookManager::factoryBackgroundArgb);
        EXPECT_EQ (look.getStoredColour (Dest::main).getARGB(), KrLookManager::factoryMainArgb);
        // With no default file, the defaults used by the reset buttons are the factory colours.
        EXPECT_EQ (look.getDefaultColourForDestination (Dest::main).getARGB(), KrLookManager::factoryMainArgb);
    }

    {
        auto& look = probe.getLookManager();
        look.setColouForDestination (Dest::background, juce::Colour (0xFF010203));
        look.setColouForDestination (Dest::main, juce::Colour (0xFFA1A2A3));
        // saveDefaultLook writes a state-root file with a lookDefault child, checked here both by
        // parsing and against the golden file.
        ASSERT_TRUE (look.saveDefaultLook());
        const auto root = juce::parseXML (file);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), KrIds::stateIdentifier);
        ASSERT_NE (root->getChildByName ("lookDefault"), nullptr);
        EXPECT_EQ (root->getChildByName ("lookDefault")->getStringAttribute ("mainColour"), "ffa1a2a3");
        expectSameBytes (file, "DefaultLook.krLook");
    }

    {
        LibraryTestOwner next (appData.get());
        auto& look = next.getLookManager();
        EXPECT_EQ (look.getStoredColour (Dest::background).getARGB(), 0xFF010203u);
        EXPECT_EQ (look.getStoredColour (Dest::main).getARGB(), 0xFFA1A2A3u);
        look.resetToFactoryColors();
        // The reset restores the factory colours to the stored ones, but the defaults still come
        // from the saved file.
        EXPECT_EQ (look.getDefaultColourForDestination (Dest::background).getARGB(), 0xFF010203u);
    }

    struct Case
    {
        const char* content;
        juce::uint32 background, main;
    };

    // A file with the right root and only mainColour supplies main, while background stays
    // factory. A wrong root, an empty root or a truncated file gives factory colours for both.
    const Case cases[] = {
        { "<quillonhaus.velamor_State><lookDefault mainColour=\"ff0000ff\"/></quillonhaus.velamor_State>",
          KrLookManager::factoryBackgroundArgb, 0xFF0000FF },
        { "<OtherRoot><lookDefault mainColour=\"ff0000ff\"/></OtherRoot>", KrLookManager::factoryBackgroundArgb,
          KrLookManager::factoryMainArgb },
        { "<quillonhaus.velamor_State/>", KrLookManager::factoryBackgroundArgb, KrLookManager::factoryMainArgb },
        { "<quillonhaus.velamor_State><lookDe", KrLookManager::factoryBackgroundArgb, KrLookManager::factoryMainArgb },
    };

    for (const auto& c : cases)
    {
        // The file is overwritten before each new instance reads it at construction.
        writeXml (file, c.content);
        LibraryTestOwner instance (appData.get());
        auto& look = instance.getLookManager();
        EXPECT_EQ (look.getStoredColour (Dest::background).getARGB(), c.background) << c.content;
        EXPECT_EQ (look.getStoredColour (Dest::main).getARGB(), c.main) << c.content;
        EXPECT_EQ (look.getDefaultColourForDestination (Dest::main).getARGB(), c.main) << c.content;
    }
}
