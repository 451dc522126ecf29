#include "engine/tables/FactoryPresets.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
// The store's naming rule, written out independently of the table: blanks and full stops
// become "_", then everything but ASCII letters, digits and "_" goes.
juce::String resourceNameFor (const juce::String& fileName)
{
    juce::String name;

    for (auto c : fileName.replaceCharacters (" .", "__"))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            name += juce::String::charToString (c);

    return name;
}
} // namespace

TEST (FactoryPresetTable, HoldsFiftyEightDistinctRowsInAlphabeticalOrder)
{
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
            EXPECT_LT (juce::String (factoryPresetFiles[i - 1].fileName).compare (row.fileName), 0);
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
        EXPECT_EQ (fileName, name + ".krvl");
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_FALSE (name.containsAnyOf ("/\\"));
    }

    EXPECT_STREQ (factoryPresetFiles[47].resourceName, "Song_Writer_Cinematic_Suite_krvl");
    EXPECT_EQ (factoryPresetName (factoryPresetFiles[47]), "Song Writer (Cinematic Suite)");
    EXPECT_STREQ (factoryPresetFiles[53].resourceName, "Soulful_RB_krvl");
}
