#include "app/KrProcessor.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using tables::ApplicationFolders;
using tables::getApplicationFolders;

namespace
{
struct DefaultsFile : ::testing::Test
{
    const juce::File file = getApplicationFolders().appDataFolder.getChildFile ("pluginDefault.krx");
    const juce::File marker = getApplicationFolders().factoryPresetsFolder.getChildFile ("marker.txt");

    void SetUp() override
    {
        hadFile = file.loadFileAsData (previousFile);
        file.deleteFile();
        marker.getParentDirectory().createDirectory();
        marker.replaceWithText ("left alone unless the factory presets are reinstalled");
    }

    // Later instances of the test process find the file as it was.
    void TearDown() override
    {
        if (hadFile)
            file.replaceWithData (previousFile.getData(), previousFile.getSize());
        else
            file.deleteFile();
    }

    void write (const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    std::unique_ptr<juce::XmlElement> read() const { return juce::parseXML (file); }

    juce::MemoryBlock previousFile;
    bool hadFile = false;
};
}

TEST_F (DefaultsFile, AMissingFileReinstallsTheFactoryPresetsAndIsWritten)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), getApplicationFolders().presetsFolder);
    EXPECT_FALSE (marker.exists()) << "the old factory folder goes to the trash";

    const auto root = read();
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName (KrIds::stateIdentifier));
    EXPECT_EQ (root->getStringAttribute ("pv"), "1.0.0");
    const auto* settings = root->getChildByName ("pluginDefaultStateXML");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("updateAlertActive"), "1");
    EXPECT_EQ (settings->getStringAttribute ("presetPath"), getApplicationFolders().presetsFolder.getFullPathName());
}

TEST_F (DefaultsFile, StoredSettingsAreTaken)
{
    write ("<quillonhaus.velamor_State pv=\"1.0.0\"><pluginDefaultStateXML updateAlertActive=\"0\" presetPath=\"/srv/presets\"/></quillonhaus.velamor_State>");
    KrProcessor processor;
    auto& manager = processor.getManager();
    EXPECT_FALSE (manager.updateAlertActive);
    EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), juce::File ("/srv/presets"));
    EXPECT_TRUE (marker.exists());
}

TEST_F (DefaultsFile, AnUnreadableFileFallsBackToTheDefaultFolderWithoutReinstalling)
{
    for (auto text : { "not xml at all <<", "<OtherRoot/>", "<quillonhaus.velamor_State/>",
                       "<quillonhaus.velamor_State><pluginDefaultStateXML presetPath=\"relative/path\"/></quillonhaus.velamor_State>" })
    {
        write (text);
        KrProcessor processor;
        auto& manager = processor.getManager();
        EXPECT_TRUE (manager.updateAlertActive) << text;
        EXPECT_EQ (manager.getLibraryManager().getLibraryPath(), getApplicationFolders().presetsFolder) << text;
        EXPECT_TRUE (marker.exists()) << text;
        EXPECT_EQ (file.loadFileAsString(), juce::String (text)) << "an unreadable file is not rewritten";
    }
}

TEST_F (DefaultsFile, IsWrittenOncePerChangeOfUpdateAlerts)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    ASSERT_TRUE (file.deleteFile());

    manager.setUpdateAlertActive (true);
    EXPECT_FALSE (file.exists()) << "an unchanged value writes nothing";

    manager.setUpdateAlertActive (false);
    ASSERT_TRUE (file.exists());
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("updateAlertActive"), "0");
}

TEST_F (DefaultsFile, KeepsTheFolderTheLibraryIsGiven)
{
    KrProcessor processor;
    auto& library = processor.getManager().getLibraryManager();
    testing_support::ScratchFolder scratch;

    library.setNewCustomLibraryPath (scratch.get());
    ASSERT_TRUE (file.exists());
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("presetPath"), scratch.get().getFullPathName());

    // Later instances find the default folder again.
    library.setNewCustomLibraryPath (getApplicationFolders().presetsFolder);
    EXPECT_EQ (read()->getChildByName ("pluginDefaultStateXML")->getStringAttribute ("presetPath"),
               getApplicationFolders().presetsFolder.getFullPathName());
}
