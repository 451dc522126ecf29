#pragma once

#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "support/FakeUserDialogs.h"
#include "support/LibraryTestOwner.h"
#include "support/TestSupport.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
        library.addListener (&log);
        library.setLibraryPath (folder);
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

    bool waitForLoads()
    {
        auto& pool = owner.getThreadPool();
        const auto idle = pumpUntil ([&] { return pool.getNumJobs() == 0; }, 10000);
        pumpMessages (20); // completions already posted
        return idle;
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
