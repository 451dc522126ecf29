#include "library/KrAlerts.h"
#include "library/PresetFiles.h"
#include "support/LibraryTestSupport.h"
#include <functional>
#include <gtest/gtest.h>
#include <map>

// A preset is its name, whatever its file is called and wherever it lies: files named otherwise
// than their presets (a downloaded pack, a file renamed by hand) are common. Only a preset of the
// same name is a clash, only after a question that names it is it replaced, and then in its own
// file; a file that holds another preset is never written over.
namespace
{
using testing_support::LibraryFixture;
using testing_support::pumpUntil;
using testing_support::writePreset;

class PresetNameClash : public LibraryFixture
{
protected:
    // Sub/X.krvl holds "Y", Sub/Z.krvl "Z", the top folder's W.krvl "V"; beside them "Pad", and
    // Sub/Pad Copy.krvl holding "U" (the name a duplicate of "Pad" takes).
    void writeLibrary()
    {
        folder.deleteRecursively();
        writePreset (folder / "Pad.krvl", "Pad", "Old");
        writePreset (folder / "Sub/X.krvl", "Y", "Old");
        writePreset (folder / "Sub/Z.krvl", "Z", "Old");
        writePreset (folder / "W.krvl", "V", "Old");
        writePreset (folder / "Sub/Pad Copy.krvl", "U", "Old");
        library.rescanPresets();
    }

    // An import of one file holding that preset, answering its question (if any) with yes.
    void import (const juce::String& fileName, const juce::String& presetName)
    {
        writePreset (incoming / fileName, presetName, "New");
        library.importPresetFiles ({ (incoming / fileName).getFullPathName() });
        ASSERT_TRUE (waitForTheImport());

        while (! dialogs->alerts.empty())
            dialogs->answer (dialogs->alerts.front().kind == KrAlerts::confirmReplacePresets ? 1 : 0);
    }

    // A save as the save page makes it: asked first when the library says it would replace a
    // preset (the question, recorded here as the page's, names the preset), then confirmed.
    void save (const juce::String& name)
    {
        if (! testing_support::saveNow (library, { name, "New", {}, false }) && library.isPresetOverrideNeeded())
        {
            questions.add (name);
            testing_support::saveNow (library, { name, "New", {}, false }, true);
        }
    }

    bool waitForTheImport()
    {
        return pumpUntil ([this] { return library.getImportJob() == nullptr; }, 60000);
    }

    bool waitForTheList()
    {
        return pumpUntil ([this] { return ! library.isBackgroundScanPending(); }, 60000) && waitForLoads();
    }

    juce::File incoming = scratch / "Downloads";
    juce::StringArray questions; // the save page's questions, by the name they ask about
};

// What a preset file holds: "name by author", or "<unreadable>".
juce::String presetIn (const juce::File& file)
{
    const auto root = juce::parseXML (file);
    return root != nullptr ? root->getStringAttribute ("name") + " by " + root->getStringAttribute ("author")
                           : juce::String ("<unreadable>");
}
} // namespace

TEST_F (PresetNameClash, EachOperationWritesOnlyThePresetsOwnFileOrRefusesNamingTheFile)
{
    const auto refusedSave = [this] (const juce::String& name, const juce::String& file, const juce::String& holds) {
        return "10:" + KrAlerts::presetFileAndReason (name, folder / file, "it holds the preset \"" + holds + "\", which is never replaced by another");
    };

    struct Case
    {
        const char* operation;
        std::function<void()> run;
        std::map<juce::String, juce::String> written; // file: what it holds afterwards
        juce::StringArray removed;
        juce::StringArray questions;               // the names asked about, the import's and the save page's
        std::function<juce::StringArray()> alerts; // the library's other alerts
        juce::StringArray listed;
    };

    const juce::StringArray everyPreset { "Pad", "U", "V", "Y", "Z" };

    const Case cases[] = {
        { "import X.krvl holding X", [&] { import ("X.krvl", "X"); }, { { "X.krvl", "X by New" } }, {}, {}, [] { return juce::StringArray(); }, { "Pad", "U", "V", "X", "Y", "Z" } },
        { "save X", [&] { save ("X"); }, { { "X.krvl", "X by New" } }, {}, {}, [] { return juce::StringArray(); }, { "Pad", "U", "V", "X", "Y", "Z" } },
        { "rename Pad onto X", [&] { EXPECT_TRUE (testing_support::renameNow (library, library.indexOfPresetWithName ("Pad"), "X")); }, { { "X.krvl", "X by Old" } }, { "Pad.krvl" }, {}, [] { return juce::StringArray(); }, { "U", "V", "X", "Y", "Z" } },
        { "duplicate Pad to Pad Copy", [&] { testing_support::duplicateNow (library, "Pad"); }, { { "Pad Copy.krvl", "Pad Copy by Old" } }, {}, {}, [] { return juce::StringArray(); }, { "Pad", "Pad Copy", "U", "V", "Y", "Z" } },
        { "save Z, confirmed", [&] { save ("Z"); }, { { "Sub/Z.krvl", "Z by New" } }, {}, { "Z" }, [] { return juce::StringArray(); }, everyPreset },
        { "import Z.krvl, confirmed", [&] { import ("Z.krvl", "Z"); }, { { "Sub/Z.krvl", "Z by New" } }, {}, { "Z\n" }, [] { return juce::StringArray(); }, everyPreset },
        { "save W", [&] { save ("W"); }, {}, {}, {}, [&] { return juce::StringArray (refusedSave ("W", "W.krvl", "V")); }, everyPreset },
        { "import W.krvl holding W", [&] { import ("W.krvl", "W"); }, {}, {}, {}, [&] { return juce::StringArray ("13:" + KrAlerts::folderAndReason (incoming / "W.krvl", "its preset \"W\" goes to " + (folder / "W.krvl").getFullPathName() + ": it holds the preset \"V\", which is never replaced by another")); }, everyPreset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        writeLibrary();
        incoming.deleteRecursively();
        dialogs->clear();
        questions.clear();
        const auto before = testing_support::contentsBelow (folder);

        c.run();
        ASSERT_TRUE (waitForTheList());

        // Every other file as it was; the written ones hold what the operation wrote.
        const auto after = testing_support::contentsBelow (folder);
        juce::StringArray expectedFiles;

        for (const auto& [path, content] : before)
            if (! c.removed.contains (path))
                expectedFiles.add (path);

        for (const auto& [path, holds] : c.written)
        {
            expectedFiles.addIfNotAlreadyThere (path);
            EXPECT_EQ (presetIn (folder / path), holds) << path;
        }

        expectedFiles.sort (false);
        EXPECT_EQ (testing_support::filesBelow (folder), expectedFiles);

        for (const auto& [path, content] : before)
        {
            if (c.written.count (path) == 0 && ! c.removed.contains (path))
            {
                EXPECT_EQ (after.count (path) != 0 ? after.at (path) : juce::MemoryBlock(), content) << path << " changed";
            }
        }

        // Asked only about a preset of that name; refused naming the file and why.
        juce::StringArray asked = questions;

        for (const auto& entry : dialogs->log)
            if (entry.startsWith (juce::String (KrAlerts::confirmReplacePresets) + ":"))
                asked.add (entry.fromFirstOccurrenceOf (":", false, false));

        EXPECT_EQ (asked, c.questions);

        juce::StringArray alerts;

        for (const auto& entry : dialogs->log)
            if (! entry.startsWith (juce::String (KrAlerts::confirmReplacePresets) + ":"))
                alerts.add (entry);

        EXPECT_EQ (alerts, c.alerts());

        auto listed = testing_support::namesOf (library.getAllPresets());
        listed.sort (false);
        EXPECT_EQ (listed, c.listed);
    }
}
