/*
 * Settings page over the work area. In standalone builds it lists audio devices, MIDI inputs and a
 * MIDI output; in every build it shows the presets folder and the tooltip, update-check and
 * update-alert buttons. The audio and MIDI controls exist only when KrManager::isStandalone() held
 * at construction, and the methods test those pointers for null before using them. Devices reach
 * the page through setStandaloneDevices; until then the audio list stays empty and MIDI input rows
 * draw nothing. The page listens to the manager and the MIDI manager, and refresh rebuilds device
 * lists and colours.
 */
#include "ui/pages/KrSettingsPanel.h"
#include "app/KrStandaloneDevices.h"
#include "ui/pages/KrPageParts.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

namespace
{
// Stacks rows down a column: each row and gap is limited to the height still free.
struct ColumnCursor
{
    // x and width fix the column, y is the next free top and free is the height still left.
    int x, y, width, free;

    juce::Rectangle<int> take (int height)
    {
        // Example: with free 10, take(25) returns a 10-high row and leaves free at 0; any later
        // take returns a 0-high row at the same y. A negative free counts as 0.
        const auto h = juce::jlimit (0, juce::jmax (0, free), height);
        const juce::Rectangle<int> row (x, y, width, h);
        y += h;
        free -= h;
        return row;
    }

    void skip (int height) { take (height); }
};
} // namespace

//==============================================================================================
KrSettingsPanel::MidiInputsListModel::MidiInputsListModel (KrSettingsPanel& ownerToUse, KrMidiManager& midi)
    : owner (ownerToUse), midiManager (midi)
{
}

int KrSettingsPanel::MidiInputsListModel::getNumRows()
{
    // One row for each MIDI input the manager reports.
    return midiManager.getMidiInputs().size();
}

void KrSettingsPanel::MidiInputsListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& inputs = midiManager.getMidiInputs();

    // Without devices, or for a row past the current inputs, the row stays blank.
    if (owner.standaloneDevices == nullptr || ! juce::isPositiveAndBelow (row, inputs.size()))
        return;

    const auto h = (float) height;
    g.setColour (owner.mainColour);

    // A filled dot left of the name marks an enabled input; the name starts at 1.5 row heights
    // from the left.
    if (owner.standaloneDevices->isMidiInputEnabled (inputs[row].identifier))
        g.fillEllipse (0.65f * h, 0.35f * h, 0.3f * h, 0.3f * h);

    g.setFont (KrFonts::getMediumFont (0.7f * h, 0.1f));
    g.drawText (inputs[row].name, juce::Rectangle<float> (1.5f * h, 0.0f, juce::jmax (0.0f, (float) width - 1.5f * h), h),
                juce::Justification::centredLeft, true);
}

void KrSettingsPanel::MidiInputsListModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const auto& inputs = midiManager.getMidiInputs();

    if (owner.standaloneDevices == nullptr || ! juce::isPositiveAndBelow (row, inputs.size()))
        return;

    const auto identifier = inputs[row].identifier;
    // The row flips that input's enabled state, found by identifier, not by row index; only that
    // row is repainted.
    owner.standaloneDevices->setMidiInputEnabled (identifier, ! owner.standaloneDevices->isMidiInputEnabled (identifier));
    owner.midiInputsList->repaintRow (row);
}

//==============================================================================================
KrSettingsPanel::KrSettingsPanel (KrManager& managerToUse)
    : manager (managerToUse), midiManager (managerToUse.getMidiManager())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    titleLookAndFeel.fontHeightPercent = 51.0f;
    textButtonLookAndFeel.drawBackground = true;

    // Every label shares labelLookAndFeel, takes no keyboard focus and is added to the page at
    // once.
    const auto makeLabel = [this] (const juce::String& text) {
        auto label = KrPageParts::makeLabel (text, juce::Justification::centredBottom, labelLookAndFeel);
        label->setWantsKeyboardFocus (false);
        addAndMakeVisible (*label);
        return label;
    };

    // Device controls are built only in standalone; elsewhere these pointers stay null, which the
    // rest of the class tests for.
    if (KrManager::isStandalone())
    {
        for (auto* combo : { &audioDeviceCombo, &midiOutputCombo })
        {
            *combo = std::make_unique<juce::ComboBox>();
            (*combo)->setJustificationType (juce::Justification::centred);
            (*combo)->setLookAndFeel (&comboLookAndFeel);
            (*combo)->addListener (this);
            addAndMakeVisible (combo->get());
        }

        midiInputsModel = std::make_unique<MidiInputsListModel> (*this, midiManager);
        // ListBox does not own the model it is given, so midiInputsModel is kept as a member of
        // this page.
        midiInputsList = std::make_unique<juce::ListBox> ("midiInputs", midiInputsModel.get());
        addAndMakeVisible (*midiInputsList);

        audioDeviceLabel = makeLabel ("AUDIO DEVICE");
        midiInputLabel = makeLabel ("MIDI INPUT");
        midiOutputLabel = makeLabel ("MIDI OUTPUT");
    }

    titleLabel = makeLabel ("SETTINGS");
    titleLabel->setLookAndFeel (&titleLookAndFeel);

    closeButton = std::make_unique<KrButtonWithOneIconCustomColour> ("close");
    closeButton->iconReductionPercent = 30.0f;
    closeButton->onClick = [this] { manager.setExtraPanel (KrExtraPanel::none); };
    addAndMakeVisible (*closeButton);

    // Toggles on each click; the action receives the toggle state after the click.
    tooltipsButton = makeTextButton (true, [this] (bool on) { manager.setShowToolTips (on); });

    presetsPathComponent = std::make_unique<KrPresetsDirectoryPathComponent> (manager);
    addAndMakeVisible (*presetsPathComponent);
    presetsLocationLabel = makeLabel ("PRESETS LOCATION");

    // Does not toggle; it starts a check only while the latest version is not confirmed.
    checkUpdatesButton = makeTextButton (false, [this] (bool) {
        if (! manager.latestVersionConfirmed)
            manager.checkIfNewVersionAvailable();
    });
    updateAlertsButton = makeTextButton (true, [this] (bool on) { manager.setUpdateAlertActive (on); });

    // The three buttons take their text and state from the manager before the page starts
    // listening to it.
    versionStateChanged();
    updateAlertActiveChanged();
    showToolTipsChanged (manager.showToolTips);

    refresh();
    manager.addListener (this);
    midiManager.addListener (this);
}

KrSettingsPanel::~KrSettingsPanel()
{
    // A new editor starts without a covering page.
    manager.setExtraPanel (KrExtraPanel::none);
    midiManager.removeListener (this);
    manager.removeListener (this);

    // Combos and device labels exist only in standalone, hence the null checks; the three text
    // buttons always exist.
    for (auto* combo : { audioDeviceCombo.get(), midiOutputCombo.get() })
        if (combo != nullptr)
        {
            combo->removeListener (this);
            combo->setLookAndFeel (nullptr);
        }

    for (auto* label : { titleLabel.get(), audioDeviceLabel.get(), midiInputLabel.get(), midiOutputLabel.get(),
                         presetsLocationLabel.get() })
        if (label != nullptr)
            label->setLookAndFeel (nullptr);

    for (auto* button : { tooltipsButton.get(), checkUpdatesButton.get(), updateAlertsButton.get() })
        button->setLookAndFeel (nullptr);
}

// The button's raw pointer is captured so the action reads the toggle state after the click has
// applied it; the button owns the lambda, so the pointer is valid whenever the lambda runs.
std::unique_ptr<KrTextButton> KrSettingsPanel::makeTextButton (bool toggles, std::function<void (bool)> action)
{
    auto button = std::make_unique<KrTextButton>();
    button->setClickingTogglesState (toggles);
    button->setLookAndFeel (&textButtonLookAndFeel);
    auto* raw = button.get();
    button->onClick = [raw, action = std::move (action)] { action (raw->getToggleState()); };
    addAndMakeVisible (*button);
    return button;
}

void KrSettingsPanel::setStandaloneDevices (KrStandaloneDevices* devices)
{
    // Ignored outside standalone or when the device controls were not built; a null devices clears
    // both pointers, so the audio list comes out empty at the next rebuild.
    if (! KrManager::isStandalone() || audioDeviceCombo == nullptr)
        return;

    standaloneDevices = devices;
    deviceManager = devices != nullptr ? &devices->getDeviceManager() : nullptr;
}

//==============================================================================================
void KrSettingsPanel::refresh()
{
    // Device lists are rebuilt only while the page shows, because rebuildAudioDeviceCombo scans
    // every device type.
    if (isShowing() && audioDeviceCombo != nullptr)
    {
        rebuildAudioDeviceCombo();
        midiSettingsLoaded();
        outputDeviceChanged();
        outputDeviceListChanged();
    }

    showToolTipsChanged (manager.showToolTips);
    updateColours();
}

void KrSettingsPanel::showToolTipsChanged (bool show)
{
    tooltipsButton->setButtonText (show ? tooltipsOnText : tooltipsOffText);
    tooltipsButton->setToggleState (show, juce::dontSendNotification);
}

void KrSettingsPanel::versionStateChanged()
{
    const auto latest = manager.latestVersionConfirmed;
    checkUpdatesButton->setButtonText (latest ? latestVersionText : checkForUpdatesText);
    // Once the latest version is confirmed, the button is disabled and dimmed.
    checkUpdatesButton->setEnabled (! latest);
    checkUpdatesButton->setAlpha (latest ? 0.5f : 1.0f);
}

void KrSettingsPanel::updateAlertActiveChanged()
{
    const auto active = manager.updateAlertActive.load();
    updateAlertsButton->setToggleState (active, juce::dontSendNotification);
    updateAlertsButton->setButtonText (active ? updateAlertsOnText : updateAlertsOffText);
}

//==============================================================================================
// Each device gets an item id of its own, looked up in a table: device types of any length,
// and one type's devices never select another's.
void KrSettingsPanel::rebuildAudioDeviceCombo()
{
    // The combo and both tables are emptied together, so item id n always refers to
    // audioDeviceChoices[n-1].
    audioDeviceCombo->clear (juce::dontSendNotification);
    audioDeviceTypeNames.clear();
    audioDeviceChoices.clear();

    if (deviceManager == nullptr)
        return;

    auto* openDevice = deviceManager->getCurrentAudioDevice();
    const auto& types = deviceManager->getAvailableDeviceTypes();

    for (int k = 0; k < types.size(); ++k)
    {
        auto* type = types.getUnchecked (k);
        const auto typeName = type->getTypeName();
        audioDeviceTypeNames.add (typeName);

        // A type with an empty name gets no heading but still has an entry in
        // audioDeviceTypeNames, so typeIndex stays equal to k.
        if (typeName.isNotEmpty())
            audioDeviceCombo->addSectionHeading (typeName);

        type->scanForDevices();
        const auto isOpenType = openDevice != nullptr && openDevice->getTypeName() == typeName;

        for (const auto& deviceName : type->getDeviceNames (false))
        {
            audioDeviceChoices.push_back ({ k, deviceName });
            // Ids start at 1 because 0 means no selection. Example: type 0 with devices A and B,
            // and type 1 with C, gives ids 1, 2 and 3, and id 3 maps to {1, C}.
            const auto id = (int) audioDeviceChoices.size();
            audioDeviceCombo->addItem (deviceName, id);

            // The open device is selected without notification, so the rebuild does not call
            // switchAudioDevice.
            if (isOpenType && deviceName == openDevice->getName())
                audioDeviceCombo->setSelectedId (id, juce::dontSendNotification);
        }
    }
}

std::optional<std::pair<juce::String, juce::String>> KrSettingsPanel::audioDeviceForItem (int itemId) const
{
    // Rejects 0 (no selection), negative ids and ids past the table.
    if (! juce::isPositiveAndNotGreaterThan (itemId, (int) audioDeviceChoices.size()) || itemId == 0)
        return std::nullopt;

    const auto& choice = audioDeviceChoices[(size_t) itemId - 1];
    return std::pair { audioDeviceTypeNames[choice.typeIndex], choice.deviceName };
}

// The device manager takes its own audio callback lock while it switches; taking it here as
// well would stop the audio thread for the whole device change (with ALSA it deadlocks).
void KrSettingsPanel::switchAudioDevice()
{
    const auto device = audioDeviceForItem (audioDeviceCombo->getSelectedId());

    if (deviceManager == nullptr || ! device.has_value())
        return;

    // The type is switched first, so the named output is looked up among that type's devices.
    deviceManager->setCurrentAudioDeviceType (device->first, true);

    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = device->second;
    setup.inputDeviceName = {};
    // Zero sample rate and buffer size let the device manager pick its defaults; true treats the
    // setup as the chosen device.
    setup.sampleRate = 0.0;
    setup.bufferSize = 0;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    deviceManager->setAudioDeviceSetup (setup, true); // an error leaves the chosen text shown
}

void KrSettingsPanel::comboBoxChanged (juce::ComboBox* combo)
{
    // Example: output index 0 has id 2, so selecting it passes 1; no selection (id 0) passes 0.
    if (combo == audioDeviceCombo.get())
        switchAudioDevice();
    else if (combo == midiOutputCombo.get())
        // Items carry the 1-based device number plus one; no selection closes the output.
        midiManager.setOutputConnectionDevice (juce::jmax (0, combo->getSelectedId() - 1));
}

//==============================================================================================
void KrSettingsPanel::midiInputsChanged()
{
    if (midiInputsList != nullptr)
        midiInputsList->updateContent();
}

void KrSettingsPanel::midiSettingsLoaded()
{
    midiInputsChanged();
    outputDeviceChanged();
}

// Items are found by id, not position: an output without a name gets no item and shifts none.
void KrSettingsPanel::outputDeviceChanged()
{
    if (midiOutputCombo == nullptr)
        return;

    // The change is sent asynchronously: comboBoxChanged runs later and reads whatever id is
    // selected by then.
    midiOutputCombo->clear (juce::sendNotificationAsync);
    const auto& outputs = midiManager.getMidiOutputs();

    // Ids are the output's index plus 2; example: index 3 gets id 5, which comboBoxChanged turns
    // into 4.
    for (int i = 0; i < outputs.size(); ++i)
        if (outputs[i].name.isNotEmpty())
            midiOutputCombo->addItem (outputs[i].name, i + 2);
}

void KrSettingsPanel::outputDeviceListChanged()
{
    if (midiOutputCombo == nullptr)
        return;

    const auto& outputs = midiManager.getMidiOutputs();
    const auto current = midiManager.getOutputConnectionDevice();

    // Selects the output equal to the current connection; if none matches, the combo's selection
    // is left as it was.
    for (int i = 0; i < outputs.size(); ++i)
        if (outputs[i] == current)
            midiOutputCombo->setSelectedId (i + 2, juce::dontSendNotification);
}

//==============================================================================================
void KrSettingsPanel::updateColours()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    titleLookAndFeel.setColour (juce::Label::textColourId, mainColour);
    labelLookAndFeel.setColour (juce::Label::textColourId, mainColour);
    comboLookAndFeel.comboBackgroundColour = backgroundColour;
    comboLookAndFeel.comboMainColour = mainColour;

    // The close button's colours are plain fields, so updateIcon is called to redraw the icon with
    // them.
    closeButton->onColour = mainColour;
    closeButton->offColour = mainColour.withAlpha ((juce::uint8) 0x66);
    closeButton->updateIcon();

    textButtonLookAndFeel.mainColour = mainColour;
    textButtonLookAndFeel.textColourOff = mainColour.withAlpha ((juce::uint8) 0x66);

    if (midiInputsList != nullptr)
    {
        midiInputsList->setColour (juce::ListBox::outlineColourId, mainColour);
        midiInputsList->setColour (juce::ListBox::textColourId, mainColour);
        // The list background is a faint wash of the main colour at alpha 0x09.
        midiInputsList->setColour (juce::ListBox::backgroundColourId, mainColour.withAlpha ((juce::uint8) 0x09));
        midiInputsList->setColour (juce::ScrollBar::thumbColourId, mainColour);
        midiInputsList->repaint();
    }

    presetsPathComponent->setColours (backgroundColour, mainColour);
    repaint();
}

//==============================================================================================
juce::Rectangle<float> KrSettingsPanel::getCardBounds() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The card's top is fixed at 20% of the height; its bottom goes lower in standalone for the
    // device rows. Example h = 600: standalone height 498.34-120 = 378.34, plugin height
    // 284.30-120 = 164.30.
    const auto bottom = h * (audioDeviceCombo != nullptr ? 0.83056396f : 0.47383097f);
    return { w * 0.25f, h * 0.2f, w * 0.5f, juce::jmax (0.0f, bottom - h * 0.2f) };
}

void KrSettingsPanel::paint (juce::Graphics& g)
{
    const auto corner = (float) getHeight() * 0.01f;
    const auto card = getCardBounds();

    g.fillAll (mainColour.withAlpha ((juce::uint8) 0x1A));
    // The clip keeps the fill and the outline inside the rounded card.
    KrDrawing::reduceToRoundedClip (g, card, corner);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (card, corner);
    g.setColour (mainColour);
    g.drawRoundedRectangle (card, corner, 1.0f);
}

void KrSettingsPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto fw = (float) w, fh = (float) h;

    const auto columnWidth = (int) (fw * 0.5f);
    const auto x0 = (w - columnWidth) / 2;
    const auto columnHeight = (int) (fh * 0.771686f);
    // Example h = 600: columnHeight (int) 463.01 = 463, y0 = round(50.86) + (600-463)/2 = 51 + 68
    // = 119.
    const auto y0 = juce::roundToInt (fh * 0.0847702f) + (h - columnHeight) / 2;

    const auto side = juce::jmax (0, juce::roundToInt (fw * 0.0434553f));
    closeButton->setBounds (x0 + columnWidth - side, y0, side, side);

    const auto titleHeight = juce::jmin (columnHeight, juce::roundToInt (fh * 0.047f));
    titleLabel->setBounds (x0, y0, columnWidth, titleHeight);

    const auto margin = juce::roundToInt (fw * 0.0184112f);
    const auto x = x0 + margin, width = juce::jmax (0, columnWidth - 2 * margin);
    const auto rowHeight = juce::roundToInt (fh * 0.0373832f);

    // The standalone layout stacks below the title inside the column; the plugin layout starts at
    // a fixed fraction of the height instead.
    if (audioDeviceCombo != nullptr)
        layOutStandalone (x, y0 + titleHeight, width, columnHeight - titleHeight, rowHeight);
    else
        layOutPlugin (x, juce::roundToInt (fh * 0.25672898f), width, juce::roundToInt (fh * 0.25766298f), rowHeight);
}

void KrSettingsPanel::layOutStandalone (int x, int y, int width, int height, int rowHeight)
{
    const auto fw = (float) getWidth(), fh = (float) getHeight();
    const auto labelHeight = juce::roundToInt (fh * 0.0286916f);
    const auto gap = juce::roundToInt (fh * 0.023364501f);
    // Rows go top to bottom through the cursor, so anything past the column's height is squeezed
    // to zero height rather than running over.
    ColumnCursor column { x, y, width, height };

    column.skip (juce::roundToInt (fh * 0.005f));
    column.skip (gap);
    audioDeviceLabel->setBounds (column.take (labelHeight));
    audioDeviceCombo->setBounds (column.take (rowHeight));
    column.skip (gap);
    midiInputLabel->setBounds (column.take (labelHeight));
    midiInputsList->setBounds (column.take (juce::roundToInt (fh * 0.11560799f)));
    column.skip (gap);
    midiOutputLabel->setBounds (column.take (labelHeight));
    midiOutputCombo->setBounds (column.take (rowHeight));
    column.skip (gap);
    presetsLocationLabel->setBounds (column.take (labelHeight));
    // The presets path row's height is a fraction of the width, not of the height.
    presetsPathComponent->setBounds (column.take (juce::roundToInt (fw * 0.0373832f)));
    column.skip (gap);
    tooltipsButton->setBounds (column.take (rowHeight));
    column.skip (gap);

    // The last row is split: check-updates takes half the width, the alert toggle the rest.
    auto row = column.take (rowHeight);
    checkUpdatesButton->setBounds (row.removeFromLeft (juce::jmin (width, (int) ((float) width * 0.5f))));
    updateAlertsButton->setBounds (row);
}

void KrSettingsPanel::layOutPlugin (int x, int y, int width, int height, int rowHeight)
{
    const auto fw = (float) getWidth(), fh = (float) getHeight();
    const auto labelHeight = juce::roundToInt (fh * 0.0286916f);
    const auto gap = juce::roundToInt (fh * 0.023364501f);
    ColumnCursor column { x, y, width, height };

    // Same parts in a different order: presets location, then the two update buttons, then
    // tooltips.
    presetsLocationLabel->setBounds (column.take (labelHeight));
    presetsPathComponent->setBounds (column.take (juce::roundToInt (fw * 0.0373832f)));
    column.skip (gap);

    auto row = column.take (rowHeight);
    checkUpdatesButton->setBounds (row.removeFromLeft (juce::jmin (width, (int) ((float) width * 0.5f))));
    updateAlertsButton->setBounds (row);
    column.skip (gap);
    tooltipsButton->setBounds (column.take (rowHeight));
}

void KrSettingsPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Closes on a click outside a fixed rectangle from 17.5% to 82.5% of the width and 30% to 70%
    // of the height; for 800x600 that is x 140 to 660 and y 180 to 420.
    const juce::Rectangle<float> keepOpen (w * 0.175f, h * 0.3f, w * 0.65f, h * 0.4f);

    if (! keepOpen.contains (e.position))
        manager.setExtraPanel (KrExtraPanel::none);
}
