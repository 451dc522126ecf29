#pragma once

#include "app/KrManager.h"
#include "app/KrMidiMappingsManager.h"
#include "app/KrProcessor.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "library/KrPresetNames.h"
#include "library/KrThreadPool.h"
#include "support/FakeUserDialogs.h"
#include "support/LibraryTestOwner.h"
#include "support/TestSupport.h"
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
// Test messages show string lists as text.
inline void PrintTo (const StringArray& list, std::ostream* os)
{
    *os << "{ \"" << list.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce

// folder / "sub/name.krvl": a file below a folder, as test code writes it.
inline juce::File operator/ (const juce::File& folder, const juce::String& relativePath)
{
    return folder.getChildFile (relativePath);
}

namespace testing_support
{
// Every library notification as a short word, in order.
struct LibraryEventLog : KrLibraryManager::Listener
{
    void presetListChanged() override { events.add ("presetList"); }
    void currentPresetChanged (const juce::String& name) override { events.add ("current:" + name); }
    void presetFavoriteChanged() override { events.add ("favourite"); }
    void selectedPresetChanged() override { events.add ("selected"); }
    void editDescriptionActiveChanged() override { events.add ("editDescription"); }
    void showOnlyFavoritePresetsChanged() override { events.add ("favouritesOnly"); }
    void selectedAuthorChanged() override { events.add ("author"); }
    void authorListChanged() override { events.add ("authorList"); }
    void searchFilterTextChanged (juce::String text) override { events.add ("search:" + text); }
    void presetOverrideChecked() override { events.add ("overrideChecked"); }
    void libraryPathChanged() override { events.add ("path"); }

    // The first events, up to as many as expected: what an operation told before the listing
    // that follows its write (which may arrive while a test waits for the operation's end).
    juce::StringArray firstOf (const juce::StringArray& expected) const
    {
        return juce::StringArray (events.strings.getRawDataPointer(), juce::jmin (expected.size(), events.size()));
    }

    juce::StringArray events;
};

inline void writePreset (const juce::File& file, const juce::String& name, const juce::String& author = {},
                         bool favourite = false, const juce::String& description = {},
                         const juce::String& tag = KrIds::presetTag)
{
    juce::XmlElement root (tag);
    root.setAttribute ("plugin-version", "1.0.0");
    root.setAttribute ("name", name);
    root.setAttribute ("author", author);
    root.setAttribute ("favorite", favourite ? 1 : 0);
    root.createNewChildElement ("description")->addTextElement (description);
    root.createNewChildElement ("chordsModel");
    ASSERT_TRUE (tables::writeXmlToFile (file, root));
}

// "P0" to "P<count - 1>" by "A", written plainly: thousands of files written safely (each through
// a temporary file) take a minute on a busy disk. With subfolders, they are spread over that many
// folders ("F0", "F1", ...) below the folder.
inline void writeSmallPresets (const juce::File& folder, int count, int subfolders = 0)
{
    ASSERT_TRUE (folder.createDirectory());

    for (int i = 0; i < subfolders; ++i)
        ASSERT_TRUE (folder.getChildFile ("F" + juce::String (i)).createDirectory());

    for (int i = 0; i < count; ++i)
    {
        const auto name = "P" + juce::String (i);
        const auto parent = subfolders > 0 ? folder.getChildFile ("F" + juce::String (i % subfolders)) : folder;
        std::ofstream (parent.getChildFile (name + ".krvl").getFullPathName().toStdString())
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KrPresetTag name=\"" << name
            << "\" author=\"A\" favorite=\"0\"><description/><chordsModel/></KrPresetTag>\n";
    }
}

// What a reload of the host state must keep besides the rest: an editor of another size and a
// MIDI mapping ("undo" on controller 21). With notify, an editor shown takes the size too.
inline void setSizeAndMappingToKeep (KrManager& manager, bool notify = false)
{
    manager.setEditorSize (1000, 900, notify);
    juce::XmlElement mapping ("state");
    auto* entry = mapping.createNewChildElement ("midiMappings")->createNewChildElement ("Map")->createNewChildElement ("M");
    entry->setAttribute ("name", "undo");
    entry->setAttribute ("cc", 21);
    manager.getMidiMappingsManager().loadFromXml (&mapping, false);
}

inline bool keepsSizeAndMapping (KrManager& manager)
{
    return manager.editorWidth == 1000 && manager.getMidiMappingsManager().getMidiAssignment ("undo") == 21;
}

// Waits until the worker pool has no job left, then runs what its jobs posted: their completions
// wait in the process's pump, whose timer may poll only every 100 ms, and then in the message
// loop, which runs for the given time. A completion may queue more work (a listing's result runs
// the preset step that waited for it): the wait goes on until the pool stays idle. False if the
// pool did not become idle.
inline bool waitForThePoolAndWhatItPosted (KrThreadPool& pool, int pumpMilliseconds = 20)
{
    for (int round = 0; round < 20; ++round)
    {
        if (! pumpUntil ([&] { return pool.getNumJobs() == 0; }, 30000))
            return false;

        KrMessageThreadPump::getShared()->drainAll();

        if (pool.getNumJobs() == 0)
            break;
    }

    pumpMessages (pumpMilliseconds);
    return true;
}

// Waits for the library's file operations on the pool and their ends on the message thread.
inline bool waitForTheFileWork (KrLibraryManager& library)
{
    return ! library.isFileWorkOnItsWay() || pumpUntil ([&] {
        KrMessageThreadPump::getShared()->drainAll();
        return ! library.isFileWorkOnItsWay();
    });
}

// Saves as the save page does, waiting for the write on the pool and its end here: whether the
// preset was written. A save that waits for a listing (or none to make) ends at once, unwritten.
inline bool saveNow (KrLibraryManager& library, const KrLibraryManager::KrPresetItemWithOptions& item,
                     bool replaceConfirmed = false)
{
    library.savePreset (item, replaceConfirmed);

    if (! waitForTheFileWork (library))
        return false;

    return library.takeSaveOutcome (item.name) == KrLibraryManager::SaveOutcome::saved;
}

// Renames as the list does and waits for the move on the pool: whether the list now holds the
// new name (false as well when the rename waits for a listing).
inline bool renameNow (KrLibraryManager& library, int index, const juce::String& newName)
{
    const auto started = library.renamePreset (index, newName);
    return waitForTheFileWork (library) && started && library.containsPresetWithName (KrPresetNames::clean (newName));
}

// Duplicates as the list does and waits for the copy on the pool.
inline void duplicateNow (KrLibraryManager& library, const juce::String& name)
{
    library.duplicatePreset (name);
    EXPECT_TRUE (waitForTheFileWork (library)) << "the duplicate of " << name << " never ended";
}

// A new instance lists its library on the pool: waits until that listing has reached the lists.
inline bool waitForFirstListing (KrLibraryManager& library)
{
    return pumpUntil ([&] { return ! library.isWaitingForFirstListing(); }, 20000);
}

// Waits until a file written now gets a later time of change than the folder has, so that a
// change made next is told apart from what a listing of the folder saw (file systems keep these
// times with a clock that ticks in steps of milliseconds). Without runMessages the message loop
// is left alone meanwhile: what the pool posted stays queued.
inline bool waitForTheFileClockToPass (const juce::File& folder, const juce::File& scratchFolder, bool runMessages = true)
{
    struct stat folderInfo;

    if (::stat (folder.getFullPathName().toRawUTF8(), &folderInfo) != 0)
        return false;

    const auto probe = scratchFolder.getChildFile ("clock-probe");
    const auto passed = [&] { return testing_support::fileClockHasPassed (folderInfo, probe); };

    if (runMessages)
        return pumpUntil (passed, 10000);

    for (const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0; ! passed(); juce::Thread::sleep (1))
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

    return true;
}

inline juce::StringArray namesOf (const std::vector<KrLibraryManager::KrPresetItemWithOptions>& presets)
{
    juce::StringArray names;

    for (const auto& p : presets)
        names.add (p.name);

    return names;
}

// Every file below a folder as "relative path", sorted: what a test expects to find on disk.
inline juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}

// Points the trash (XDG_DATA_HOME) at a folder for the object's lifetime.
class PrivateTrash
{
public:
    explicit PrivateTrash (const juce::File& dataHome)
    {
        if (const auto* previous = std::getenv ("XDG_DATA_HOME"))
            previousValue = juce::String (previous);

        setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~PrivateTrash()
    {
        if (previousValue.has_value())
            setenv ("XDG_DATA_HOME", previousValue->toRawUTF8(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
    }

private:
    std::optional<juce::String> previousValue;
};

// Makes a folder unwritable for the object's lifetime. Root writes anywhere, so a test run as
// root also acts as an unprivileged user meanwhile (every file a test reads is world-readable).
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder (const juce::File& folderToLock) : folder (folderToLock)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

        if (::geteuid() == 0)
            droppedRoot = ::seteuid (unprivilegedUser) == 0;
    }

    ~ReadOnlyFolder()
    {
        if (droppedRoot && ::seteuid (0) != 0)
            ADD_FAILURE() << "could not act as root again";

        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

private:
    static constexpr uid_t unprivilegedUser = 65534;
    juce::File folder;
    bool droppedRoot = false;
};

// Lets no file of this process grow past a size for the object's lifetime (the system's file-size
// limit), as a disk with that much room left would: a write past it fails ("File too large").
// The signal the system sends with each such failure is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;

    JUCE_DECLARE_NON_COPYABLE (FileSizeLimit)
};

// The process's settings folder and default Factory folder as a fresh home has them (neither
// exists) for the object's lifetime, with a trash of its own: what earlier tests of the process
// left there is put aside and comes back afterwards.
class FreshHomeFolders
{
public:
    FreshHomeFolders()
    {
        for (auto [folder, aside] : { std::pair { settingsFolder, settingsAside }, std::pair { factoryFolder, factoryAside } })
        {
            if (folder.exists())
            {
                EXPECT_TRUE (folder.moveFileTo (aside)) << folder.getFullPathName();
            }
        }
    }

    ~FreshHomeFolders()
    {
        for (auto [folder, aside] : { std::pair { settingsFolder, settingsAside }, std::pair { factoryFolder, factoryAside } })
        {
            folder.deleteRecursively();

            if (aside.exists())
            {
                EXPECT_TRUE (aside.moveFileTo (folder)) << folder.getFullPathName();
            }
        }
    }

    // What went to the trash.
    juce::Array<juce::File> trashedItems() const
    {
        return (scratch / "data/Trash/files").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    }

    ScratchFolder scratch;
    const juce::File settingsFolder = tables::getApplicationFolders().appDataFolder;
    const juce::File defaultsFile = settingsFolder.getChildFile ("pluginDefault.krx");
    const juce::File presetsFolder = tables::getApplicationFolders().presetsFolder;
    const juce::File factoryFolder = tables::getApplicationFolders().factoryPresetsFolder;

private:
    // Outside the presets folder, whose scan would find the presets put aside.
    const juce::File settingsAside = scratch / "settings put aside";
    const juce::File factoryAside = scratch / "factory presets put aside";
    PrivateTrash trash { scratch / "data" };
};

// Path and bytes of every file below a folder.
inline std::map<juce::String, juce::MemoryBlock> contentsBelow (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (contents[entry.getFile().getRelativePathFrom (folder)]);

    return contents;
}

// The parts a library fixture runs on: the library and the look manager alone with a small test
// owner, or those of a whole processor (for what the program writes as a whole).
struct LibraryOwnerParts
{
    LibraryTestOwner owner;
};

struct LibraryProcessorParts
{
    KrProcessor processor;
    KrManager& owner = processor.getManager();
};

// A library of its own in a scratch folder ("scratch/library"; the scratch folder around it
// shows whether anything was written outside), with a stand-in user answering its dialogs.
template <typename Parts>
class BasicLibraryFixture : public ::testing::Test, protected Parts
{
protected:
    using Parts::owner;

    BasicLibraryFixture()
    {
        // Listed, as the program lists its library as it starts (the folder does not exist yet).
        library.setLibraryPath (folder);
        library.rescanPresets();
        library.addListener (&log);
        library.setUserDialogs (dialogs);
        owner.getLookManager().setUserDialogs (dialogs);
    }

    ~BasicLibraryFixture() override
    {
        library.removeListener (&log);
    }

    void setCurrentWithoutLoading (const juce::String& name)
    {
        juce::XmlElement state ("state");
        state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", name);
        library.loadStateFromXml (&state, false);
    }

    bool waitForLoads() { return waitForThePoolAndWhatItPosted (owner.getThreadPool()); }

    // The library folder holding only "Pad" (with a description) and "Bass", by one author, and
    // scanned: where each case of the tables of file operations starts.
    void startWithPadAndBass (const juce::String& author, const juce::String& padDescription = {})
    {
        folder.deleteRecursively();
        writePreset (folder / "Pad.krvl", "Pad", author, false, padDescription);
        writePreset (folder / "Bass.krvl", "Bass", author);
        library.rescanPresets();
    }

    ScratchFolder scratch;
    juce::File folder = scratch / "library";
    KrLibraryManager& library = owner.getLibraryManager();
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    LibraryEventLog log;
};

// The library alone, or inside a whole processor.
using LibraryFixture = BasicLibraryFixture<LibraryOwnerParts>;
using LibraryProcessorFixture = BasicLibraryFixture<LibraryProcessorParts>;
} // namespace testing_support
