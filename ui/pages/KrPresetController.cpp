/*
 * Builds the header's preset strip: a name button that toggles the library panel, and three icon
 * buttons that each pass one KrLibraryManager load method to loadAsOneStep. The constructor sets
 * the name and colours before registering with the manager and the library. From then on,
 * currentPresetChanged and showLibraryPanelChanged keep the name and the toggle in step without
 * sending click notifications. Colours are pushed only by updateColours, which must run after the
 * two public colour fields change.
 */
#include "ui/pages/KrPresetController.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrUndoStep.h"
#include <functional>

using tables::setIdAndTooltip;

void KrPresetController::KvPresetButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    // Main colour when on or pressed, background colour otherwise; highlighting alone changes
    // nothing.
    g.setColour (button.getToggleState() || down ? mainColour : backgroundColour);
    g.setFont (KrFonts::getMediumFont ((float) button.getHeight() * 0.25f, 0.1f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

KrPresetController::KrPresetController (KrManager& managerToUse)
    : manager (managerToUse), libraryManager (managerToUse.getLibraryManager())
{
    nameButton = std::make_unique<KrTextButton>();
    nameButton->setClickingTogglesState (true);
    nameButton->ignoreContextClicks = false;
    nameButton->setLookAndFeel (&presetButtonLookAndFeel);
    setIdAndTooltip (nameButton.get(), KrIds::show_Current_Preset);
    // The toggle, already flipped by the click, becomes the manager's library-panel flag.
    nameButton->onClick = [this] { manager.setShowLibraryPanel (nameButton->getToggleState()); };
    nameButton->setToggleState (manager.showLibraryPanel, juce::dontSendNotification);
    addAndMakeVisible (*nameButton);

    nextButton = makeLoadButton ("arrow_right", KrIds::increment_Preset, 18.5048f, &KrLibraryManager::loadNextPreset);
    nextButton->iconOffsetXPercent = -8.0f;
    previousButton = makeLoadButton ("arrow_left", KrIds::decrement_Preset, 18.5048f, &KrLibraryManager::loadPreviousPreset);
    randomButton = makeLoadButton ("dice_black", KrIds::random_Preset_Loaded, 18.6916f, &KrLibraryManager::loadRandomPreset);

    showPresetName (libraryManager.getCurrentPresetName());
    updateColours();
    manager.addListener (this);
    libraryManager.addListener (this);
}

KrPresetController::~KrPresetController()
{
    libraryManager.removeListener (this);
    manager.removeListener (this);
    // Detaches the look from the name button before the members are torn down, so the button holds
    // no reference to it then.
    nameButton->setLookAndFeel (nullptr);
}

std::unique_ptr<KrButtonWithOneIconCustomColour> KrPresetController::makeLoadButton (const juce::String& icon, const juce::String& id,
                                                                                     float reduction, void (KrLibraryManager::*load)())
{
    auto button = std::make_unique<KrButtonWithOneIconCustomColour> (icon);
    button->setClickingTogglesState (false);
    setIdAndTooltip (button.get(), id);
    // The lambda captures a member-function pointer, so one shape serves next, previous and
    // random.
    button->onClick = [this, load] { loadAsOneStep (load); };
    button->alphaOn = 0.5f;
    button->alphaOff = 1.0f;
    button->colourFollowsState = true;
    button->iconReductionPercent = reduction;
    addAndMakeVisible (*button);
    return button;
}

void KrPresetController::loadAsOneStep (void (KrLibraryManager::*load)())
{
    // A step that waits for the library's first listing becomes an undo step when it runs: the
    // user may edit meanwhile (which drops it), and the step must hold the state before the load.
    if (libraryManager.isWaitingForFirstListing())
    {
        // Called directly with no undo step opened here.
        std::invoke (load, libraryManager);
        return;
    }

    // The load lands later, from the worker pool: the step holds the state before it.
    runAsOneUndoStep (manager, [this, load] { std::invoke (load, libraryManager); });
}

void KrPresetController::showPresetName (const juce::String& name)
{
    // An empty name shows noPresetText rather than a blank button.
    nameButton->setButtonText (name.isEmpty() ? noPresetText : name);
}

void KrPresetController::currentPresetChanged (const juce::String& name)
{
    showPresetName (name);
}

void KrPresetController::showLibraryPanelChanged (bool show)
{
    // Without notification, so onClick does not run and set the manager's flag again.
    nameButton->setToggleState (show, juce::dontSendNotification);
}

void KrPresetController::updateColours()
{
    presetButtonLookAndFeel.backgroundColour = backgroundColour;
    // The text colour becomes the look's main colour, which the name button uses only when on or
    // pressed.
    presetButtonLookAndFeel.mainColour = textColour;

    for (auto* button : { previousButton.get(), nextButton.get(), randomButton.get() })
    {
        button->setOnColour (textColour);
        button->setOffColour (backgroundColour);
    }

    repaint();
}

void KrPresetController::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The frame is inset 21 % of the height at the top and bottom, its height clamped at zero: at
    // h 40 it spans y 8.4 to 31.6.
    const juce::Rectangle<float> frame (0.0f, h * 0.21f, w, juce::jmax (0.0f, h - 2.0f * h * 0.21f));
    KrDrawing::reduceToRoundedClip (g, frame, h * 0.12f);
    g.setColour (backgroundColour);
    // Corner radius is 12 % and line thickness 4.5 % of the height: 4.8 and 1.8 at h 40.
    g.drawRoundedRectangle (frame, h * 0.12f, h * 0.045f);
}

void KrPresetController::resized()
{
    auto area = getLocalBounds();
    const auto h = (float) getHeight();
    // Widths scale with the height: at h 40 the random button takes 24 pixels on the left, next
    // and previous 20 each on the right with previous left of next, and the name button gets the
    // rest.
    randomButton->setBounds (area.removeFromLeft (juce::roundToInt (h * 0.605327f)));
    nextButton->setBounds (area.removeFromRight (juce::roundToInt (h * 0.5f)));
    previousButton->setBounds (area.removeFromRight (juce::roundToInt (h * 0.5f)));
    nameButton->setBounds (area);
}
