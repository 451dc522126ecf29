#include "EditorTestSupport.h"
#include "core/SamplerTestSupport.h"
#include "support/BrokenFileNames.h"
#include <map>

using namespace editor_testing;

// The program's file choosers on folders whose file names are broken UTF-8 (readdir gives bytes,
// not text): as JUCE's own dialog shows them where the system has none (no zenity or kdialog, as
// here), the list shows every file the chooser is for, and a pick of one opens it.
namespace
{
using testing_support::brokenNameStems;
using testing_support::nameBytesOf;

template <typename ComponentType>
ComponentType* findInside (juce::Component& parent, const std::function<bool (ComponentType&)>& matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && (! matches || matches (*found)))
            return found;

        if (auto* found = findInside<ComponentType> (*child, matches))
            return found;
    }

    return nullptr;
}

// A window of that type showing on the desktop.
template <typename WindowType>
WindowType* showingWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<WindowType*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
            return window;

    return nullptr;
}

juce::FileChooserDialogBox* openChooser() { return showingWindow<juce::FileChooserDialogBox>(); }
juce::AlertWindow* openAlertWindow() { return showingWindow<juce::AlertWindow>(); }

class BrokenNameChoosers : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own file dialog would open";
    }

    // Clicks the component through the window it is in (the chooser's own), as the X server
    // delivers a click there.
    void clickInItsWindow (juce::Component& target)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->globalToLocal (target.localPointToGlobal (target.getLocalBounds().getCentre()).toFloat());

        for (const auto buttons : { juce::ModifierKeys(), GuiWindow::left(), juce::ModifierKeys() })
        {
            // Far apart in time from the last click: never a double click.
            eventTime = juce::jmax (eventTime + 1000, juce::Time::currentTimeMillis());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
        }

        testing_support::pumpMessages (20);
    }

    // The chooser the program opened, once its list has read the folder: the files it lists, by
    // their names' bytes.
    std::map<std::string, int> waitForTheList (size_t expected)
    {
        std::map<std::string, int> rows;
        auto* box = openChooser();
        auto* browser = box != nullptr ? findInside<juce::FileBrowserComponent> (*box) : nullptr;
        list = browser != nullptr ? dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent()) : nullptr;

        if (list == nullptr)
            return rows;

        testing_support::pumpUntil ([this, expected] { return list->getModel()->getNumRows() >= (int) expected; });
        testing_support::pumpMessages (50);

        for (int row = 0; row < list->getModel()->getNumRows(); ++row)
        {
            list->selectRow (row);
            rows[nameBytesOf (list->getSelectedFile())] = row;
        }

        list->deselectAllRows();
        testing_support::saveScreenshot (*box, ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return rows;
    }

    // The chooser's rows once it lists a file of every broken name with the extension, and
    // nothing else (no folder, no file of another type).
    std::map<std::string, int> listsEveryBrokenName (const std::string& extension)
    {
        const auto rows = waitForTheList (brokenNameStems().size());
        std::set<std::string> listed, expected;

        for (const auto& [name, row] : rows)
            listed.insert (name);

        for (const auto& stem : brokenNameStems())
            expected.insert (stem.bytes + extension);

        EXPECT_EQ (listed, expected);
        return rows;
    }

    // Picks the file of that row in the list and confirms the chooser with its action button.
    void pick (int row)
    {
        ASSERT_NE (list, nullptr);
        auto* rowComponent = list->getComponentForRowNumber (row);
        ASSERT_NE (rowComponent, nullptr);
        clickInItsWindow (*rowComponent);
        ASSERT_TRUE (list->isRowSelected (row));

        auto* box = openChooser();
        ASSERT_NE (box, nullptr);
        auto* confirm = findInside<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == "Open"; });
        ASSERT_NE (confirm, nullptr);
        EXPECT_TRUE (confirm->isEnabled()) << "the picked file is one the chooser can open";
        clickInItsWindow (*confirm);
        EXPECT_TRUE (testing_support::pumpUntil ([] { return openChooser() == nullptr; }));
    }

    // Clicks the file of that row in the list, as a save chooser's user picks the file to replace:
    // the chooser's name box then holds that file's name, as its bytes.
    std::string clickRowForItsName (int row)
    {
        auto* rowComponent = list != nullptr ? list->getComponentForRowNumber (row) : nullptr;

        if (rowComponent == nullptr)
            return {};

        clickInItsWindow (*rowComponent);
        auto* box = openChooser();
        auto* name = box != nullptr ? findInside<juce::TextEditor> (*box) : nullptr;
        return name != nullptr ? std::string (name->getText().toRawUTF8()) : std::string();
    }

    // Confirms a save chooser and answers its question whether to replace the file.
    void saveOverTheFile()
    {
        auto* box = openChooser();
        ASSERT_NE (box, nullptr);
        auto* save = findInside<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
        ASSERT_NE (save, nullptr);
        clickInItsWindow (*save);
        ASSERT_TRUE (testing_support::pumpUntil ([] { return openAlertWindow() != nullptr; })) << "the chooser asks before it replaces the file";
        auto* overwrite = pages_testing::alertButton (*openAlertWindow(), "Overwrite");
        ASSERT_NE (overwrite, nullptr);
        clickInItsWindow (*overwrite);
        EXPECT_TRUE (testing_support::pumpUntil ([] { return openChooser() == nullptr && openAlertWindow() == nullptr; }));
    }

    void TearDown() override
    {
        if (auto* box = openChooser())
            box->exitModalState (0);

        testing_support::pumpMessages (20);
    }

    testing_support::ScratchFolder scratch;
    juce::FileListComponent* list = nullptr;
    juce::int64 eventTime = 0;
};
} // namespace

TEST_F (BrokenNameChoosers, TheSoundPagesChooserListsEverySoundAndOpensOneOfABrokenName)
{
    open (Build::standalone);
    auto& sampler = manager().getSampler();
    const auto sounds = testing_support::childNamedInBytes (scratch.get(), "Kl\xe4nge");
    ASSERT_TRUE (sounds.createDirectory());

    for (const auto& stem : brokenNameStems())
        testing_support::moveToNameInBytes (sampler_tests::writeLevelWav (scratch / "plain.wav", 0.5f, 441), sounds, stem.bytes + ".wav");

    testing_support::createFileNamed (sounds, "notes \xe9.txt", "not a sound");

    // The folder of last use, where the chooser opens.
    juce::XmlElement lastUse ("state");
    lastUse.createNewChildElement ("sampler")->setAttribute ("lastPath", sounds.getFullPathName());
    lastUse.getChildByName ("sampler")->setAttribute ("loadedFactorySampleIndex", -1);
    sampler.loadStateFromXml (&lastUse);

    manager().setExtraPanel (KrExtraPanel::sounds);
    testing_support::pumpMessages (30);
    shown->click (editor().getSoundsPanel()->getLoadButton());
    ASSERT_TRUE (testing_support::pumpUntil ([] { return openChooser() != nullptr; }));

    const auto rows = listsEveryBrokenName (".wav");

    ASSERT_EQ (rows.count ("Caf\xe9.wav"), 1u);
    pick (rows.at ("Caf\xe9.wav"));
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return nameBytesOf (sampler.getSoundFile()) == "Caf\xe9.wav"; }));
    EXPECT_EQ (sampler.getLastPath(), sounds);
}

TEST_F (BrokenNameChoosers, TheLookImportChooserListsEveryLookAndImportsOneOfABrokenName)
{
    open (Build::plugin);
    const auto looks = scratch / "looks";
    ASSERT_TRUE (looks.createDirectory());

    for (const auto& stem : brokenNameStems())
        testing_support::createFileNamed (looks, stem.bytes + ".krLook",
                                          "<KrLookTag><look name=\"x\" backgroundColour=\"ff102030\" mainColour=\"ff405060\"/></KrLookTag>");

    testing_support::createFileNamed (looks, "Look.krLook\xf1", "not a look");

    // The chooser opens in the folder presets were last imported from or exported to.
    manager().setLastPresetsFolder (looks.getFullPathName());
    manager().setShowColoursBar (true);
    testing_support::pumpMessages (20);
    shown->click (editor().getColoursBar().getImportButton());
    ASSERT_TRUE (testing_support::pumpUntil ([] { return openChooser() != nullptr; }));

    const auto rows = listsEveryBrokenName (".krLook");

    ASSERT_EQ (rows.count ("Caf\xe9.krLook"), 1u);
    pick (rows.at ("Caf\xe9.krLook"));
    EXPECT_TRUE (testing_support::pumpUntil ([this] {
        return look().getStoredColour (KrDestinationsColours::background).getARGB() == 0xff102030u;
    }));
}

// A text editor (the file choosers' name box is one) holding a name of broken UTF-8 counts its
// characters and steps through them as the string does: the whole program reads such bytes alike.
TEST (BrokenNameTextEditors, CountAndStepThroughTheCharactersAsTheStringDoes)
{
    for (const auto& stem : brokenNameStems())
    {
        const auto bytes = stem.bytes + ".krvl";
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
        const juce::String name { juce::CharPointer_UTF8 (bytes.c_str()) };

        juce::TextEditor box;
        box.setText (name, false);
        EXPECT_EQ (box.getTotalNumChars(), name.length());
        box.moveCaretToEnd();
        EXPECT_EQ (box.getCaretPosition(), name.length());
        EXPECT_EQ (box.getTextInRange ({ 0, name.length() - 5 }).length(), name.length() - 5);
        EXPECT_TRUE (box.getText().endsWith (".krvl"));
    }
}

// The save choosers (a preset's export, a look's export) in JUCE's own dialog: a click on a file of
// a broken name puts that name in the name box as it is, extension and all, and the export
// replaces that file after the question, leaving no other file behind.
TEST_F (BrokenNameChoosers, TheExportChoosersKeepABrokenNameAndReplaceItsFile)
{
    open (Build::plugin);
    const auto targets = scratch / "targets";
    ASSERT_TRUE (targets.createDirectory());
    testing_support::createFileNamed (targets, "Target\xff.krvl", "old");
    testing_support::createFileNamed (targets, "Red\xff.krLook", "old");
    manager().setLastPresetsFolder (targets.getFullPathName());

    auto& library = manager().getLibraryManager();
    testing_support::writePreset (library.getLibraryPath() / "Pad.krvl", "Pad");
    library.rescanPresets();

    struct Case
    {
        const char* chooser;
        std::function<void()> open;
        std::string name;
        const char* writtenTag;
    };

    const Case cases[] {
        { "a preset's export", [&] { library.openExportPresetDialog ("Pad"); }, "Target\xff.krvl", "KrPresetTag" },
        { "a look's export", [&] { look().openExportLookFileDialog(); }, "Red\xff.krLook", "KrLookTag" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chooser);
        c.open();
        ASSERT_TRUE (testing_support::pumpUntil ([] { return openChooser() != nullptr; }));
        const auto rows = waitForTheList (1);
        ASSERT_EQ (rows.count (c.name), 1u);
        EXPECT_EQ (clickRowForItsName (rows.at (c.name)), c.name);
        saveOverTheFile();

        const auto written = testing_support::childNamedInBytes (targets, c.name);
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return written.loadFileAsString() != "old"; }));
        const auto document = tables::readXmlFile (written);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), c.writtenTag);
        EXPECT_EQ (targets.getNumberOfChildFiles (juce::File::findFiles), 2) << "no file but the two";
    }
}
