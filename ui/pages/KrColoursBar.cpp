/*
 * Builds the look bar's buttons and sends each of their actions to the look manager. A colour
 * button opens a picker in a call-out box; every colour its selector reports is written, fully
 * opaque, to the look manager's current destination. The box is owned by the framework once
 * launched, so the bar tracks it and the picker only through two SafePointers, which closePicker
 * detaches and clears. coloursChanged keeps the two swatches in step with the look manager's
 * colours.
 */
#include "ui/pages/KrColoursBar.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrContextClick.h"
#include "ui/widgets/KrFonts.h"

using tables::setIdAndTooltip;

namespace
{
// Fixed factory colours that do not follow the look, so the bar stays legible whatever colours are
// picked.
const juce::Colour barBackground = KrDrawing::factoryBackgroundColour;
const juce::Colour barMain = KrDrawing::factoryMainColour;

juce::Colour barMainAt (float alpha) { return barMain.withAlpha (alpha); }

// Pressed, hovered or idle: the first, second or third value.
float byState (bool highlighted, bool down, float whenDown, float whenHighlighted, float otherwise)
{
    // Pressed wins over hovered, so a button that is both hovered and pressed gets the first
    // value.
    return down ? whenDown : (highlighted ? whenHighlighted : otherwise);
}
} // namespace

//==============================================================================================
KrColoursBar::KrColourButton::KrColourButton (const juce::String& buttonName) : juce::Button (buttonName)
{
    // Opaque is honest because paintButton fills the whole bounds before drawing anything else.
    setOpaque (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    resetButton = std::make_unique<KrButtonWithOneIconCustomColour> ("reset");
    resetButton->iconReductionPercent = 23.0f;
    addAndMakeVisible (*resetButton);
}

void KrColoursBar::KrColourButton::resized()
{
    // The reset icon takes a square of side min(width, height) at the left: a 120 x 30 button
    // gives it 30 x 30, just left of the separator at 33.
    resetButton->setBounds (0, 0, juce::jmin (getWidth(), getHeight()), getHeight());
}

void KrColoursBar::KrColourButton::mouseDown (const juce::MouseEvent& e)
{
    // With ignoreContextClicks set, a context click never reaches Button, so it neither presses
    // nor triggers the button.
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::Button::mouseDown (e);
}

void KrColoursBar::KrColourButton::mouseUp (const juce::MouseEvent& e)
{
    if (! (ignoreContextClicks && isContextClick (e)))
        juce::Button::mouseUp (e);
}

void KrColoursBar::KrColourButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> face (0.0f, 0.0f, w, h);

    g.fillAll (barBackground);
    // The clip keeps the fill and outline inside rounded corners of radius 0.3 h. The fill alpha
    // is 0.1, 0.08 or 0.05 by state.
    KrDrawing::reduceToRoundedClip (g, face, 0.3f * h);
    g.setColour (barMainAt (byState (highlighted, down, 0.1f, 0.08f, 0.05f)));
    g.fillRoundedRectangle (face, 0.3f * h);
    g.setColour (barMainAt (byState (highlighted, down, 0.2f, 0.15f, 0.1f)));
    g.drawRoundedRectangle (face, 0.3f * h, 1.0f);

    // Worked for h = 30: the separator sits at x 33, the swatch square spans 39 to 69, the circle
    // is inset 5.1 px on each side, and the text starts at 75.
    const auto separatorX = juce::jmin (w, 1.1f * h);
    g.setColour (barMainAt (highlighted ? 0.4f : 0.3f));
    g.drawLine (separatorX, 0.15f * h, separatorX, 0.85f * h, 1.0f);

    const juce::Rectangle<float> swatchSquare (separatorX + 0.2f * h, 0.0f, h, h);
    const auto swatch = swatchSquare.reduced (0.17f * h);
    g.setColour (swatchColour);
    g.fillEllipse (swatch);
    g.setColour (barMain);
    g.drawEllipse (swatch, 1.0f);

    const auto textX = swatchSquare.getRight() + 0.2f * h;
    g.setColour (barMainAt (byState (highlighted, down, 1.0f, 0.8f, 0.6f)));
    g.setFont (KrFonts::getBoldFont (0.45f * h, 0.1f));
    // The text width is clamped to zero when the button is narrower than the text's start.
    g.drawText (getButtonText(), juce::Rectangle<float> (textX, 0.0f, juce::jmax (0.0f, w - textX), h),
                juce::Justification::centredLeft, false);
}

//==============================================================================================
KrColoursBar::KrColourTextButton::KrColourTextButton (const juce::String& buttonName) : juce::TextButton (buttonName)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void KrColoursBar::KrColourTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth(), h = getHeight();
    const auto font = KrFonts::getBoldFont (0.5f * (float) h, 0.1f);
    // A 7.5% inset on each side: a 200 px button keeps 170 px for its text.
    const auto inset = juce::roundToInt (0.075f * (float) w);
    // Two lines once the text is at least 85% of the width: for w = 200, text of 170 px or more
    // wraps.
    const auto lines = font.getStringWidthFloat (getButtonText()) >= 0.85f * (float) w ? 2 : 1;

    g.setColour (barMainAt (byState (highlighted, down, 1.0f, 0.8f, 0.6f)));
    g.setFont (font);
    g.drawFittedText (getButtonText(), juce::Rectangle<int> (inset, 0, juce::jmax (0, w - 2 * inset), h),
                      juce::Justification::centred, lines, 1.0f);

    g.setColour (barMain.withAlpha ((juce::uint8) 0x33));
    // The hairline on the left is 1 px wide, or none when the width is zero.
    g.fillRect (0, 0, juce::jmin (w, 1), h);

    // Among the buttons built here, only the set-as-default button sets this flag.
    if (drawRightSeparator)
        g.fillRect (w - juce::jmin (w, 1), 0, juce::jmin (w, 1), h);
}

//==============================================================================================
void KrColoursBar::KrCallOutBoxLAF::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g,
                                                              const juce::Path& path, juce::Image&)
{
    // The fill is clipped to the box outline, and the state is restored so the outline stroke is
    // drawn unclipped.
    g.saveState();
    g.reduceClipRegion (path);
    g.fillAll (barBackground);
    g.restoreState();
    g.setColour (barMain);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

//==============================================================================================
KrColoursBar::KrColoursBar (KrManager& managerToUse)
    : manager (managerToUse), lookManager (managerToUse.getLookManager())
{
    setOpaque (true);
    setWantsKeyboardFocus (false);

    backgroundButton = std::make_unique<KrColourButton> ("BACKGROUND");
    setIdAndTooltip (backgroundButton.get(), KrIds::background_Color_Selector);
    setIdAndTooltip (backgroundButton->resetButton.get(), KrIds::background_Reset_Color);
    // The background picker opens on the press, the main one on the release.
    backgroundButton->setTriggeredOnMouseDown (true);
    backgroundButton->onClick = [this] { showColourPicker (KrDestinationsColours::background); };
    backgroundButton->resetButton->onClick = [this] {
        const auto destination = KrDestinationsColours::background;
        // Only the look manager is written here; the swatch changes only when coloursChanged runs.
        lookManager.setColouForDestination (destination, lookManager.getDefaultColourForDestination (destination));
    };

    mainButton = std::make_unique<KrColourButton> ("MAIN");
    setIdAndTooltip (mainButton.get(), KrIds::main_Colour_Selector);
    setIdAndTooltip (mainButton->resetButton.get(), KrIds::main_ResetColor);
    mainButton->onClick = [this] { showColourPicker (KrDestinationsColours::main); };
    mainButton->resetButton->onClick = [this] {
        const auto destination = KrDestinationsColours::main;
        lookManager.setColouForDestination (destination, lookManager.getDefaultColourForDestination (destination));
    };

    setAsDefaultButton = std::make_unique<KrColourTextButton> ("SET AS DEFAULT SKIN");
    setIdAndTooltip (setAsDefaultButton.get(), KrIds::set_As_Default_Skin);
    setAsDefaultButton->drawRightSeparator = true;
    setAsDefaultButton->onClick = [this] { askToSetDefaultLook(); };

    resetToFactoryButton = std::make_unique<KrColourTextButton> ("RESET TO FACTORY");
    setIdAndTooltip (resetToFactoryButton.get(), KrIds::reset_To_Factory_Colors);
    resetToFactoryButton->onClick = [this] { lookManager.resetToFactoryColors(); };

    diceButton = makeIconButton ("dice", KrIds::random_Colors, [this] { lookManager.randomColours(); });
    importButton = makeIconButton ("import", KrIds::import_Look, [this] { lookManager.openImportLookFileDialog(); });
    exportButton = makeIconButton ("export", KrIds::export_Look, [this] { lookManager.openExportLookFileDialog(); });

    // Adds all seven controls as visible children.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             backgroundButton.get(), mainButton.get(), setAsDefaultButton.get(), resetToFactoryButton.get(),
             diceButton.get(), importButton.get(), exportButton.get() })
        addAndMakeVisible (child);

    // The swatches are seeded from the current colours before listening starts.
    coloursChanged();
    lookManager.addListener (this);
}

KrColoursBar::~KrColoursBar()
{
    // Stops listening first, so that no colour callback reaches a bar that is being destroyed;
    // then closes any open picker.
    lookManager.removeListener (this);
    closePicker();
}

std::unique_ptr<KrButtonWithOneIconCustomColour> KrColoursBar::makeIconButton (const juce::String& icon, const juce::String& id,
                                                                               std::function<void()> action)
{
    auto button = std::make_unique<KrButtonWithOneIconCustomColour> (icon);
    setIdAndTooltip (button.get(), id);
    button->onColour = barMain;
    // The icon is drawn in the factory main colour when on and at half alpha when off.
    button->offColour = barMain.withAlpha ((juce::uint8) 0x80);
    button->iconReductionPercent = 20.0f;
    button->updateIcon();
    button->onClick = std::move (action);
    return button;
}

void KrColoursBar::askToSetDefaultLook()
{
    // The look manager outlives the bar: the answer may come after the bar has gone.
    auto* look = &lookManager;
    manager.getAlertPresenter().showAlert (KrAlertPresenter::confirmSetDefaultLook, {}, [look] (int result) {
        // Only a result of 1 saves the default look; any other answer does nothing.
        if (result == 1)
            look->saveDefaultLook();
    });
}

//==============================================================================================
void KrColoursBar::showColourPicker (KrDestinationsColours destination)
{
    // Any earlier picker is closed first, so only one box is open and the bar listens to only one
    // selector.
    closePicker();

    // The box lives inside the editor: a desktop window of its own misbehaves inside hosts.
    juce::Component* host = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (host == nullptr)
        host = getTopLevelComponent();

    // Sized at 25% of the host's width and 40% of its height, with minimums: an 800 x 600 host
    // gives 200 x 240 unless the minimums are larger.
    colourPicker = std::make_unique<KrColourPicker> (manager);
    // A small editor still gets a picker that can be used.
    colourPicker->setSize (juce::jmax (KrColourPicker::minimumWidth, juce::roundToInt (0.25f * (float) host->getWidth())),
                           juce::jmax (KrColourPicker::minimumHeight, juce::roundToInt (0.4f * (float) host->getHeight())));
    colourPicker->addChangeListener (this);
    // The bar listens to both the picker and its selector, but changeListenerCallback acts only on
    // the selector.
    colourPicker->getSelector().addChangeListener (this);
    colourPicker->setVisible (true);

    // The destination is set before the colour, and the colour is set without a notification.
    // Opening the picker therefore writes nothing back, and later edits go to this destination.
    lookManager.setCurrentDestination (destination);
    colourPicker->getSelector().setCurrentColour (lookManager.getColourForDestination (destination),
                                                  juce::dontSendNotification);

    auto& button = destination == KrDestinationsColours::main ? *mainButton : *backgroundButton;
    // When the bar is itself the top level, the target is in screen coordinates and the box gets
    // no parent. Otherwise the button's area is converted into the host's coordinates.
    const auto target = host == this ? button.getScreenBounds() : host->getLocalArea (&button, button.getLocalBounds());

    // The raw pointer is kept before the move, because colourPicker is empty once the box takes
    // it.
    openPicker = colourPicker.get();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (colourPicker), target, host == this ? nullptr : host);
    box.setLookAndFeel (&callOutBoxLookAndFeel);
    pickerBox = &box;
}

// The box belongs to the framework's modal manager, which deletes it: here it is only
// dismissed, and nothing of it calls back into this bar any more.
void KrColoursBar::closePicker()
{
    if (auto* picker = openPicker.getComponent())
    {
        picker->removeChangeListener (this);
        picker->getSelector().removeChangeListener (this);
    }

    if (auto* box = pickerBox.getComponent())
    {
        // The look-and-feel is a member of the bar, so it is detached before the box, which may
        // outlive the bar, is dismissed.
        box->setLookAndFeel (nullptr);
        box->setVisible (false);

        if (auto* parent = box->getParentComponent())
            parent->removeChildComponent (box);

        // Leaving the modal state is what lets the modal manager delete the box.
        box->exitModalState (0);
    }

    // Both are cleared, so getOpenPicker returns null from here on.
    openPicker = nullptr;
    pickerBox = nullptr;
}

void KrColoursBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the selector's broadcasts change a colour. The alpha is forced to full, so the look
    // never gets a transparent colour.
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
        lookManager.setColouForDestination (lookManager.getCurrentDestination(),
                                            selector->getCurrentColour().withAlpha ((juce::uint8) 0xFF));
}

void KrColoursBar::coloursChanged()
{
    // Both swatches take the look manager's colours at full alpha; a button repaints only when its
    // colour actually changed.
    for (auto [button, destination] : { std::pair { backgroundButton.get(), KrDestinationsColours::background },
                                        std::pair { mainButton.get(), KrDestinationsColours::main } })
    {
        const auto colour = lookManager.getColourForDestination (destination).withAlpha ((juce::uint8) 0xFF);

        if (button->swatchColour != colour)
        {
            button->swatchColour = colour;
            button->repaint();
        }
    }

    // The whole bar repaints because its outer margin shows the look's background.
    repaint();
}

//==============================================================================================
void KrColoursBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The bar is filled in the look's background at full alpha and then clipped to an inset panel
    // filled in the factory background. Only a 2.5 px side margin and a 1 px top and bottom margin
    // show the look.
    g.fillAll (lookManager.getColourForDestination (KrDestinationsColours::background).withAlpha ((juce::uint8) 0xFF));

    const juce::Rectangle<float> panel (2.5f, 1.0f, juce::jmax (0.0f, w - 5.0f), juce::jmax (0.0f, h - 2.0f));
    KrDrawing::reduceToRoundedClip (g, panel, 0.007f * (w - 5.0f));
    g.fillAll (barBackground);
}

void KrColoursBar::resized()
{
    const auto w = (float) getWidth();
    // Widths are shares of the total: at w = 1000, the background button gets 150, the gaps 4
    // each, the main button 100, the icons 183 (61 each), and each text button 180.
    const auto amount = [w] (float share) { return juce::roundToInt (share * w); };
    auto area = getLocalBounds().reduced (1);
    // One more pixel on the left gives a 2 px left margin.
    area.removeFromLeft (1);

    backgroundButton->setBounds (area.removeFromLeft (amount (0.15f)));
    area.removeFromLeft (amount (0.004f));
    mainButton->setBounds (area.removeFromLeft (amount (0.1f)));
    area.removeFromLeft (amount (0.004f));

    auto icons = area.removeFromLeft (amount (0.182897f));
    // The icons split their area into equal thirds by integer division, so any remainder stays
    // empty.
    const auto third = icons.getWidth() / 3;

    for (auto* button : { diceButton.get(), exportButton.get(), importButton.get() })
        button->setBounds (icons.removeFromLeft (third));

    // The text buttons are placed from the right: set-as-default at the far right, with
    // reset-to-factory to its left.
    setAsDefaultButton->setBounds (area.removeFromRight (amount (0.180094f)));
    resetToFactoryButton->setBounds (area.removeFromRight (amount (0.180094f)));
}
