/*
 * Tests the settings page in both builds: the positions of its rows, the tooltip and update
 * switches, closing by the veil, the presets folder row, and the audio device and MIDI output
 * lists. For the audio list it adds device types whose devices open without hardware; each device
 * probes, from another thread, whether the device manager's audio callback lock is held while it
 * opens, and writes the answer into one flag owned by the test. The MIDI test hands the MIDI
 * manager functions for listing inputs and outputs and for opening an output, and records each
 * identifier the page asks to open. Each list change goes through the combo box and a pump of the
 * message loop.
 */
#include "EditorTestSupport.h"
#include "library/KrLibraryManager.h"
#include <thread>

using namespace editor_testing;

namespace
{
// An audio device that opens without hardware and notes whether the device manager's audio
// callback lock was free while it opened (another thread could take it).
class FakeDevice : public juce::AudioIODevice
{
public:
    // Keeps references to the device manager and to the test's flag; both must outlive the device,
    // and every device of one type writes the same flag.
    FakeDevice (const juce::String& deviceName, const juce::String& type, juce::AudioDeviceManager& manager, bool& lockWasFree)
        : juce::AudioIODevice (deviceName, type), deviceManager (manager), callbackLockWasFree (lockWasFree)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }

    // The probe runs on a separate thread because a juce::CriticalSection can be re-entered by the
    // thread that holds it, so only another thread can tell whether it is held; joining before
    // returning means the flag is set once open returns.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        std::thread probe ([this] {
            auto& lock = deviceManager.getAudioCallbackLock();
            callbackLockWasFree = lock.tryEnter();

            if (callbackLockWasFree)
                lock.exit();
        });
        probe.join();
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 16; }
    // Bits 0 and 1, the two output channels L and R.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::AudioDeviceManager& deviceManager;
    bool& callbackLockWasFree;
    bool opened = false;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    // Device names are "<type> device <i>", for example "Many device 48", so the first word names
    // the type; the audio list test relies on that.
    FakeDeviceType (const juce::String& name, int numDevices, juce::AudioDeviceManager& manager, bool& lockWasFree)
        : juce::AudioIODeviceType (name), deviceManager (manager), callbackLockWasFree (lockWasFree)
    {
        for (int i = 0; i < numDevices; ++i)
            names.add (name + " device " + juce::String (i));
    }

    void scanForDevices() override {}
    // Outputs only; asked for inputs, the type lists none.
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Found by name; -1 for a null device or a name from another type.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? names.indexOf (device->getName()) : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // JUCE's device manager owns what createDevice returns; an unknown name gives null, so no
        // device opens.
        return names.contains (outputName) ? new FakeDevice (outputName, getTypeName(), deviceManager, callbackLockWasFree) : nullptr;
    }

private:
    juce::StringArray names;
    juce::AudioDeviceManager& deviceManager;
    bool& callbackLockWasFree;
};

// An output that records that it was opened.
struct RecordedOutput : KrMidiManager::Output
{
    void startBackgroundThread() override {}
    void stopBackgroundThread() override {}
    void sendBlockOfMessagesNow (const juce::MidiBuffer&) override {}
};

class PagesSettings : public EditorFixture
{
protected:
    void openPage (Build build)
    {
        // The page is opened through the manager's extra-panel state, as the app does, and the
        // pump lets it show and lay out before any check.
        open (build);
        manager().setExtraPanel (KrExtraPanel::settings);
        testing_support::pumpMessages (30);
    }

    KrSettingsPanel& page() { return editor().getSettingsPanel(); }
    juce::AudioDeviceManager& devices() { return stage->getHolder()->getDeviceManager(); }

    void selectItem (juce::ComboBox& combo, int itemId)
    {
        // setSelectedId notifies asynchronously by default, so the pump is what lets the page act
        // on the choice.
        combo.setSelectedId (itemId); // what choosing the item in the list does
        testing_support::pumpMessages (30);
    }

    // Returns 0 when no item has that text; 0 is also JUCE's "no item" id, which is why the audio
    // test asserts a non-zero id first.
    int itemIdOf (juce::ComboBox& combo, const juce::String& text)
    {
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == text)
                return combo.getItemId (i);

        return 0;
    }
};
} // namespace

TEST_F (PagesSettings, StandaloneLayoutInAnEditorOf900By810)
{
    openPage (Build::standalone);
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &page().getTitleLabel(), { 225, 161, 450, 38 } },
        { &page().getCloseButton(), { 636, 161, 39, 39 } },
        { page().getAudioDeviceLabel(), { 242, 222, 416, 23 } },
        { page().getAudioDeviceCombo(), { 242, 245, 416, 30 } },
        { page().getMidiInputLabel(), { 242, 294, 416, 23 } },
        { page().getMidiInputsList(), { 242, 317, 416, 94 } },
        { page().getMidiOutputLabel(), { 242, 430, 416, 23 } },
        { page().getMidiOutputCombo(), { 242, 453, 416, 30 } },
        { &page().getPresetsLocationLabel(), { 242, 502, 416, 23 } },
        { &page().getPresetsPathComponent(), { 242, 525, 416, 34 } },
        { &page().getTooltipsButton(), { 242, 578, 416, 30 } },
        { &page().getCheckUpdatesButton(), { 242, 627, 208, 30 } },
        { &page().getUpdateAlertsButton(), { 450, 627, 208, 30 } },
    };

    // Bounds are compared exactly, so any change to margins or row heights fails here first.
    EXPECT_EQ (page().getBounds(), editor().getLocalBounds()) << "the page covers the header too";

    for (const auto& [component, bounds] : cases)
    {
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    }

    // The rows below the title lie on the card (the title row starts a pixel above it).
    for (const auto& [component, bounds] : cases)
    {
        // y > 200 leaves out the title and close button (both at y = 161) and checks every row
        // from the audio label at 222 down.
        if (bounds.getY() > 200)
        {
            EXPECT_TRUE (page().getCardBounds().contains (bounds.toFloat())) << component->getName();
        }
    }
}

TEST_F (PagesSettings, ThePluginShowsOnlyTheFolderTheUpdateButtonsAndTheTooltipSwitch)
{
    openPage (Build::plugin);
    // The plug-in build has no audio or MIDI controls, so the folder row moves up to y = 208 and
    // the tooltip switch comes after the update buttons (333 against 284), where the standalone
    // build puts it above them (578 against 627).
    EXPECT_EQ (page().getAudioDeviceCombo(), nullptr);
    EXPECT_EQ (page().getMidiOutputCombo(), nullptr);
    EXPECT_EQ (page().getMidiInputsList(), nullptr);

    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &page().getPresetsLocationLabel(), { 242, 208, 416, 23 } },
        { &page().getPresetsPathComponent(), { 242, 231, 416, 34 } },
        { &page().getCheckUpdatesButton(), { 242, 284, 208, 30 } },
        { &page().getUpdateAlertsButton(), { 450, 284, 208, 30 } },
        { &page().getTooltipsButton(), { 242, 333, 416, 30 } },
    };

    for (const auto& [component, bounds] : cases)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
        EXPECT_TRUE (page().getCardBounds().contains (component->getBounds().toFloat())) << component->getName();
    }
}

TEST_F (PagesSettings, TheSwitchesAskTheManagerAndSayTheirState)
{
    openPage (Build::plugin);
    EXPECT_EQ (page().getTooltipsButton().getButtonText(), "SHOW TOOLTIPS ON");
    shown->click (page().getTooltipsButton());
    EXPECT_FALSE (manager().showToolTips);
    EXPECT_EQ (page().getTooltipsButton().getButtonText(), "SHOW TOOLTIPS OFF");
    EXPECT_FALSE (editor().getTooltipWindow().enabled);

    EXPECT_EQ (page().getUpdateAlertsButton().getButtonText(), "UPDATE ALERTS ACTIVE");
    shown->click (page().getUpdateAlertsButton());
    EXPECT_FALSE (manager().updateAlertActive);
    EXPECT_EQ (page().getUpdateAlertsButton().getButtonText(), "UPDATE ALERTS DISABLED");
    // The switch's new state is written to the defaults file, with false stored as "0".
    const auto defaults = juce::parseXML (manager().getDefaultsFile());
    ASSERT_NE (defaults, nullptr);
    EXPECT_EQ (defaults->toString().contains ("updateAlertActive=\"0\""), true);

    EXPECT_EQ (page().getCheckUpdatesButton().getButtonText(), "CHECK FOR UPDATES");
    EXPECT_TRUE (page().getCheckUpdatesButton().isEnabled());

    // After a check found no newer version, a new editor says so, disabled and dimmed.
    manager().latestVersionConfirmed = true;
    // A new editor reads latestVersionConfirmed when it is built, so the flag alone does not
    // change the open one.
    stage->reopenEditor();
    EXPECT_EQ (page().getCheckUpdatesButton().getButtonText(), "YOU'RE ON THE LATEST VERSION");
    EXPECT_FALSE (page().getCheckUpdatesButton().isEnabled());
    EXPECT_NEAR (page().getCheckUpdatesButton().getAlpha(), 0.5f, 0.01f);
}

// The closing test uses a fixed central area, not the card: the card's lower part in the
// standalone program closes the page too.
TEST_F (PagesSettings, AClickOnTheVeilOutsideTheMiddleClosesThePage)
{
    openPage (Build::standalone);
    const struct
    {
        juce::Point<int> at;
        bool closes;
    } cases[] {
        { { 450, 400 }, false },
        { { 30, 400 }, true },
        { { 450, 620 }, true },
        { { 450, 100 }, true },
    };

    for (const auto& c : cases)
    {
        // Reopened before each click, since a closing click leaves the page shut for the next
        // case.
        manager().setExtraPanel (KrExtraPanel::settings);
        shown->click (page(), c.at);
        // Only (450, 400) keeps the page; (450, 620) lies on the standalone card, which reaches y
        // = 657, yet still closes it.
        EXPECT_EQ (manager().extraPanel == KrExtraPanel::none, c.closes) << c.at.toString();
    }

    manager().setExtraPanel (KrExtraPanel::settings);
    shown->click (page().getCloseButton());
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
    EXPECT_FALSE (page().isVisible());
}

TEST_F (PagesSettings, ThePresetsFolderRowChoosesAndResetsAfterAsking)
{
    openPage (Build::plugin);
    auto& library = manager().getLibraryManager();
    auto dialogs = std::make_shared<testing_support::FakeUserDialogs>();
    // The library's folder chooser goes to these fake dialogs, while its yes/no question still
    // shows as an alert in the editor.
    library.setUserDialogs (dialogs);
    auto& row = page().getPresetsPathComponent();
    EXPECT_EQ (row.getPathLabel().getText(), library.getLibraryPath().getFullPathName());

    // (20, 10) is on the row body rather than on its reset button.
    shown->click (row, { 20, 10 });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return dialogs->choosers.size() == 1; }))
        << "the whole row opens the folder chooser";

    testing_support::ScratchFolder elsewhere;
    dialogs->choose ({ elsewhere.get() });
    EXPECT_EQ (library.getLibraryPath(), elsewhere.get());
    EXPECT_EQ (row.getPathLabel().getText(), elsewhere.get().getFullPathName());

    shown->click (row.getResetButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
    // NO leaves the chosen folder in place; YES below resets it and writes the default folder to
    // the defaults file.
    ASSERT_TRUE (answerAlert ("NO"));
    EXPECT_EQ (library.getLibraryPath(), elsewhere.get());

    shown->click (row.getResetButton());
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
    ASSERT_TRUE (answerAlert ("YES"));
    EXPECT_EQ (library.getLibraryPath(), manager().getDefaultPresetsFolder());
    EXPECT_TRUE (juce::parseXML (manager().getDefaultsFile())->toString().contains (manager().getDefaultPresetsFolder().getFullPathName()));
}

// Every device has an item of its own: a device type with more than 47 devices never selects
// another type's device, and the device manager switches with its own locking only.
TEST_F (PagesSettings, TheAudioDeviceListSwitchesTypeAndDeviceByItem)
{
    openPage (Build::standalone);
    bool lockWasFree = false;
    // 50 devices in one type, so item positions run past 47; choosing "Many device 48" checks that
    // the combo maps items to devices by id and not by a count per type.
    devices().addAudioDeviceType (std::make_unique<FakeDeviceType> ("Many", 50, devices(), lockWasFree));
    devices().addAudioDeviceType (std::make_unique<FakeDeviceType> ("Few", 2, devices(), lockWasFree));
    // The page builds its lists when refreshed, so the added types appear only after this call.
    page().refresh();

    auto& combo = *page().getAudioDeviceCombo();
    ASSERT_NE (itemIdOf (combo, "Few device 1"), 0);

    for (const auto* name : { "Few device 1", "Many device 48", "Many device 0" })
    {
        // Cleared before each choice, so a true from an earlier open cannot pass this one.
        lockWasFree = false;
        selectItem (combo, itemIdOf (combo, name));
        ASSERT_NE (devices().getCurrentAudioDevice(), nullptr) << name;
        EXPECT_EQ (devices().getCurrentAudioDevice()->getName(), name);
        // The type is the first word of the device name, "Few" or "Many".
        EXPECT_EQ (devices().getCurrentAudioDeviceType(), juce::String (name).upToFirstOccurrenceOf (" ", false, false));
        EXPECT_TRUE (lockWasFree) << "the audio callback lock was held while the device opened";
    }

    // Shown again, the list selects the open device.
    manager().setExtraPanel (KrExtraPanel::none);
    manager().setExtraPanel (KrExtraPanel::settings);
    EXPECT_EQ (combo.getText(), "Many device 0");
}

// Items are found by id: an output without a name gets no item and shifts nothing.
TEST_F (PagesSettings, TheMidiOutputListOpensTheDeviceItNamesAndReopensItWhenShownAgain)
{
    openPage (Build::standalone);
    juce::StringArray opened;
    // The three functions list the MIDI inputs, list the outputs, and open an output by
    // identifier; the opener records each identifier and returns an output that does nothing.
    manager().getMidiManager().useDevices ({ [] { return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Keys In", "in-1"), juce::MidiDeviceInfo ("Pads In", "in-2") }; },
                                             [] { return juce::Array<juce::MidiDeviceInfo> { juce::MidiDeviceInfo ("Synth", "out-a"), juce::MidiDeviceInfo ("", "out-blank"),
                                                                                             juce::MidiDeviceInfo ("Drums", "out-c") }; },
                                             [&opened] (const juce::String& identifier) -> std::unique_ptr<KrMidiManager::Output> {
                                                 opened.add (identifier);
                                                 return std::make_unique<RecordedOutput>();
                                             } });
    page().refresh();
    testing_support::pumpMessages (30);

    auto& combo = *page().getMidiOutputCombo();
    // The output with an empty name gets no item, so three outputs give two items.
    EXPECT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (page().getMidiInputsList()->getModel()->getNumRows(), 2);

    selectItem (combo, itemIdOf (combo, "Drums"));
    // Choosing "Drums" opens "out-c", not the blank output that was listed before it.
    EXPECT_EQ (opened, juce::StringArray ("out-c"));
    EXPECT_EQ (manager().getMidiManager().getOutputConnectionDevice().identifier, "out-c");
    EXPECT_EQ (combo.getText(), "Drums");

    // Shown again, the list is rebuilt and asks for the chosen output again, which the MIDI
    // manager reopens once.
    manager().setExtraPanel (KrExtraPanel::none);
    manager().setExtraPanel (KrExtraPanel::settings);
    // Reopening the page asks for the chosen output again; the extra pump after the second open
    // lets a third request show if one were made.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return opened.size() == 2; }));
    testing_support::pumpMessages (30);
    EXPECT_EQ (opened, juce::StringArray ({ "out-c", "out-c" }));
    EXPECT_EQ (combo.getText(), "Drums");
    EXPECT_EQ (manager().getMidiManager().getOutputConnectionDevice().identifier, "out-c");
}

TEST_F (PagesSettings, ClosingTheEditorClosesThePage)
{
    openPage (Build::plugin);
    // Closing the editor sets the extra panel to none, so a reopened editor starts with the page
    // hidden.
    stage->closeEditor();
    EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
    stage->reopenEditor();
    EXPECT_FALSE (page().isVisible());
}
