#pragma once

#include "app/KrManager.h"
#include "ui/pages/KrPresetsDirectoryPathComponent.h"
#include "ui/widgets/KrButtonWithOneIconCustomColour.h"
#include "ui/widgets/KrComboLAF.h"
#include "ui/widgets/KrLabelLAF.h"
#include "ui/widgets/KrTextButton.h"
#include "ui/widgets/KrTextButtonLAF.h"
#include <optional>

class KrStandaloneDevices;

// The settings page: a card over a veil with the program's options. In the standalone program
// the audio output device (a section per device type), the MIDI inputs (a click switches one)
// and the MIDI output; in both programs the presets folder, the tooltip switch, the update
// check and the update-alert switch. A click on the veil outside the card's middle closes it.
class KrSettingsPanel : public juce::Component,
                        private KrManager::Listener,
                        private juce::ComboBox::Listener,
                        private KrMidiManager::Listener
{
public:
    // The MIDI inputs as rows: a dot while the input is enabled, then its name.
    class MidiInputsListModel : public juce::ListBoxModel
    {
    public:
        MidiInputsListModel (KrSettingsPanel& owner, KrMidiManager& midiManager);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    private:
        KrSettingsPanel& owner;
        KrMidiManager& midiManager;

        JUCE_DECLARE_NON_COPYABLE (MidiInputsListModel)
    };

    static inline const juce::String latestVersionText { "YOU'RE ON THE LATEST VERSION" };
    static inline const juce::String checkForUpdatesText { "CHECK FOR UPDATES" };
    static inline const juce::String tooltipsOnText { "SHOW TOOLTIPS ON" };
    static inline const juce::String tooltipsOffText { "SHOW TOOLTIPS OFF" };
    static inline const juce::String updateAlertsOnText { "UPDATE ALERTS ACTIVE" };
    static inline const juce::String updateAlertsOffText { "UPDATE ALERTS DISABLED" };

    explicit KrSettingsPanel (KrManager& manager);
    ~KrSettingsPanel() override;

    // Standalone program: the devices (of the holder) whose device manager and MIDI inputs the
    // page shows.
    void setStandaloneDevices (KrStandaloneDevices* devices);

    // Rebuilds the device lists (when shown, standalone) and takes the manager's switches.
    void refresh();
    void updateColours();

    // The card's rectangle in the page.
    juce::Rectangle<float> getCardBounds() const;

    // Null in the plug-in.
    juce::ComboBox* getAudioDeviceCombo() const noexcept { return audioDeviceCombo.get(); }
    juce::ComboBox* getMidiOutputCombo() const noexcept { return midiOutputCombo.get(); }
    juce::ListBox* getMidiInputsList() const noexcept { return midiInputsList.get(); }
    juce::Label* getAudioDeviceLabel() const noexcept { return audioDeviceLabel.get(); }
    juce::Label* getMidiInputLabel() const noexcept { return midiInputLabel.get(); }
    juce::Label* getMidiOutputLabel() const noexcept { return midiOutputLabel.get(); }

    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    juce::Label& getPresetsLocationLabel() noexcept { return *presetsLocationLabel; }
    KrTextButton& getTooltipsButton() noexcept { return *tooltipsButton; }
    KrTextButton& getCheckUpdatesButton() noexcept { return *checkUpdatesButton; }
    KrTextButton& getUpdateAlertsButton() noexcept { return *updateAlertsButton; }
    KrButtonWithOneIconCustomColour& getCloseButton() noexcept { return *closeButton; }
    KrPresetsDirectoryPathComponent& getPresetsPathComponent() noexcept { return *presetsPathComponent; }

    // The device type and device name an audio combo item selects; nothing for any other id.
    std::optional<std::pair<juce::String, juce::String>> audioDeviceForItem (int itemId) const;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct AudioDeviceChoice
    {
        int typeIndex;
        juce::String deviceName;
    };

    void showToolTipsChanged (bool show) override;
    void versionStateChanged() override;
    void updateAlertActiveChanged() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void midiInputsChanged() override;
    void midiSettingsLoaded() override;
    void outputDeviceChanged() override;
    void outputDeviceListChanged() override;

    void rebuildAudioDeviceCombo();
    void switchAudioDevice();
    void layOutStandalone (int x, int y, int width, int height, int rowHeight);
    void layOutPlugin (int x, int y, int width, int height, int rowHeight);
    std::unique_ptr<KrTextButton> makeTextButton (bool toggles, std::function<void (bool)> action);

    KrManager& manager;
    KrMidiManager& midiManager;
    KrStandaloneDevices* standaloneDevices = nullptr;
    juce::AudioDeviceManager* deviceManager = nullptr;
    KrComboLAF comboLookAndFeel;
    std::unique_ptr<juce::ComboBox> midiOutputCombo;
    std::unique_ptr<juce::ComboBox> audioDeviceCombo;
    juce::StringArray audioDeviceTypeNames;
    std::vector<AudioDeviceChoice> audioDeviceChoices; // item id - 1 -> device
    std::unique_ptr<MidiInputsListModel> midiInputsModel;
    std::unique_ptr<juce::ListBox> midiInputsList;
    KrLabelLAF titleLookAndFeel, labelLookAndFeel;
    std::unique_ptr<juce::Label> titleLabel, audioDeviceLabel, midiInputLabel, midiOutputLabel;
    KrTextButtonLAF textButtonLookAndFeel;
    std::unique_ptr<KrTextButton> tooltipsButton;
    std::unique_ptr<KrButtonWithOneIconCustomColour> closeButton;
    std::unique_ptr<KrTextButton> checkUpdatesButton, updateAlertsButton;
    std::unique_ptr<KrPresetsDirectoryPathComponent> presetsPathComponent;
    std::unique_ptr<juce::Label> presetsLocationLabel;
    juce::Colour backgroundColour = KrDrawing::factoryBackgroundColour;
    juce::Colour mainColour = KrDrawing::factoryMainColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrSettingsPanel)
};
