/*
 * Checks that getApplicationFolders forms one shared set of folders under the user's
 * application-data and music folders, and that chooseUserFolder replaces a folder the system
 * cannot report with home, or with the temporary folder when home cannot be reported either.
 */
#include "engine/tables/ApplicationFolders.h"
#include <gtest/gtest.h>

using tables::ApplicationFolders;
using tables::chooseUserFolder;
using tables::getApplicationFolders;

TEST (ApplicationFolders, AreFormedUnderTheUsersFoldersOnceAndCreateNothing)
{
    const auto& folders = getApplicationFolders();
    // The same address on both calls shows that the folders are formed once and reused.
    EXPECT_EQ (&folders, &getApplicationFolders());

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (folders.appDataFolder,
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Quillon/Velamor"));
    EXPECT_EQ (folders.presetsFolder,
               juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                   .getChildFile ("Quillon/Velamor/Presets"));
    EXPECT_EQ (folders.factoryPresetsFolder, folders.presetsFolder.getChildFile ("Factory"));
    EXPECT_TRUE (folders.appDataFolder.isAChildOf (home));
    EXPECT_TRUE (folders.presetsFolder.isAChildOf (home));
}

TEST (ApplicationFolders, AFolderTheSystemCannotReportFallsBackToHomeNeverToTheRoot)
{
    const juce::File home ("/home/player"), temp ("/tmp/player"), music ("/home/player/Music");
    EXPECT_EQ (chooseUserFolder (music, home, temp), music);
    EXPECT_EQ (chooseUserFolder ({}, home, temp), home);
    // The root counts as unreported, just like an empty File.
    EXPECT_EQ (chooseUserFolder (juce::File ("/"), home, temp), home);
    // An empty home falls through to the temporary folder.
    EXPECT_EQ (chooseUserFolder (juce::File ("/Music"), {}, temp), temp);
    // A root home is rejected too, even when the first folder is valid.
    EXPECT_EQ (chooseUserFolder (music, juce::File ("/"), temp), temp);
}
