/*
 * Shows the library's folder path in a label, with folder and reset buttons at its right. The
 * label follows the library manager through libraryPathChanged. The folder button opens the
 * library's chooser, and a click anywhere else on the row is forwarded to that button. The reset
 * button asks first through the alert presenter, and only answer 1 restores the default folder and
 * saves the defaults. The owner supplies colours through setColours.
 */
#include "ui/pages/KrPresetsDirectoryPathComponent.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"

using tables::setIdAndTooltip;

KrPresetsDirectoryPathComponent::KrPresetsDirectoryPathComponent (KrManager& managerToUse)
    : manager (managerToUse), libraryManager (managerToUse.getLibraryManager())
{
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setComponentID (KrIds::select_New_Presets_Location);
    labelLookAndFeel.fontHeightPercent = 35.5f;

    pathLabel = std::make_unique<juce::Label>();
    pathLabel->setLookAndFeel (&labelLookAndFeel);
    pathLabel->setInterceptsMouseClicks (false, false);
    // A scale of 1.0 stops the label from squeezing long paths horizontally.
    pathLabel->setMinimumHorizontalScale (1.0f);
    setIdAndTooltip (pathLabel.get(), KrIds::select_New_Presets_Location);
    addAndMakeVisible (*pathLabel);

    folderButton = std::make_unique<KrButtonWithOneIconCustomColour> ("folder_open");
    setIdAndTooltip (folderButton.get(), KrIds::select_New_Presets_Location);
    folderButton->onClick = [this] { libraryManager.openDialogAddNewCustomLibraryPath(); };

    resetButton = std::make_unique<KrButtonWithOneIconCustomColour> ("reset");
    setIdAndTooltip (resetButton.get(), KrIds::reset_Presets_Location);
    resetButton->onClick = [this] { askToResetFolder(); };

    for (auto* button : { folderButton.get(), resetButton.get() })
    {
        button->iconReductionPercent = 22.5f;
        addAndMakeVisible (*button);
    }

    // Set here because the listener reports only later path changes.
    pathLabel->setText (libraryManager.getLibraryPath().getFullPathName(), juce::dontSendNotification);
    libraryManager.addListener (this);
}

KrPresetsDirectoryPathComponent::~KrPresetsDirectoryPathComponent()
{
    // Unregistered before the members are destroyed, so no path change reaches a destroyed label.
    libraryManager.removeListener (this);
    pathLabel->setLookAndFeel (nullptr);
}

void KrPresetsDirectoryPathComponent::askToResetFolder()
{
    // The manager outlives the page: the answer may come after the page has gone.
    auto* owner = &manager;
    manager.getAlertPresenter().showAlert (KrAlertPresenter::confirmResetPresetsFolder, {}, [owner] (int result) {
        // Any answer other than 1, including dismissal, leaves the folder unchanged.
        if (result != 1)
            return;

        owner->getLibraryManager().initPresetsDefault();
        // Saves the defaults after the library has returned to its default folder.
        owner->saveDefaults();
    });
}

void KrPresetsDirectoryPathComponent::setColours (juce::Colour background, juce::Colour main)
{
    backgroundColour = background;
    mainColour = main;

    for (auto* button : { folderButton.get(), resetButton.get() })
    {
        button->onColour = mainColour;
        // The off state uses the main colour at alpha 0x66.
        button->offColour = mainColour.withAlpha ((juce::uint8) 0x66);
        button->updateIcon();
    }

    // The colour is set on the shared look-and-feel rather than on the label, so the label needs
    // its own repaint.
    labelLookAndFeel.setColour (juce::Label::textColourId, mainColour);
    pathLabel->repaint();
    repaint();
}

void KrPresetsDirectoryPathComponent::libraryPathChanged()
{
    pathLabel->setText (libraryManager.getLibraryPath().getFullPathName(), juce::dontSendNotification);
}

// The label lets clicks through: the whole row opens the folder chooser.
void KrPresetsDirectoryPathComponent::mouseDown (const juce::MouseEvent&)
{
    folderButton->triggerClick();
}

void KrPresetsDirectoryPathComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // Example: with a height of 40, the corner radius is 6.8.
    const auto corner = 0.17f * area.getHeight();
    // The fill comes before the rounded clip, so the corners outside the clip are still painted on
    // this opaque component.
    g.fillAll (backgroundColour);
    KrDrawing::reduceToRoundedClip (g, area, corner);
    g.setColour (mainColour);
    g.drawRoundedRectangle (area, corner, 1.0f);
}

void KrPresetsDirectoryPathComponent::resized()
{
    auto area = getLocalBounds();
    // Square buttons are cut from the right. Example: with a 300 × 30 row, the folder button takes
    // 270–300, reset takes 240–270, and the path gets 0–240.
    folderButton->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), area.getHeight())));
    resetButton->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), area.getHeight())));
    pathLabel->setBounds (area);
}
