#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/LibraryFiles.h"
#include "library/PresetFiles.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <climits>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
using Library = KrLibraryManager;
using testing_support::LibraryFixture;
using testing_support::namesOf;
using testing_support::writePreset;
using EventLog = testing_support::LibraryEventLog;
using testing_support::LibraryTestOwner;

// Five presets, displayed in this order: Amber, Bloom, Cedar, Dune, Ember (all by "A").
void writeFiveByOneAuthor (Library& library, const juce::File& folder)
{
    for (auto name : { "Cedar", "Amber", "Ember", "Bloom", "Dune" })
        writePreset (folder.getChildFile (juce::String (name) + ".krvl"), name, "A");

    library.rescanPresets();
    ASSERT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Amber", "Bloom", "Cedar", "Dune", "Ember" }));
}

using testing_support::SaturatedPool;
} // namespace

//==============================================================================================
TEST_F (LibraryFixture, StartsEmptyWithNoFolderUntilTheManagerSetsOne)
{
    KrLibraryManager empty (owner);
    EXPECT_EQ (empty.getLibraryPath(), juce::File());
    EXPECT_TRUE (empty.getAllPresets().empty());
    EXPECT_EQ (empty.getSelectedAuthor(), "ALL");
    EXPECT_TRUE (empty.getCurrentPresetName().isEmpty());
    EXPECT_TRUE (empty.getAuthorList().isEmpty());
}

TEST_F (LibraryFixture, ScanListsEveryPresetFileBelowTheFolderSortedByAuthorThenName)
{
    writePreset (folder / "Warm Keys.krvl", "Warm Keys", "Orvane", true, "soft pad");
    writePreset (folder / "deep/er/Dark Pad.krvl", "Dark Pad", "b");
    writePreset (folder / "PADS.krvl", "PADS", "A");
    writePreset (folder / "lower.krvl", "lower", "a");
    writePreset (folder / "Foreign.krvl", "Foreign", "A", false, {}, "SomethingElse");
    writePreset (folder / "NotAPreset.xml", "Not listed", "A");
    (folder / "broken.krvl").replaceWithText ("<KrPresetTag name=\"cut");
    (folder / "broken too.krvl").replaceWithText ("not xml at all");
    (folder / "folder.krvl").createDirectory();

    library.rescanPresets();

    // The unreadable files are listed under their own file names, without an author.
    EXPECT_EQ (namesOf (library.getAllPresets()),
               juce::StringArray ({ "broken", "broken too", "Foreign", "PADS", "Warm Keys", "lower", "Dark Pad" }));
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), namesOf (library.getAllPresets()));

    const auto* warm = library.findPresetWithName ("Warm Keys");
    ASSERT_NE (warm, nullptr);
    EXPECT_EQ (warm->author, "Orvane");
    EXPECT_EQ (warm->description, "soft pad");
    EXPECT_TRUE (warm->favorite);
    EXPECT_FALSE (library.findPresetWithName ("PADS")->favorite);

    const auto& authors = library.getAuthorList();
    EXPECT_EQ (authors.size(), 5);
    EXPECT_EQ (authors[0], "ALL");
    for (auto author : { "Orvane", "b", "A", "a" })
        EXPECT_TRUE (authors.contains (author)) << author;

    EXPECT_EQ (log.events, juce::StringArray ({ "authorList", "presetList", "presetList" }));
}

TEST_F (LibraryFixture, TwoFilesWithOneNameGiveOneEntry)
{
    writePreset (folder / "One.krvl", "Same", "A");
    writePreset (folder / "Two.krvl", "Same", "B");
    library.rescanPresets();
    ASSERT_EQ (library.getAllPresets().size(), 1u);
    EXPECT_EQ (library.getAllPresets()[0].name, "Same");
}

TEST_F (LibraryFixture, AMissingOrEmptyFolderGivesEmptyListsAndOnlyTheAllAuthor)
{
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& candidate : { folder / "missing", folder })
    {
        library.setLibraryPath (candidate);
        library.rescanPresets();
        EXPECT_TRUE (library.getAllPresets().empty());
        EXPECT_TRUE (library.getDisplayedPresets().empty());
        EXPECT_EQ (library.getAuthorList(), juce::StringArray ({ "ALL" }));
    }
}

// A file may carry megabytes in a name, an author or a description (5 MB of text, or of
// references such as "&amp;"). Each is read in one pass and cut to what the program shows:
// names and authors to 256 characters, descriptions to what the save page's field holds (200
// characters, 20 lines).
TEST_F (LibraryFixture, HugeNamesAuthorsAndDescriptionsAreCutWhenRead)
{
    constexpr int huge = 5 * 1024 * 1024;
    // The piece repeated to fill that many characters (the last one cut).
    const auto repeated = [] (const juce::String& piece, int characters) {
        return juce::String::repeatedString (piece, characters / piece.length() + 1).substring (0, characters);
    };
    const auto lines = [] (int count) {
        juce::StringArray l;
        for (int i = 1; i <= count; ++i)
            l.add (juce::String (i));
        return l.joinIntoString ("\n");
    };

    const struct
    {
        const char* file;
        juce::String name, author, description;
        juce::String listedName, listedAuthor, listedDescription;
    } cases[] {
        { "long name", repeated ("n", huge), "A", "d", repeated ("n", 256), "A", "d" },
        { "long author", "Long author", repeated ("Orvanes ", huge), "d", "Long author", repeated ("Orvanes ", 256).trimEnd(), "d" },
        { "dots", repeated (". ", huge) + "Dotted", "A", "d", "dots", "A", "d" }, // dots as far as it is read: named after its file
        { "references", repeated ("&", huge / 5), repeated ("<", huge / 4), "d", repeated ("&", 256), repeated ("<", 256), "d" },
        { "unbroken", "Unbroken", "A", repeated ("w", huge), "Unbroken", "A", repeated ("w", 200) },
        { "words", "Words", "A", repeated ("word ", huge), "Words", "A", repeated ("word ", 200) },
        { "lines", "Lines", "A", lines (30), "Lines", "A", lines (20) },
    };

    for (const auto& c : cases)
        writePreset (folder / (juce::String (c.file) + ".krvl"), c.name, c.author, false, c.description);

    library.rescanPresets();
    ASSERT_EQ (library.getAllPresets().size(), std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto* entry = library.findPresetWithName (c.listedName);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->author, c.listedAuthor);
        EXPECT_EQ (entry->description.length(), c.listedDescription.length());
        EXPECT_EQ (entry->description, c.listedDescription);
    }
}

// Only a whole, well-formed document is listed under the name it holds: a file cut off anywhere
// (a copy or a write that stopped) or broken anywhere is listed under its own file name, with
// nothing else, so nobody takes it for the preset it may have held.
TEST_F (LibraryFixture, AFileThatDoesNotParseAsAWholeIsListedUnderItsFileName)
{
    writePreset (scratch / "Whole.krvl", "Whole", "A", false, "about it"); // outside the library
    const auto whole = (scratch / "Whole.krvl").loadFileAsString().replace ("<chordsModel/>", "<chordsModel><pad index=\"0\"/><pad index=\"1\"/></chordsModel>");
    ASSERT_TRUE (folder.createDirectory());
    const auto inChords = whole.indexOf ("<pad index=\"1\"") + 5;
    ASSERT_GT (inChords, 5);

    const struct
    {
        const char* description;
        juce::String text;
        bool listed;
    } cases[] {
        { "whole", whole, true },
        { "blanks after the end", whole + "\r\n \t\n", true },
        { "a comment after the end", whole + "<!-- kept -->\n", true },
        { "blanks inside the close tag", whole.trimEnd().dropLastCharacters (1) + "  >", true },
        { "cut inside the chord set", whole.substring (0, inChords), false },
        { "cut in the description", whole.substring (0, whole.indexOf ("about") + 2), false },
        { "a tag broken inside the chord set", whole.replace ("<pad index=\"1\"/>", "<pad index=\"1\"/"), false },
        { "a close tag naming another element", whole.replace ("</chordsModel>", "</chords>"), false },
        { "an element left open inside the chord set", whole.replace ("<pad index=\"1\"/>", "<pad index=\"1\">"), false },
        { "a broken reference in the chord set", whole.replace ("<pad index=\"1\"/>", "<pad index=\"1&\"/>"), false },
        { "text after the end", whole + "trailing words", false },
        { "a second root after the end", whole + "<KrPresetTag name=\"Other\"/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ASSERT_TRUE ((folder / "Named.krvl").replaceWithText (c.text));
        library.rescanPresets();

        ASSERT_EQ (library.getAllPresets().size(), 1u);
        const auto& entry = library.getAllPresets()[0];
        EXPECT_EQ (entry.name, c.listed ? "Whole" : "Named");
        EXPECT_EQ (entry.author, c.listed ? "A" : "");
        EXPECT_EQ (entry.description, c.listed ? "about it" : "");
    }
}

// A preset file that cannot be read as one is listed under its own file name, after any preset of
// that name a readable file holds; a load of it names the file and says why.
TEST_F (LibraryFixture, AnUnreadableFileIsListedUnderItsFileNameAndItsLoadNamesTheFileAndWhy)
{
    writePreset (folder / "Sub/Pad.krvl", "Pad", "A");
    ASSERT_TRUE ((folder / "Pad.krvl").replaceWithText ("not xml")); // listed first, by its file name
    ASSERT_TRUE ((folder / "Broken.krvl").replaceWithText ("not xml"));
    ASSERT_TRUE ((folder / "Cut.krvl").replaceWithText ("<KrPresetTag name=\"Cut"));
    library.rescanPresets();

    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Broken", "Cut", "Pad" }));
    ASSERT_NE (library.findPresetWithName ("Pad"), nullptr);
    EXPECT_EQ (library.findPresetWithName ("Pad")->author, "A") << "the readable preset of that name";

    for (auto name : { "Broken", "Cut" })
    {
        SCOPED_TRACE (name);
        dialogs->clear();
        library.loadPresetWithName (name);
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (dialogs->log, juce::StringArray (juce::String (KrAlerts::loadPresetFailed) + ":"
                                                    + KrAlerts::presetFileAndReason (name, folder / (juce::String (name) + ".krvl"),
                                                                                     "it is not a well-formed XML document within the limits of the files Velamor reads")));
    }

    library.loadPresetWithName ("Pad");
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Pad"; }));
}

// Only regular files are read, and none beyond what a document may be: a preset file that is a
// link to an endless device or a pipe would make the scan read for ever or wait in open for a
// writer. Each is an unreadable file: listed under its file name, a load that changes nothing, an
// edit that writes nothing. A link to a regular file is read as that file.
TEST_F (LibraryFixture, OnlyRegularFilesAreReadAndNoneBeyondWhatADocumentMayBe)
{
    writePreset (folder / "Good.krvl", "Good");
    writePreset (scratch / "Elsewhere.krvl", "Linked");
    ASSERT_TRUE ((scratch / "Elsewhere.krvl").createSymbolicLink (folder / "Linked.krvl", true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder / "Zero.krvl", true));
    ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (folder / "Null.krvl", true));
    ASSERT_EQ (::mkfifo ((folder / "Pipe.krvl").getFullPathName().toRawUTF8(), 0644), 0);

    // Well formed, and one byte longer than a document from outside may be.
    {
        juce::FileOutputStream out (folder / "Huge.krvl");
        out << "<KrPresetTag name=\"Huge\"><description>d</description><chordsModel/>";
        out.writeRepeatedByte (' ', tables::outsideDocumentLimits().maxBytes);
        out << "</KrPresetTag>";
    }

    library.rescanPresets();
    EXPECT_EQ (namesOf (library.getAllPresets()), juce::StringArray ({ "Good", "Huge", "Linked", "Null", "Pipe", "Zero" }));

    for (auto name : { "Zero", "Null", "Pipe", "Huge" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (tables::readXmlFile (folder / (juce::String (name) + ".krvl")), nullptr);
        library.loadPresetWithName (name);
        ASSERT_TRUE (waitForLoads());
        EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
        library.setPresetFavorite (name);
        testing_support::duplicateNow (library, name);
        EXPECT_FALSE ((folder / (juce::String (name) + " Copy.krvl")).exists());
    }

    library.loadPresetWithName ("Linked");
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Linked"; }));
}

TEST_F (LibraryFixture, SearchFavouritesAndAuthorFilterTheDisplayedList)
{
    writePreset (folder / "Dark Pad.krvl", "Dark Pad", "Orvane", true);
    writePreset (folder / "PADS.krvl", "PADS", "orvane", true);
    writePreset (folder / "Warm Keys.krvl", "Warm Keys", "Orvane", false, "a pad sound");
    writePreset (folder / "Nobody.krvl", "Nobody", "");
    library.rescanPresets();

    library.setSearchFilterText ("pad");
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Dark Pad", "PADS" }));
    EXPECT_TRUE (log.events.contains ("search:pad"));
    library.setSearchFilterText ({});

    library.setShowOnlyFavoritePresets (true);
    library.setSelectedAuthor (library.getAuthorList().indexOf ("Orvane"));
    EXPECT_EQ (library.getSelectedAuthor(), "Orvane");
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Dark Pad" }));

    library.setShowOnlyFavoritePresets (false);
    library.setSelectedAuthor (-1);
    EXPECT_EQ (library.getSelectedAuthor(), "");
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Nobody" }));

    library.setSelectedAuthor (0);
    EXPECT_EQ (library.getSelectedAuthor(), "ALL");
    EXPECT_EQ (library.getDisplayedPresets().size(), 4u);
}

TEST_F (LibraryFixture, FavouritesSwitchNotifiesOnlyOnChange)
{
    library.setShowOnlyFavoritePresets (true);
    library.setShowOnlyFavoritePresets (true);
    EXPECT_EQ (log.events, juce::StringArray ({ "presetList", "favouritesOnly" }));
}

// A preset's file is the one the list holds it from, whatever that file is called and in any
// subfolder; a name the list does not hold has "<name>.krvl" in the library folder, a name never
// leads out of it.
TEST_F (LibraryFixture, PresetFileIsTheOneListedForItsNameInAnySubfolder)
{
    writePreset (folder / "sub/Blues Roots.krvl", "Blues Roots");
    writePreset (folder / "warm keys.krvl", "Warm Keys");
    writePreset (folder / "sub/X.krvl", "Y");
    library.rescanPresets();

    const std::pair<const char*, juce::File> cases[] {
        { "Blues Roots", folder / "sub/Blues Roots.krvl" },
        { "blues roots", folder / "blues roots.krvl" },
        { "Warm Keys", folder / "warm keys.krvl" },
        { "Y", folder / "sub/X.krvl" },
        { "X", folder / "X.krvl" },
        { "../sub/Blues Roots", folder / "-sub-Blues Roots.krvl" },
    };

    for (const auto& [name, file] : cases)
        EXPECT_EQ (library.getPresetFilePath (name), file.getFullPathName()) << name;

    EXPECT_TRUE (library.getPresetFilePath ("..").isEmpty());
}

//==============================================================================================
TEST_F (LibraryFixture, StateElementCarriesTheCurrentPresetOnlyWhenThereIsOne)
{
    juce::XmlElement empty ("state");
    library.saveStateToXml (&empty, false);
    ASSERT_NE (empty.getChildByName ("libraryManager"), nullptr);
    EXPECT_EQ (empty.getChildByName ("libraryManager")->getNumAttributes(), 0);

    juce::XmlElement asPreset ("state");
    library.saveStateToXml (&asPreset, true);
    EXPECT_EQ (asPreset.getNumChildElements(), 0);

    setCurrentWithoutLoading ("Warm Keys");
    library.setShowOnlyFavoritePresets (true);
    juce::XmlElement state ("state");
    library.saveStateToXml (&state, false);
    const auto* element = state.getChildByName ("libraryManager");
    ASSERT_NE (element, nullptr);
    ASSERT_EQ (element->getNumAttributes(), 3);
    EXPECT_EQ (element->getAttributeName (0), "loadedPreset");
    EXPECT_EQ (element->getAttributeValue (0), "Warm Keys");
    EXPECT_EQ (element->getAttributeName (1), "showOnlyFavoritePresets");
    EXPECT_EQ (element->getAttributeValue (1), "1");
    EXPECT_EQ (element->getAttributeName (2), "sortPresetsByType");
    EXPECT_EQ (element->getAttributeValue (2), "0");

    LibraryTestOwner other;
    auto& restored = other.getLibraryManager();
    EventLog otherLog;
    restored.addListener (&otherLog);
    restored.loadStateFromXml (&state, false);
    EXPECT_EQ (restored.getCurrentPresetName(), "Warm Keys");
    EXPECT_TRUE (restored.getShowOnlyFavoritePresets());
    EXPECT_EQ (otherLog.events, juce::StringArray ({ "current:Warm Keys" }));
    restored.removeListener (&otherLog);
}

// A state names the preset loaded when it was saved, or none: it leaves no other name standing.
// What it leaves out of the browser's settings stays as it is.
TEST_F (LibraryFixture, LoadingStateKeepsMissingSettingsAndIgnoresPresetsAndBadSortTypes)
{
    setCurrentWithoutLoading ("Kept");
    log.events.clear();

    juce::XmlElement bare ("state");
    bare.createNewChildElement ("libraryManager")->setAttribute ("sortPresetsByType", 999);
    library.loadStateFromXml (&bare, false);
    EXPECT_EQ (library.getCurrentPresetName(), "") << "the state names no preset";
    EXPECT_FALSE (library.getShowOnlyFavoritePresets());
    EXPECT_EQ (library.getSortPresetsByType(), sortByAuthorThenName);
    EXPECT_EQ (log.events, juce::StringArray ({ "current:" }));

    setCurrentWithoutLoading ("Kept");
    log.events.clear();
    juce::XmlElement other ("state");
    other.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", "Other");
    library.loadStateFromXml (&other, true);
    library.loadStateFromXml (nullptr, false);
    EXPECT_EQ (library.getCurrentPresetName(), "Kept");
    EXPECT_TRUE (log.events.isEmpty());

    juce::XmlElement none ("state");
    library.loadStateFromXml (&none, false);
    EXPECT_EQ (library.getCurrentPresetName(), "") << "a state without the library's element names no preset";
    EXPECT_EQ (log.events, juce::StringArray ({ "current:" }));
}

TEST_F (LibraryFixture, ResetForgetsBothNamesAndNotifiesSelectedThenCurrent)
{
    setCurrentWithoutLoading ("Warm Keys");
    library.setSelectPreset ("Warm Keys");
    log.events.clear();

    library.reset();
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
    EXPECT_TRUE (library.getSelectedPresetName().isEmpty());
    EXPECT_EQ (log.events, juce::StringArray ({ "selected", "current:" }));

    // From another thread the same notifications arrive later, in order.
    log.events.clear();
    std::thread worker ([this] { library.reset(); });
    worker.join();
    EXPECT_TRUE (log.events.isEmpty());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return log.events.size() == 2; }));
    EXPECT_EQ (log.events, juce::StringArray ({ "selected", "current:" }));
}

//==============================================================================================
TEST_F (LibraryFixture, LoadJobAppliesAPresetAndReportsSelectionThenCurrent)
{
    writePreset (folder / "Warm Keys.krvl", "Warm Keys");
    library.rescanPresets();
    log.events.clear();

    library.loadPresetWithName ("Warm Keys");
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Warm Keys"; }));
    EXPECT_EQ (library.getSelectedPresetName(), "Warm Keys");
    EXPECT_EQ (log.events, juce::StringArray ({ "selected", "current:Warm Keys" }));
    EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Warm Keys" }));
}

TEST_F (LibraryFixture, LoadOfAMissingBrokenOrForeignFileChangesNothing)
{
    writePreset (folder / "Look.krvl", "Look", {}, false, {}, KrIds::lookTag);
    (folder / "Broken.krvl").replaceWithText ("<KrPresetTag name=\"cut");
    writePreset (folder / "Lower.krvl", "Lower", {}, false, {}, "krpresettag"); // tag compared ignoring case
    setCurrentWithoutLoading ("Before");
    log.events.clear();

    for (auto name : { "Missing", "Look", "Broken" })
    {
        library.loadPresetWithName (name);
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (library.getCurrentPresetName(), "Before") << name;
    }

    EXPECT_TRUE (log.events.isEmpty());
    EXPECT_TRUE (owner.getAppliedPresets().isEmpty());

    library.loadPresetWithName ("Lower");
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Lower"; }));
}

TEST_F (LibraryFixture, NextPreviousAndRandomWrapAroundTheDisplayedList)
{
    writeFiveByOneAuthor (library, folder);
    const auto names = namesOf (library.getDisplayedPresets());

    struct Case
    {
        juce::String current; // not displayed when empty
        bool next;
        int expectedIndex;
    };

    const Case cases[] = {
        { "Amber", false, 4 },
        { "Amber", true, 1 },
        { "Ember", true, 0 },
        { "Dune", false, 2 },
        { "", true, 0 },
        { "", false, 3 },
    };

    for (const auto& c : cases)
    {
        setCurrentWithoutLoading (c.current.isEmpty() ? juce::String ("Not Displayed") : c.current);

        if (c.next)
            library.loadNextPreset();
        else
            library.loadPreviousPreset();

        const auto expected = names[c.expectedIndex];
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == expected; }))
            << "from '" << c.current << "' " << (c.next ? "next" : "previous") << " gave '"
            << library.getCurrentPresetName() << "'";
    }

    setCurrentWithoutLoading ("Not Displayed");
    library.loadRandomPreset();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return names.contains (library.getCurrentPresetName()); }));
}

// Rows that cannot be loaded are passed over in the direction of the step, once each; when no
// row can be loaded, one alert says which preset's file and why, and the current preset stays.
// A row whose file has gone leaves the lists; one listed from a file of another name stays.
TEST_F (LibraryFixture, NextPreviousAndRandomPassOverRowsThatCannotBeLoaded)
{
    enum class Break
    {
        deleted,
        renamedOutside,
        notAPreset
    };

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, Break>> broken; // rows of Amber, Bloom, Cedar, Dune, Ember
        juce::String current;
        void (KrLibraryManager::*step)();
        juce::String expected;     // the current preset after the step
        juce::StringArray dropped; // rows gone from the list
    };

    const auto next = &KrLibraryManager::loadNextPreset;
    const auto previous = &KrLibraryManager::loadPreviousPreset;
    const Case cases[] = {
        { "a deleted file", { { "Bloom", Break::deleted } }, "Amber", next, "Cedar", { "Bloom" } },
        // Listed again from its new file, which the lookup by name does not find.
        { "a file renamed outside", { { "Bloom", Break::renamedOutside } }, "Amber", next, "Cedar", {} },
        { "a file that is no preset any more", { { "Dune", Break::notAPreset } }, "Ember", previous, "Cedar", {} },
        { "two in a row, backwards", { { "Dune", Break::deleted }, { "Cedar", Break::deleted } }, "Ember", previous, "Bloom", { "Cedar", "Dune" } },
        { "the last row, wrapping", { { "Ember", Break::deleted } }, "Dune", next, "Amber", { "Ember" } },
        { "the first row, wrapping backwards", { { "Amber", Break::notAPreset } }, "Bloom", previous, "Ember", {} },
        { "every other row", { { "Amber", Break::deleted }, { "Bloom", Break::deleted }, { "Dune", Break::deleted }, { "Ember", Break::deleted } }, "Cedar", next, "Cedar", { "Amber", "Bloom", "Dune", "Ember" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        writeFiveByOneAuthor (library, folder);

        for (const auto& [name, how] : c.broken)
        {
            const auto file = folder / (name + ".krvl");

            if (how == Break::deleted)
                ASSERT_TRUE (file.deleteFile());
            else if (how == Break::renamedOutside)
                ASSERT_TRUE (file.moveFileTo (folder / (name + " moved.krvl")));
            else
                ASSERT_TRUE (file.replaceWithText ("<SomethingElse/>"));
        }

        setCurrentWithoutLoading (c.current);
        dialogs->clear();
        (library.*c.step)();
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (library.getCurrentPresetName(), c.expected);
        EXPECT_TRUE (dialogs->log.isEmpty()) << dialogs->log.joinIntoString ("\n");

        for (const auto& name : c.dropped)
            EXPECT_FALSE (namesOf (library.getDisplayedPresets()).contains (name)) << name;
    }
}

TEST_F (LibraryFixture, WhenNoRowCanBeLoadedOneAlertSaysWhichAndWhy)
{
    writeFiveByOneAuthor (library, folder);
    const auto unreadable = folder / "Bloom.krvl";
    ASSERT_TRUE (unreadable.replaceWithText ("not xml")); // since the listing

    for (auto name : { "Amber", "Cedar", "Dune", "Ember" })
        ASSERT_TRUE ((folder / (juce::String (name) + ".krvl")).deleteFile());

    for (const auto step : { &KrLibraryManager::loadNextPreset, &KrLibraryManager::loadPreviousPreset, &KrLibraryManager::loadRandomPreset })
    {
        setCurrentWithoutLoading ("Amber");
        dialogs->clear();
        (library.*step)();
        ASSERT_TRUE (waitForLoads());
        EXPECT_EQ (library.getCurrentPresetName(), "Amber");
        ASSERT_EQ (dialogs->log.size(), 1) << dialogs->log.joinIntoString ("\n");
        EXPECT_TRUE (dialogs->log[0].startsWith (juce::String (KrAlerts::loadPresetFailed) + ":")) << dialogs->log[0];
        EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Bloom" }))
            << "the gone rows leave, the one whose file is there stays";
    }

    // The row whose file cannot be read says why.
    dialogs->clear();
    library.loadPresetWithName ("Bloom");
    ASSERT_TRUE (waitForLoads());
    ASSERT_EQ (dialogs->log.size(), 1);
    EXPECT_EQ (dialogs->log[0], juce::String (KrAlerts::loadPresetFailed) + ":"
                                    + KrAlerts::presetFileAndReason ("Bloom", unreadable,
                                                                     "it is not a well-formed XML document within the limits of the files Velamor reads"));
}

TEST_F (LibraryFixture, ALoadOfAPresetWhoseFileHasGoneSaysSoAndDropsTheRow)
{
    writeFiveByOneAuthor (library, folder);
    const auto file = folder / "Cedar.krvl";
    ASSERT_TRUE (file.deleteFile());

    library.loadPresetWithName ("Cedar");
    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
    EXPECT_EQ (dialogs->log, juce::StringArray (juce::String (KrAlerts::loadPresetFailed) + ":"
                                                + KrAlerts::presetFileAndReason ("Cedar", file, "the file is no longer there: it was removed or renamed")));
    EXPECT_EQ (namesOf (library.getDisplayedPresets()), juce::StringArray ({ "Amber", "Bloom", "Dune", "Ember" }));

    // A file rewritten to hold another preset is no longer that preset's: the row leaves, and the
    // listing that follows lists what the file holds.
    dialogs->clear();
    writePreset (folder / "Bloom.krvl", "Blossom", "A");
    library.loadPresetWithName ("Bloom");
    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty());
    EXPECT_EQ (dialogs->log, juce::StringArray (juce::String (KrAlerts::loadPresetFailed) + ":"
                                                + KrAlerts::presetFileAndReason ("Bloom", folder / "Bloom.krvl", "it holds the preset \"Blossom\" now")));
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.containsPresetWithName ("Blossom"); }));
    EXPECT_FALSE (library.containsPresetWithName ("Bloom"));
    EXPECT_TRUE (owner.getAppliedPresets().isEmpty());

    // A file that is not a preset says why as well, and stays listed until a scan says otherwise.
    dialogs->clear();
    ASSERT_TRUE ((folder / "Dune.krvl").replaceWithText ("not xml"));
    library.loadPresetWithName ("Dune");
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (dialogs->log, juce::StringArray (juce::String (KrAlerts::loadPresetFailed) + ":"
                                                + KrAlerts::presetFileAndReason ("Dune", folder / "Dune.krvl",
                                                                                 "it is not a well-formed XML document within the limits of the files Velamor reads")));
}

// A scan of a large library keeps the pool's threads busy for seconds: a load requested
// meanwhile takes effect at once, and the scan's result, when it comes, leaves it current.
TEST_F (LibraryFixture, ALoadTakesEffectWhileAScanKeepsThePoolBusyAndTheScanLeavesItCurrent)
{
    writeFiveByOneAuthor (library, folder);
    auto& pool = owner.getThreadPool();
    auto gate = std::make_shared<SaturatedPool::Gate>();

    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob (new SaturatedPool::Blocker (gate), true);

    while (gate->started.load() < pool.getNumThreads())
        juce::Thread::yield();

    library.rescanPresetsInBackground();
    library.loadPresetWithName ("Cedar");
    const auto loaded = testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Cedar"; });
    const auto scanStillPending = library.isBackgroundScanPending();
    gate->release.signal();

    EXPECT_TRUE (loaded) << "the load waited for the pool's other jobs";
    EXPECT_TRUE (scanStillPending);
    EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Cedar" }));
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! library.isBackgroundScanPending(); }));
    EXPECT_EQ (library.getCurrentPresetName(), "Cedar");
    EXPECT_EQ (library.getSelectedPresetName(), "Cedar");
}

TEST_F (LibraryFixture, PreviousFromNoPresetWithOneOrTwoEntriesGivesTheFirst)
{
    for (auto name : { "Alpha", "Beta" })
    {
        writePreset (folder / (juce::String (name) + ".krvl"), name);
        library.rescanPresets();
        setCurrentWithoutLoading ({});
        library.loadPreviousPreset();
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == "Alpha"; })) << name;
    }
}

TEST_F (LibraryFixture, NextPreviousAndRandomDoNothingOnAnEmptyLibrary)
{
    library.rescanPresets();
    ASSERT_TRUE (waitForLoads()); // what the listing replaced is freed on the pool
    setCurrentWithoutLoading ("Before");
    library.loadNextPreset();
    library.loadPreviousPreset();
    library.loadRandomPreset();
    EXPECT_EQ (owner.getThreadPool().getNumJobs(), 0);
    ASSERT_TRUE (waitForLoads());
    EXPECT_EQ (library.getCurrentPresetName(), "Before");
}

TEST_F (LibraryFixture, RequestsFromAnotherThreadAreServedOnTheMessageThread)
{
    writeFiveByOneAuthor (library, folder);
    ASSERT_TRUE (waitForLoads()); // what the listing replaced is freed on the pool
    setCurrentWithoutLoading ("Amber");

    std::thread audioLike ([this] {
        const juce::ScopedLock block (owner.getPutInPlaceLock());
        library.loadNextPreset();
    });
    audioLike.join();

    EXPECT_EQ (owner.getThreadPool().getNumJobs(), 0) << "nothing queued off the message thread";
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Bloom"; }));
}

TEST_F (LibraryFixture, ANewerLoadRemovesAQueuedOneThatThenNeverReports)
{
    writePreset (folder / "First.krvl", "First");
    writePreset (folder / "Second.krvl", "Second");
    auto& pool = owner.getThreadPool();

    {
        SaturatedPool saturated (pool);
        library.loadPresetWithName ("First");
        library.loadPresetWithName ("Second");
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 1);
    }

    ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Second"; }));
    ASSERT_TRUE (waitForLoads());
    EXPECT_FALSE (log.events.contains ("current:First"));
    EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Second" }));
}

TEST_F (LibraryFixture, ALoadReadsItsFileAndItsContentBeforeTakingThePutInPlaceLock)
{
    // The system tells when the preset file has been read and closed: the test learns whether
    // the load job reads it, and the owner whether it reads the content into its new values,
    // while a "block" holds the lock the content is put in place under. (Only regular files are read, so the file cannot
    // be a pipe the test writes into.)
    writePreset (folder / "Piped.krvl", "Piped");
    const auto watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);
    ASSERT_GE (::inotify_add_watch (watch, (folder / "Piped.krvl").getFullPathName().toRawUTF8(), IN_CLOSE_NOWRITE), 0);

    testing_support::LockHeldElsewhere block (owner.getPutInPlaceLock());
    library.loadPresetWithName ("Piped");
    const auto read = testing_support::pumpUntil ([&] {
        alignas (inotify_event) char events[sizeof (inotify_event) + NAME_MAX + 1];
        return ::read (watch, events, sizeof (events)) > 0;
    });

    const auto contentRead = testing_support::pumpUntil ([this] { return owner.presetsRead == 1; });
    block.release();
    ::close (watch);
    ASSERT_TRUE (read) << "the job waited for the block before reading its file";
    EXPECT_TRUE (contentRead) << "the job waited for the block before reading the preset's content";
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Piped"; }));
}

TEST_F (LibraryFixture, ANewerLoadWinsOverOneAlreadyWaitingForThePutInPlaceLock)
{
    writePreset (folder / "First.krvl", "First");
    writePreset (folder / "Second.krvl", "Second");
    auto& pool = owner.getThreadPool();

    {
        const juce::ScopedLock block (owner.getPutInPlaceLock());
        library.loadPresetWithName ("First");
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return pool.getNamesOfAllJobs (true).contains ("LoadProjectJob"); }));
        library.loadPresetWithName ("Second");
    }

    ASSERT_TRUE (waitForLoads());
    // The result reaches the library through the message thread: wait for it, however late.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Second"; }));
    EXPECT_FALSE (log.events.contains ("current:First"));
    EXPECT_EQ (owner.getAppliedPresets(), juce::StringArray ({ "Second" })) << "the outdated load applied nothing";
}

TEST_F (LibraryFixture, ALoadLandingLateKeepsTheNameOfWhatCameInPlaceAfterIt)
{
    // A load's name reaches the library from the message thread after its job has put the preset
    // in place. Here the job of "First" is kept between the two while something else names what
    // is in place; the name that lands after must not stand for it.
    writePreset (folder / "First.krvl", "First");
    writePreset (folder / "Second.krvl", "Second");

    struct Case
    {
        const char* between;
        std::function<void (Library&)> nameAnother;
        juce::String nameAfter;
    };

    const std::vector<Case> cases {
        { "a newer load", [] (Library& l) { l.loadPresetWithName ("Second"); }, "Second" },
        { "a reset", [] (Library& l) { l.reset(); }, "" },
        { "a host state",
          [] (Library& l) {
              juce::XmlElement state ("state");
              state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", "Restored");
              l.loadStateFromXml (&state, false);
          },
          "Restored" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.between);
        library.reset();
        ASSERT_TRUE (waitForLoads());
        const auto applied = owner.getAppliedPresets().size();
        log.events.clear();

        std::promise<void> go;
        auto firstMayGoOn = go.get_future().share();
        owner.whilePuttingInPlace = [&firstMayGoOn] (const juce::String& name) {
            if (name == "First")
                KrCallbackLockHold::callAfterRelease ([] (void* waitFor) { static_cast<std::shared_future<void>*> (waitFor)->wait(); },
                                                      &firstMayGoOn);
        };

        library.loadPresetWithName ("First");
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return owner.getAppliedPresets().size() == applied + 1; }));
        c.nameAnother (library);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return library.getCurrentPresetName() == c.nameAfter; }));

        go.set_value();
        ASSERT_TRUE (waitForLoads());
        owner.whilePuttingInPlace = nullptr;
        EXPECT_EQ (library.getCurrentPresetName(), c.nameAfter);
        EXPECT_FALSE (log.events.contains ("current:First"));
    }
}

TEST_F (LibraryFixture, LoadsOfOneInstanceNeverCancelAnothersOnTheSharedPool)
{
    writePreset (folder / "Mine.krvl", "Mine");
    writePreset (folder / "Theirs.krvl", "Theirs");
    LibraryTestOwner otherOwner;
    auto& other = otherOwner.getLibraryManager();
    other.setLibraryPath (folder);
    auto& pool = owner.getThreadPool();
    ASSERT_EQ (&pool, &otherOwner.getThreadPool());

    {
        SaturatedPool saturated (pool);
        library.loadPresetWithName ("Mine");
        other.loadPresetWithName ("Theirs");
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 2);
    }

    EXPECT_TRUE (testing_support::pumpUntil ([&] {
        return library.getCurrentPresetName() == "Mine" && other.getCurrentPresetName() == "Theirs";
    }));
}

TEST_F (LibraryFixture, AnInstanceDestroyedFirstTakesItsQueuedLoadWithIt)
{
    writePreset (folder / "Mine.krvl", "Mine");
    auto& pool = owner.getThreadPool();
    auto doomed = std::make_unique<LibraryTestOwner>();
    doomed->getLibraryManager().setLibraryPath (folder);

    {
        SaturatedPool saturated (pool);
        library.loadPresetWithName ("Mine");
        doomed->getLibraryManager().loadPresetWithName ("Mine");
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 2);

        doomed.reset();
        EXPECT_EQ (pool.getNumJobs(), saturated.blockers + 1) << "only the survivor's load is left";
    }

    EXPECT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Mine"; }));
}

// What the user asked of the files just before the instance closes is done before it goes: a
// save, a rename and a duplicate that wait behind a busy pool, and a rename that waits for a
// listing of a folder another program has changed. Each file is still looked at right before it
// is written, and the user is told of nothing, since nothing failed.
TEST_F (LibraryFixture, AnInstanceClosingDoesTheFileWorkAskedBeforeIt)
{
    auto& pool = owner.getThreadPool();

    auto nameIn = [] (const juce::File& file) { return library::readPresetEntry (file).name; };
    auto closingInstance = [this] {
        auto doomed = std::make_unique<LibraryTestOwner>();
        doomed->getLibraryManager().setLibraryPath (folder);
        doomed->getLibraryManager().rescanPresets();
        doomed->getLibraryManager().setUserDialogs (dialogs);
        return doomed;
    };

    {
        SCOPED_TRACE ("behind a busy pool");
        startWithPadAndBass ("A");
        auto doomed = closingInstance();
        auto& closing = doomed->getLibraryManager();

        {
            SaturatedPool busy (pool);
            closing.savePreset ({ "New One", "A", {}, false });
            closing.renamePreset (closing.indexOfPresetWithName ("Pad"), "Keys");
            closing.duplicatePreset ("Bass");
            ASSERT_TRUE (closing.isFileWorkOnItsWay());
            doomed.reset();
        }

        EXPECT_EQ (nameIn (folder / "New One.krvl"), "New One");
        EXPECT_EQ (nameIn (folder / "Keys.krvl"), "Keys");
        EXPECT_FALSE ((folder / "Pad.krvl").exists());
        EXPECT_EQ (nameIn (folder / "Bass Copy.krvl"), "Bass Copy");
        EXPECT_EQ (nameIn (folder / "Bass.krvl"), "Bass");
    }

    {
        SCOPED_TRACE ("waiting for a listing");
        startWithPadAndBass ("A");
        writePreset (folder / "Sub/Keep.krvl", "Keep", "A");
        auto doomed = closingInstance();
        auto& closing = doomed->getLibraryManager();
        ASSERT_TRUE (testing_support::waitForTheFileClockToPass (folder / "Sub", scratch.get()));
        writePreset (folder / "Sub/Outside.krvl", "Outside", "B");
        ASSERT_TRUE (testing_support::pumpUntil ([&] {
            closing.lookForOutsideChanges();
            return closing.isListingKnownBehind();
        }));

        {
            testing_support::HeldScans held (pool);
            EXPECT_FALSE (closing.renamePreset (closing.indexOfPresetWithName ("Pad"), "Keys")) << "the rename waits for a listing";

            // Saves the page waited with for the listing, handed over as the page went with its
            // editor: a new name is written, a preset's name is never replaced unasked.
            for (auto name : { "Waited", "Bass" })
            {
                closing.savePreset ({ name, "New", {}, false });
                ASSERT_TRUE (closing.isNameCheckPending()) << name;
                closing.saveWithoutThePage ({ name, "New", {}, false }, false, {});
            }

            doomed.reset();
        }

        EXPECT_EQ (nameIn (folder / "Keys.krvl"), "Keys");
        EXPECT_FALSE ((folder / "Pad.krvl").exists());
        EXPECT_EQ (nameIn (folder / "Sub/Outside.krvl"), "Outside");
        EXPECT_EQ (nameIn (folder / "Waited.krvl"), "Waited");
        EXPECT_EQ (library::readPresetEntry (folder / "Bass.krvl").author, "A") << "replaced unasked";
    }

    // The one thing not done is told.
    ASSERT_EQ (dialogs->log.size(), 1) << dialogs->log.joinIntoString (", ");
    EXPECT_EQ (dialogs->log[0], "10:" + KrAlerts::presetFileAndReason ("Bass", folder / "Bass.krvl", "a preset of that name is there, and the page that asks "
                                                                                                     "before it is replaced had closed: it was not saved"));
}

TEST_F (LibraryFixture, AnInstanceDestroyedFirstWaitsForItsRunningLoad)
{
    writePreset (folder / "Mine.krvl", "Mine");
    auto& pool = owner.getThreadPool();
    auto doomed = std::make_unique<LibraryTestOwner>();
    doomed->getLibraryManager().setLibraryPath (folder);

    // The doomed instance's load is kept running, as it reads its preset, until this thread sleeps
    // in the instance's end, waiting for it. Nothing but the load itself touches the instance, and
    // what it waits on outlives the instance.
    const auto thisThread = testing_support::currentThreadId();
    std::atomic<bool> reading { false }, going { false }, loadWentOn { false };
    doomed->whileReading = [&] {
        reading = true;

        for (const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
             ! (going && testing_support::threadIsAsleep (thisThread)) && juce::Time::getMillisecondCounterHiRes() < end;)
            juce::Thread::sleep (1);

        loadWentOn = true;
    };

    doomed->getLibraryManager().loadPresetWithName ("Mine");
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return reading.load(); }));

    going = true;
    doomed.reset(); // returns once the load has given up
    EXPECT_TRUE (loadWentOn) << "the instance went while its load was running";
    EXPECT_EQ (pool.getNumJobs(), 0);
}

//==============================================================================================
// The default presets folder is shared by every test process; the trash is made private to
// this test through XDG_DATA_HOME. Only uniquely named files are added and removed.
class DefaultFolderFixture : public LibraryFixture
{
protected:
    // The default presets folder as a first start of the program leaves it.
    DefaultFolderFixture() { presetsFolder.createDirectory(); }

    ~DefaultFolderFixture() override
    {
        for (const auto& file : added)
            file.deleteFile();
    }

    juce::File addPreset (const juce::File& presetFolder, const juce::String& stem)
    {
        const auto name = stem + " " + juce::Uuid().toString();
        const auto file = presetFolder.getChildFile (name + ".krvl");
        writePreset (file, name);
        added.add (file);
        return file;
    }

    testing_support::PrivateTrash privateTrash { scratch / "data" };
    juce::File presetsFolder = owner.getDefaultPresetsFolder();
    juce::File factoryFolder = presetsFolder.getChildFile ("Factory");
    juce::Array<juce::File> added;
};

// A home folder where nothing can be created: one alert (not one per folder that failed) that
// names the folder and the reason, which the standard error output also gets.
TEST_F (DefaultFolderFixture, AFolderThatCannotBeCreatedGivesOneAlertAndSaysWhyOnStandardError)
{
    auto& alerts = owner.getAlertPresenter();
    const auto alertsBefore = alerts.getLog().size();
    const auto moved = scratch / "moved presets";
    ASSERT_TRUE (presetsFolder.moveFileTo (moved));

    testing::internal::CaptureStderr();
    {
        testing_support::ReadOnlyFolder locked (presetsFolder.getParentDirectory());
        library.initPresetsDefault();
    }
    const auto errors = juce::String (testing::internal::GetCapturedStderr());
    EXPECT_TRUE (errors.contains (factoryFolder.getFullPathName())) << errors;
    EXPECT_TRUE (errors.contains ("Permission denied")) << errors;

    const auto asked = alerts.getLog();
    ASSERT_EQ (asked.size(), alertsBefore + 1);
    EXPECT_EQ (asked[asked.size() - 1], juce::String ((int) KrAlerts::importFactoryPresetsFailed) + ":"
                                            + KrAlerts::folderAndReason (factoryFolder, "Permission denied"));
    EXPECT_EQ (library.getLibraryPath(), presetsFolder);
    EXPECT_TRUE (library.getAllPresets().empty());

    ASSERT_TRUE (moved.moveFileTo (presetsFolder));
}

TEST_F (DefaultFolderFixture, ResetGoesBackToTheDefaultFolderAndTrashesTheOldFactoryPresets)
{
    const auto edited = addPreset (factoryFolder, "Edited");
    const auto mine = addPreset (presetsFolder, "Mine");
    library.setLibraryPath (folder);

    library.initPresetsDefault();

    EXPECT_EQ (library.getLibraryPath(), presetsFolder);
    EXPECT_EQ (Library::getFactoryPresetsFolder(), factoryFolder);
    EXPECT_TRUE (factoryFolder.isDirectory());
    EXPECT_FALSE (edited.exists());

    const auto trash = scratch / "data/Trash";
    EXPECT_TRUE (trash.getChildFile ("files/Factory").getChildFile (edited.getFileName()).existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/Factory.trashinfo").loadFileAsString().contains ("\nPath=" + factoryFolder.getFullPathName() + "\n"));

    ASSERT_TRUE (testing_support::waitForFirstListing (library)) << "the default folder is listed on the pool";
    EXPECT_TRUE (library.containsPresetWithName (mine.getFileNameWithoutExtension()));
    EXPECT_FALSE (library.containsPresetWithName (edited.getFileNameWithoutExtension()));
    ASSERT_GE (log.events.size(), 3);
    EXPECT_EQ (log.events[0], "path");
    EXPECT_EQ (log.events[1], "authorList");
    EXPECT_EQ (log.events[2], "presetList");
}
