/*
 * Forms the per-user folder paths from what JUCE reports for special locations. When a report is
 * empty or the file-system root, it falls back to the home folder, or to the temporary folder when
 * home is unusable too. The result is cached in a function-local static.
 */
#include "engine/tables/ApplicationFolders.h"

namespace tables
{
namespace
{
bool isUsable (const juce::File& folder)
{
    // A default File is the empty path; the root is refused as well.
    return folder != juce::File() && ! folder.isRoot();
}
}

juce::File chooseUserFolder (const juce::File& reported, const juce::File& home, const juce::File& temporary)
{
    // Without a home folder the system's answers are formed from an empty home ("/Music").
    if (! isUsable (home))
        return temporary;

    // With a usable home, a reported root such as "/" or an empty report gives the home folder.
    return isUsable (reported) ? reported : home;
}

juce::File reportedFolderOrHome (juce::File::SpecialLocationType location)
{
    return chooseUserFolder (juce::File::getSpecialLocation (location),
                             juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                             juce::File::getSpecialLocation (juce::File::tempDirectory));
}

const ApplicationFolders& getApplicationFolders()
{
    // Initialised once, on the first call; C++ makes the initialisation of a function-local static
    // thread-safe.
    static const ApplicationFolders folders = [] {
        ApplicationFolders f;
        f.appDataFolder = reportedFolderOrHome (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillon")
                              .getChildFile ("Velamor");
        f.presetsFolder = reportedFolderOrHome (juce::File::userMusicDirectory)
                              .getChildFile ("Quillon")
                              .getChildFile ("Velamor")
                              .getChildFile ("Presets");
        // Always inside presetsFolder, so moving that path moves this one.
        f.factoryPresetsFolder = f.presetsFolder.getChildFile ("Factory");
        return f;
    }();
    return folders;
}
} // namespace tables
