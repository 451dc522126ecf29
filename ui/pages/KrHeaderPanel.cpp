/*
 * Builds the header bar's buttons from a setup table, adds the sound button only in the standalone
 * program, and places the preset controller in the middle. The constructor pushes the manager's
 * current flags through the same callbacks the manager calls later, applies colours, and only then
 * registers as a listener; the destructor unregisters first. Clicks become manager requests. The
 * manager's callbacks set toggle states without notification, so a reported flag never loops back
 * into buttonClicked. Every button is coloured from the look, and the icon colour is chosen by
 * brightness.
 */
#include "ui/pages/KrHeaderPanel.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrLookColours.h"
#include "ui/workarea/KrUndoStep.h"

using tables::setIdAndTooltip;

KrHeaderPanel::KrHeaderPanel (KrManager& managerToUse) : manager (managerToUse)
{
    setOpaque (true);

    // In the order they are made; per button: icon, identifier, toggling, icon reduction and
    // the opacity while pressed (the momentary action buttons dim).
    const ButtonSetup setups[] {
        { logoButton, "vl_Logo_withtext", KrIds::info, true, 24.5f, 1.0f },
        { settingsButton, "setting", KrIds::settings, true, 25.0f, 1.0f },
        { resetButton, "reset", KrIds::reset_All, false, 10.0f, 0.5f },
        { undoButton, "undo", KrIds::undo, false, 21.0f, 0.5f },
        { redoButton, "redo", KrIds::redo, false, 21.0f, 0.5f },
        { saveButton, "save", KrIds::show_Save_Preset_Panel, true, 20.0f, 1.0f },
        { menuButton, "menu", KrIds::show_Presets_Panel, true, 20.0f, 1.0f },
        { colourEditorButton, "paint", KrIds::show_Colors_Editor, true, 25.0f, 1.0f },
        { bypassButton, "bypass", KrIds::bypass, true, 6.0f, 1.0f },
    };

    for (const auto& setup : setups)
        createButton (setup);

    // Only the standalone program has a sound button; every later use tolerates soundButton being
    // null.
    if (KrManager::isStandalone())
        createButton ({ soundButton, "sound_off", KrIds::show_Sound_Panel, true, 9.03739f, 1.0f });

    presetController = std::make_unique<KrPresetController> (manager);
    addAndMakeVisible (*presetController);

    // Brings the toggles in line with the manager's current state, since only later changes arrive
    // as callbacks.
    extraPanelChanged (manager.extraPanel);
    showLibraryPanelChanged (manager.showLibraryPanel);
    showSavePresetPanelChanged (manager.showSavePresetPanel);
    showColoursBarChanged (manager.showColoursBar);
    bypassActiveChanged (manager.bypassActive);

    // coloursChanged dereferences presetController, so it must run after the controller is
    // created.
    coloursChanged();
    manager.addListener (this);
    manager.getLookManager().addListener (this);
}

KrHeaderPanel::~KrHeaderPanel()
{
    // Listeners are removed first, so no manager or look callback reaches the panel while it is
    // being torn down.
    manager.getLookManager().removeListener (this);
    manager.removeListener (this);
    presetController.reset();

    for (auto* button : buttonsInColourOrder())
        button->removeListener (this);
}

void KrHeaderPanel::createButton (const ButtonSetup& setup)
{
    // The new button is written through the setup's reference, so the matching member owns it
    // after this call.
    setup.button = std::make_unique<KrButtonWithOneIconCustomColour> (setup.icon);
    auto& button = *setup.button;
    button.ignoreContextClicks = true;

    // An empty id leaves the button without an identifier or tooltip.
    if (setup.id.isNotEmpty())
        setIdAndTooltip (&button, setup.id);

    button.addListener (this);
    button.setClickingTogglesState (setup.toggles);
    addAndMakeVisible (button);
    button.iconReductionPercent = setup.reduction;
    button.alphaOn = setup.alphaOn;
    // alphaOff is 1 for every button; only alphaOn varies, and it is 0.5 for reset, undo and redo.
    button.alphaOff = 1.0f;
}

std::vector<KrButtonWithOneIconCustomColour*> KrHeaderPanel::buttonsInColourOrder() const
{
    // Returns all nine fixed buttons plus the sound button when it exists; coloursChanged and the
    // destructor walk this list.
    std::vector<KrButtonWithOneIconCustomColour*> buttons { logoButton.get(), settingsButton.get(), undoButton.get(),
                                                            redoButton.get(), saveButton.get(), menuButton.get(),
                                                            resetButton.get(), colourEditorButton.get(), bypassButton.get() };

    if (soundButton != nullptr)
        buttons.push_back (soundButton.get());

    return buttons;
}

juce::Colour KrHeaderPanel::iconColourFor (juce::Colour background, juce::Colour main)
{
    // Equal brightness counts as not darker, so the main colour is kept.
    return main.getBrightness() >= background.getBrightness() ? main : juce::Colours::white;
}

//==============================================================================================
void KrHeaderPanel::buttonClicked (juce::Button* button)
{
    // For toggling buttons the state has already flipped when this runs, so on is the new state.
    // Undo, redo and reset don't toggle, and for them on is ignored.
    const auto on = button->getToggleState();

    // Turning a page button on selects that page; turning it off sets none.
    if (button == settingsButton.get())
        manager.setExtraPanel (on ? KrExtraPanel::settings : KrExtraPanel::none);
    else if (button == logoButton.get())
        manager.setExtraPanel (on ? KrExtraPanel::info : KrExtraPanel::none);
    else if (button == soundButton.get())
        manager.setExtraPanel (on ? KrExtraPanel::sounds : KrExtraPanel::none);
    else if (button == menuButton.get())
        manager.setShowLibraryPanel (on);
    else if (button == saveButton.get())
        manager.setShowSavePresetPanel (on);
    else if (button == colourEditorButton.get())
        manager.setShowColoursBar (on);
    else if (button == bypassButton.get())
        manager.setBypassActive (on);
    else if (button == undoButton.get())
        manager.getActionManager().undo();
    else if (button == redoButton.get())
        manager.getActionManager().redo();
    else if (button == resetButton.get())
        runAsOneUndoStep (manager, [this] { manager.getChordsModel().resetAll(); });
}

void KrHeaderPanel::setFromFlag (KrButtonWithOneIconCustomColour* button, bool on)
{
    if (button == nullptr)
        return;

    // dontSendNotification keeps buttonClicked from running, so the manager is not asked to set a
    // flag it has just reported.
    button->setToggleState (on, juce::dontSendNotification);
    button->updateIcon();
}

void KrHeaderPanel::extraPanelChanged (KrExtraPanel panel)
{
    // At most one of these three toggles ends up on, matching the manager's single extraPanel
    // value.
    setFromFlag (settingsButton.get(), panel == KrExtraPanel::settings);
    setFromFlag (logoButton.get(), panel == KrExtraPanel::info);
    setFromFlag (soundButton.get(), panel == KrExtraPanel::sounds);
}

void KrHeaderPanel::showLibraryPanelChanged (bool show)
{
    setFromFlag (menuButton.get(), show);
}

void KrHeaderPanel::showSavePresetPanelChanged (bool show)
{
    setFromFlag (saveButton.get(), show);
}

void KrHeaderPanel::showColoursBarChanged (bool show)
{
    colourEditorButton->setToggleState (show, juce::dontSendNotification);
}

void KrHeaderPanel::bypassActiveChanged (bool active)
{
    bypassButton->setToggleState (active, juce::dontSendNotification);
}

void KrHeaderPanel::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    const auto iconColour = iconColourFor (backgroundColour, mainColour);

    for (auto* button : buttonsInColourOrder())
    {
        button->setOnColour (iconColour);
        button->setOffColour (backgroundColour);
    }

    auto& controller = *presetController;

    // The controller is only recoloured when one of its two colours actually changed.
    if (controller.textColour != iconColour || controller.backgroundColour != backgroundColour)
    {
        controller.textColour = iconColour;
        controller.backgroundColour = backgroundColour;
        controller.updateColours();
    }

    repaint();
}

//==============================================================================================
void KrHeaderPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    // Leaves 1.25 pixels at the bottom outside the band, clamped at zero for tiny heights. The
    // corner radius is 12% of the band; h = 60 gives band 58.75 and corner 7.05.
    const auto band = juce::jmax (0.0f, (float) getHeight() - 1.25f);
    const juce::Rectangle<float> area (0.0f, 0.0f, w, band);
    const auto corner = band * 0.12f;

    g.fillAll (backgroundColour);
    // The whole area is filled with the background first. Then, clipped to the rounded band, main
    // at 0xB2 alpha fills it and a 2-pixel outline in main is drawn.
    KrDrawing::reduceToRoundedClip (g, area, corner);
    g.setColour (mainColour.withAlpha ((juce::uint8) 0xB2));
    g.fillAll();
    g.setColour (mainColour);
    g.drawRoundedRectangle (area, corner, 2.0f);
}

void KrHeaderPanel::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Buttons on the left are cut from the left edge, with gaps scaled to the height. With h = 40,
    // reset and bypass are each 20 wide, after gaps of 5 and 9.
    const auto amount = [] (float product) { return juce::roundToInt (product); };
    auto area = getLocalBounds();

    logoButton->setBounds (area.removeFromLeft (amount (w * 0.158971f)));
    area.removeFromLeft (amount (h * 0.12215f));
    resetButton->setBounds (area.removeFromLeft (amount (h * 0.5f)));
    area.removeFromLeft (amount (h * 0.214673f));
    bypassButton->setBounds (area.removeFromLeft (amount (h * 0.5f)));

    if (soundButton != nullptr)
    {
        area.removeFromLeft (amount (h * 0.214673f));
        soundButton->setBounds (area.removeFromLeft (amount (h * 0.5f)));
    }

    // Buttons on the right are cut from the right edge: a margin, settings, colour editor, a
    // width-based gap, then redo and undo. With h = 40 that is a margin of 4, two buttons 34 wide
    // and two 29 wide.
    area.removeFromRight (amount (h * 0.109439f));
    settingsButton->setBounds (area.removeFromRight (amount (h * 0.85f)));
    colourEditorButton->setBounds (area.removeFromRight (amount (h * 0.85f)));
    area.removeFromRight (amount (w * 0.0526169f));
    redoButton->setBounds (area.removeFromRight (amount (h * 0.715888f)));
    undoButton->setBounds (area.removeFromRight (amount (h * 0.715888f)));

    // The controller and the save and menu buttons are placed from the full bounds, not from area.
    // For w = 1000 and h = 40, the controller is 274 wide and centred, save sits at x = 314 and
    // menu at x = 636, each 29 wide.
    presetController->setBounds (getLocalBounds().withSizeKeepingCentre (amount (w * 0.274f), getHeight()));
    const auto pageButtonWidth = juce::jmax (0, amount (h * 0.721027f));
    saveButton->setBounds (amount (w * 0.313737f), 0, pageButtonWidth, getHeight());
    menuButton->setBounds (amount (w * 0.636174f), 0, pageButtonWidth, getHeight());
}
