/*
 * Builds one fixed 900 by 810 component that shows the editor's widgets in many states at once, in
 * three columns of captioned sections, for the picture tool to snapshot. The constructor fills
 * each widget group, lays the groups out, and only then applies a look, because setLook walks the
 * lists the build functions fill. Layout records the section captions that paint draws, so
 * captions show only after resized has run with the alert built. Three public helpers put the
 * gallery into a live state: a stepper in text edit, a chooser's list open, or a real context menu
 * shown as a child.
 */
#include "KrWidgetGallery.h"
#include "engine/tables/MusicTables.h"
#include "ui/widgets/KrFonts.h"

using tables::chordTypeTable;
using tables::octaveLabels;
using tables::voiceNames;

namespace
{
// Every section, its content area and its caption underline are this wide; captionHeight is the
// band above each section's content.
constexpr int columnWidth = 260;
constexpr int captionHeight = 18;
// Left edges of the three columns, 300 apart, which leaves a 40 px gap between 260-wide columns.
const int columns[] = { 20, 320, 620 };

// A tooltip as the editor look draws it, shown still.
class TooltipSample : public juce::Component
{
public:
    // Holds a fixed text and paints it through the look's drawTooltip at its own size, so the
    // tooltip shows without hovering or a timer.
    explicit TooltipSample (juce::String tip) : text (std::move (tip)) {}

    void paint (juce::Graphics& g) override { getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight()); }

    const juce::String text;
};

// Every row built here gets ID 1, so rows differ only in their text and their enabled and ticked
// flags.
juce::PopupMenu::Item menuItem (const juce::String& text, bool enabled = true, bool ticked = false)
{
    juce::PopupMenu::Item item (text);
    item.itemID = 1;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    return item;
}

// A section header row, titled with the name.
juce::PopupMenu::Item sectionHeader (const juce::String& name)
{
    juce::PopupMenu::Item item (name);
    item.isSectionHeader = true;
    return item;
}

// An empty item flagged as a separator.
juce::PopupMenu::Item separator()
{
    juce::PopupMenu::Item item;
    item.isSeparator = true;
    return item;
}

// The row's own ID is set back to 0 and it gets a copy of a one-item menu as its submenu, so it
// draws with a submenu arrow.
juce::PopupMenu::Item subMenuItem (const juce::String& text)
{
    auto item = menuItem (text);
    item.itemID = 0;
    juce::PopupMenu sub;
    sub.addItem (2, "More");
    item.subMenu = std::make_unique<juce::PopupMenu> (sub);
    return item;
}

// Each row is paired with a flag for KrMenuSample; only the CLEAR MIDI LEARN row sets it.
std::vector<KrMenuSample::Row> contextMenuRows()
{
    return { { sectionHeader ("scale_root"), false }, { menuItem ("MIDI LEARN"), false }, { menuItem ("CLEAR MIDI LEARN"), true }, { menuItem ("KEEP ON PRESET SWITCH", true, true), false }, { subMenuItem ("RANDOMISE"), false }, { separator(), false }, { menuItem ("RESET", false), false } };
}

// As for the context rows, only the Minor row sets the paired flag.
std::vector<KrMenuSample::Row> comboRows()
{
    return { { sectionHeader ("Triads"), false }, { menuItem ("Major", true, true), false }, { menuItem ("Minor"), true }, { menuItem ("Augmented"), false }, { menuItem ("Diminished", false), false } };
}
} // namespace

// The look is set on the gallery first, so children without a look of their own draw in
// defaultLook from the start.
KrWidgetGallery::KrWidgetGallery()
{
    setLookAndFeel (&defaultLook);
    // Sized first: the alert measures itself against its parent's width.
    setSize (900, 810);
    // The setSize above ran resized while the alert was still null, which returns early, so the
    // layout is run again once every widget exists.
    buildButtons();
    buildSliders();
    buildSteppersAndChoosers();
    buildTextAndMenus();
    resized();
    // Re-applies the current colour members, which pushes them into the looks and widgets that now
    // exist.
    setLook (background, main);
}

KrWidgetGallery::~KrWidgetGallery()
{
    // Open lists go first; the widgets, declared after the looks, go before them.
    juce::PopupMenu::dismissAllActiveMenus();
    // The alert is a child of alertStage, not of the gallery, so it is removed from there
    // separately.
    alertStage.removeAllChildren();
    removeAllChildren();
    // The gallery stops using defaultLook before that member is destroyed.
    setLookAndFeel (nullptr);
}

void KrWidgetGallery::buildButtons()
{
    // Four buttons in the editor look, covering off and on, each enabled and disabled.
    for (auto [text, on, enabled] : { std::tuple ("OFF", false, true), std::tuple ("ON", true, true),
                                      std::tuple ("OFF", false, false), std::tuple ("ON", true, false) })
    {
        auto& button = add (defaultButtons);
        button.setButtonText (text);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
    }

    // These flags change only how the shared looks draw, so they can be set before or after the
    // buttons are assigned to them.
    textFaceLook.drawBackground = true;
    textLook.showListArrow = true;

    // Eight buttons whose positions matter below: index 1 is forced to hover, index 3 differs from
    // index 2 only by a property, and index 6 is disabled; indices 4, 5 and 7 use the look with a
    // drawn face.
    for (auto [text, on, face] : { std::tuple ("PRESETS", false, false), std::tuple ("HOVER", false, false),
                                   std::tuple ("LIST", true, false), std::tuple ("LIST", true, false),
                                   std::tuple ("SAVE", true, true), std::tuple ("CANCEL", false, true),
                                   std::tuple ("OFF", false, false), std::tuple ("LOAD FILE", false, true) })
    {
        auto& button = add (textButtons);
        button.setButtonText (text);
        button.setToggleState (on, juce::dontSendNotification);
        button.setLookAndFeel (face ? &textFaceLook : &textLook);
    }

    // Shows the hover state without a pointer over the button.
    textButtons[1]->setState (juce::Button::buttonOver);
    // Only button 3 carries this property, so the two LIST buttons show the two ways the list
    // arrow can be drawn.
    textButtons[3]->getProperties().set ("invertList", false);
    textButtons[6]->setEnabled (false);

    // Three octave buttons labelled from the first three octave labels, with the middle one on.
    for (auto [text, on] : { std::pair (octaveLabels[0], false), std::pair (octaveLabels[1], true), std::pair (octaveLabels[2], false) })
    {
        auto& button = add (octaveButtons);
        button.setButtonText (text);
        button.setToggleState (on, juce::dontSendNotification);
        button.setLookAndFeel (&octaveLook);
    }

    voiceLook.outlineAlways = true;

    // Voices 0 and 3 are on and only voices below 3 are enabled, so voice 3 shows the on and
    // disabled state together; every voice name gets a button.
    for (int voice = 0; voice < voiceNames.size(); ++voice)
    {
        auto& button = add (voiceButtons);
        button.setButtonText (voiceNames[voice]);
        button.setToggleState (voice == 0 || voice == 3, juce::dontSendNotification);
        button.setEnabled (voice < 3);
        button.setLookAndFeel (&voiceLook);
    }

    struct IconState
    {
        const char* name;
        bool on, enabled, followsState, lines;
    };

    // Six icon buttons, with the icon name handed to add: lock off and on, link off and on with
    // colour following the toggle, a disabled trash icon, and undo with lines on both sides.
    for (auto state : { IconState { "lock", false, true, false, false }, IconState { "lock", true, true, false, false },
                        IconState { "link", false, true, true, false }, IconState { "link", true, true, true, false },
                        IconState { "trash", false, false, false, false }, IconState { "undo", false, true, false, true } })
    {
        auto& button = add (iconButtons, state.name);
        button.setToggleState (state.on, juce::dontSendNotification);
        button.setEnabled (state.enabled);
        button.colourFollowsState = state.followsState;
        button.drawLeftLine = button.drawRightLine = state.lines;
        button.lineInsetPercent = 20.0f;
        button.iconReductionPercent = 18.0f;
    }

    // Buttons that switch between the lock and lock_open icons, shown on, off, and on while
    // disabled.
    for (auto [on, enabled] : { std::pair (true, true), std::pair (false, true), std::pair (true, false) })
    {
        auto& button = add (twoIconButtons, "lock", "lock_open");
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        button.iconReductionPercent = 18.0f;
    }
}

void KrWidgetGallery::buildSliders()
{
    struct BarState
    {
        double value;
        bool active, grid, enabled;
    };

    // The first two bars go side by side and the other four are stacked; values 0.0, 0.5 and 1.0
    // show the empty, half and full bar, and the last bar is disabled.
    for (auto state : { BarState { 0.3, false, false, true }, BarState { 0.6, true, false, true },
                        BarState { 0.0, true, true, true }, BarState { 0.5, true, true, true },
                        BarState { 1.0, true, true, true }, BarState { 0.4, true, true, false } })
    {
        auto& slider = add (barSliders);
        slider.setSliderStyle (juce::Slider::LinearBar);
        // With no text box, the bar takes the slider's whole bounds.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setValue (state.value, juce::dontSendNotification);
        slider.getProperties().set ("active", state.active);
        slider.getProperties().set ("gridActive", state.grid);
        slider.setEnabled (state.enabled);
        slider.setLookAndFeel (&sliderLook);
    }

    // Three vertical bars: an active one, an inactive one, and an active one that is disabled.
    for (auto [value, active, enabled] : { std::tuple (0.8, true, true), std::tuple (0.35, false, true), std::tuple (0.6, true, false) })
    {
        auto& slider = add (verticalSliders);
        slider.setSliderStyle (juce::Slider::LinearBarVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.getProperties().set ("active", active);
        slider.setEnabled (enabled);
        slider.setLookAndFeel (&sliderLook);
    }
}

void KrWidgetGallery::buildSteppersAndChoosers()
{
    // Note steppers run 0 to 127 and the others 2 to 64, so each value in the tuples lies inside
    // its stepper's range (16 and 8 in 2 to 64; 60 and 75 in 0 to 127).
    for (auto [showNotes, dice, value, enabled] : { std::tuple (false, false, 16.0, true), std::tuple (true, true, 60.0, true),
                                                    std::tuple (true, false, 75.0, true), std::tuple (false, true, 8.0, false) })
    {
        auto& stepper = add (steppers, showNotes);
        // The range members are set first so the slider's range below is taken from them and the
        // two agree.
        stepper.rangeMinimum = showNotes ? 0.0 : 2.0;
        stepper.rangeMaximum = showNotes ? 127.0 : 64.0;
        stepper.slider->setRange (stepper.rangeMinimum, stepper.rangeMaximum, 1.0);
        stepper.slider->setValue (value, juce::dontSendNotification);
        stepper.diceButton->setVisible (dice);
        stepper.drawBackground = true;
        stepper.setEnabled (enabled);
    }

    // Three one-item choosers, each showing its single item with ID 1 selected; only the middle
    // one has a filled background.
    for (auto [text, filled] : { std::pair ("Major7", false), std::pair ("Minor9", true), std::pair ("Sus4", false) })
    {
        auto& chooser = add (choosers);
        chooser.comboBox->addItem (text, 1);
        chooser.comboBox->setSelectedId (1, juce::dontSendNotification);
        chooser.drawBackground = filled;
    }

    // The chooser whose list opens: rows with a randomise toggle, as the chord selector has.
    auto& withList = add (choosers);
    // The chooser is kept through a pointer for openChooserList; the list holds the choosers by
    // pointer, so later additions do not move it.
    chooserWithList = &withList;
    withList.comboBox->getRootMenu()->addSectionHeader ("Triads");

    // Rows get IDs 1 to 12 (type + 1) because a combo box item ID of 0 is not allowed; the toggle
    // is off for types 1, 4, 7 and 10, and only type 3's label is drawn at full alpha.
    for (int type = 0; type < 12; ++type)
    {
        const auto& name = chordTypeTable.at (type).name;
        withList.customItems.push_back (std::make_unique<KrComboCustomItemWithButton> (type + 1, name, "randomTrigger"));
        auto& row = *withList.customItems.back();
        row.button->setToggleState (type % 3 != 1, juce::dontSendNotification);
        row.label->setAlpha (type == 3 ? 1.0f : 0.25f);
        // The row itself stays owned by customItems; the menu is given it by reference, with an
        // ideal size of 150 by 30.
        withList.comboBox->getRootMenu()->addCustomItem (type + 1, row, 150, 30, false, nullptr, name);
    }

    // ID 4 is type 3, the row whose label was left at full alpha, so the selection and the bright
    // row match.
    withList.comboBox->setSelectedId (4, juce::dontSendNotification);

    // Three rows drawn on their own outside any list, with Minor shown as highlighted.
    for (auto [text, on, hover] : { std::tuple ("Major", true, false), std::tuple ("Minor", false, true), std::tuple ("Sus2", true, false) })
    {
        auto& row = add (looseRows, 1, text, "randomTrigger");
        row.button->setToggleState (on, juce::dontSendNotification);
        row.highlighted = hover;
    }
}

void KrWidgetGallery::buildTextAndMenus()
{
    for (auto [text, bold] : { std::pair ("Medium label", false), std::pair ("Bold label", true) })
    {
        auto& label = add (labels);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setLookAndFeel (bold ? &boldLabelLook : &labelLook);
    }

    // Set after the labels are assigned, since the look is read only when they paint.
    boldLabelLook.useBoldFont = true;

    nameField = std::make_unique<juce::TextEditor>();
    // Passing false keeps ownership of the filter members with the gallery rather than the editor.
    nameField->setInputFilter (&nameFilter, false);
    nameField->setText ("My Preset 1");
    descriptionField = std::make_unique<juce::TextEditor>();
    descriptionField->setMultiLine (true);
    descriptionField->setInputFilter (&descriptionFilter, false);
    descriptionField->setText ("Warm pads for a slow ballad,\nvoiced wide with a soft strum.");

    for (auto* field : { nameField.get(), descriptionField.get() })
    {
        field->setFont (KrFonts::getMediumFont (15.0f, 0.1f));
        // A text editor's font applies only to text added later, so the existing text is restyled
        // explicitly.
        field->applyFontToAllText (field->getFont());
        addAndMakeVisible (*field);
    }

    // The 400 px tall content in a viewport 110 px tall forces a vertical bar; the viewport's
    // width of 30 minus the 10 px bar leaves exactly the content's 20 px, so no horizontal bar
    // appears.
    scrolledContent.setSize (20, 400);
    scroller = std::make_unique<juce::Viewport>();
    scroller->setViewedComponent (&scrolledContent, false);
    scroller->setScrollBarThickness (10);
    addAndMakeVisible (*scroller);

    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &resizerLimits);
    // Minimum and maximum are both 900 by 810, so dragging the corner cannot change the gallery's
    // size.
    resizerLimits.setSizeLimits (900, 810, 900, 810);
    addAndMakeVisible (*resizer);

    tooltip = std::make_unique<TooltipSample> ("Undo the last action.");
    addAndMakeVisible (*tooltip);

    // Sized like the 130 px column the combo list sample is laid out in; it is handed to that
    // sample and never added as a child.
    rowTarget = std::make_unique<juce::ComboBox>();
    rowTarget->setSize (130, 30);
    // The same context rows in two looks, then the combo rows in the list look.
    menus.push_back (std::make_unique<KrMenuSample> (defaultLook, contextMenuRows()));
    menus.push_back (std::make_unique<KrMenuSample> (popupLook, contextMenuRows()));
    menus.push_back (std::make_unique<KrMenuSample> (comboListLook, comboRows(), rowTarget.get()));

    for (auto& menu : menus)
        addAndMakeVisible (*menu);

    alert = std::make_unique<juce::AlertWindow> ("INFO", "Preset with the following name already exists:\r\n\r\nWarm Keys",
                                                 juce::MessageBoxIconType::NoIcon);
    // An alert takes at most 0.7 of its parent's width: a stage of 260 / 0.7 makes it a column wide.
    alertStage.setInterceptsMouseClicks (false, true);
    alertStage.setSize (372, 300);
    addAndMakeVisible (alertStage);
    alertStage.addAndMakeVisible (*alert);
    alert->addButton ("OK", 1);
}

// Alpha is forced to full so a translucent look colour still paints everything opaque; the off
// colour is the main colour at alpha 0x80 and is used for off text, off icons and field outlines.
void KrWidgetGallery::setLook (juce::Colour newBackground, juce::Colour newMain)
{
    background = newBackground.withAlpha (1.0f);
    main = newMain.withAlpha (1.0f);
    const auto off = KrDrawing::withAlphaByte (main, 0x80);

    defaultLook.backgroundColour = popupLook.backgroundColour = sliderLook.backgroundColour = background;
    octaveLook.backgroundColour = voiceLook.backgroundColour = comboListLook.comboBackgroundColour = background;
    defaultLook.mainColour = popupLook.mainColour = sliderLook.mainColour = octaveLook.mainColour = main;
    voiceLook.mainColour = textLook.mainColour = textFaceLook.mainColour = main;
    textLook.textColourOff = textFaceLook.textColourOff = off;
    comboListLook.setMainColour (main);
    labelLook.setColour (juce::Label::textColourId, main);
    boldLabelLook.setColour (juce::Label::textColourId, main);

    for (auto& button : iconButtons)
    {
        button->setOnColour (main);
        button->setOffColour (off);
    }

    for (auto& button : twoIconButtons)
        button->setIconColour (main);

    for (auto& stepper : steppers)
    {
        // Both the stepper and the look inside it get the background, so the stepper's face and
        // its parts agree.
        stepper->backgroundColour = stepper->stepperLookAndFeel.backgroundColour = background;
        stepper->setMainColour (main);
    }

    for (auto& chooser : choosers)
    {
        chooser->backgroundColour = chooser->comboLookAndFeel.comboBackgroundColour = background;
        chooser->setMainColour (main);
    }

    for (auto& row : looseRows)
        row->setMainColour (main);

    for (auto* field : { nameField.get(), descriptionField.get() })
    {
        field->setColour (juce::TextEditor::textColourId, main);
        field->setColour (juce::TextEditor::outlineColourId, off);
        field->setColour (juce::TextEditor::focusedOutlineColourId, main);
        // Selected text is marked with the main colour at alpha 0x4C.
        field->setColour (juce::TextEditor::highlightColourId, KrDrawing::withAlphaByte (main, 0x4C));
        field->setColour (juce::CaretComponent::caretColourId, main);
        field->applyColourToAllText (main);
    }

    // Of the alert's colours, only the outline is set here.
    alert->setColour (juce::AlertWindow::outlineColourId, main);
    repaint();
}

void KrWidgetGallery::startEditingStepper()
{
    getEditedStepper().slider->showTextBox();
}

// The list shown is the chord-type list built with custom rows in buildSteppersAndChoosers.
void KrWidgetGallery::openChooserList()
{
    chooserWithList->comboBox->showPopup();
}

// Builds a real menu with the same rows as the context-menu samples, except that the submenu holds
// a different item, so a live menu can be compared with its still samples.
void KrWidgetGallery::openContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupLook);
    menu.addSectionHeader ("scale_root");
    menu.addItem (1, "MIDI LEARN");
    menu.addItem (2, "CLEAR MIDI LEARN");
    menu.addItem (3, "KEEP ON PRESET SWITCH", true, true);
    juce::PopupMenu random;
    random.addItem (5, "IN GLOBAL RANDOMISATION");
    menu.addSubMenu ("RANDOMISE", random);
    menu.addSeparator();
    menu.addItem (4, "RESET", false);

    // The menu opens at a 1 by 1 screen area at local point (80, 200), and it is parented to the
    // gallery so it becomes a child that appears in the picture.
    const auto at = localPointToGlobal (juce::Point<int> (columns[0] + 60, 200));
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withTargetScreenArea ({ at.x, at.y, 1, 1 }));
}

// Records a caption rectangle for paint and returns the content area 4 px below it; for example,
// section("X", 20, 140, 30) stores {20, 140, 260, 18} and returns {20, 162, 260, 30}.
juce::Rectangle<int> KrWidgetGallery::section (const juce::String& caption, int x, int y, int height)
{
    sections.push_back ({ caption, { x, y, columnWidth, captionHeight } });
    return { x, y + captionHeight + 4, columnWidth, height };
}

void KrWidgetGallery::resized()
{
    // The alert is created last in buildTextAndMenus, so a null alert means the widgets are not
    // all built yet, as during the constructor's setSize.
    if (alert == nullptr)
        return;

    // Cleared first so that repeated resizes do not stack duplicate captions.
    sections.clear();
    layOutColumnOne();
    layOutColumnTwo();
    layOutColumnThree();
}

void KrWidgetGallery::layOutColumnOne()
{
    const auto x = columns[0];
    // The content of FONTS is drawn by paint, starting at y 42 (20 + 18 + 4), which is this
    // section's content top.
    section ("FONTS", x, 20, 100);

    auto area = section ("TEXT BUTTONS, EDITOR LOOK", x, 140, 30);
    // Each button steps 62 px and is 58 wide, leaving a 4 px gap; four of them take 248 of the 260
    // px.
    for (auto& button : defaultButtons)
        button->setBounds (area.removeFromLeft (62).removeFromLeft (58));

    area = section ("TEXT BUTTONS, TEXT LOOK", x, 200, 90);
    auto row = area.removeFromTop (40);
    // First row widths are 80, 60, 60 and 60, which fill 260, each with 5 px trimmed on the right;
    // the second row's 60 + 75 + 45 + 80 also makes 260.
    for (int i = 0; i < 4; ++i)
        textButtons[(size_t) i]->setBounds (row.removeFromLeft (i == 0 ? 80 : 60).withTrimmedRight (5));
    area.removeFromTop (8);
    const int secondRowWidths[] = { 60, 75, 45, 80 };
    for (size_t i = 0; i < 4; ++i)
        textButtons[4 + i]->setBounds (area.removeFromLeft (secondRowWidths[i]).withTrimmedRight (5));

    area = section ("LABELS", x, 320, 30);
    for (auto& label : labels)
        label->setBounds (area.removeFromLeft (130));

    area = section ("TEXT FIELDS", x, 380, 110);
    nameField->setBounds (area.removeFromTop (34));
    // The description field gets what remains: 110 - 34 - 8 = 68 px.
    descriptionField->setBounds (area.withTrimmedTop (8));

    area = section ("ALERT", x, 520, 270);
    // The stage keeps the 372 px width given in buildTextAndMenus rather than the column's 260,
    // and takes the section's 270 px height.
    alertStage.setBounds (area.withWidth (alertStage.getWidth()));
    alert->setTopLeftPosition (0, 0);
}

void KrWidgetGallery::layOutColumnTwo()
{
    const auto x = columns[1];
    auto top = 20;

    const char* captions[] = { "MENU, EDITOR LOOK", "MENU, CONTEXT LOOK" };

    for (size_t i = 0; i < 2; ++i)
    {
        // Each menu is as tall as it needs for the column width, and the next section starts 24 px
        // below it: for a height of 200, the second caption sits at 20 + 18 + 200 + 24 = 262.
        const auto height = menus[i]->getIdealHeight (columnWidth);
        menus[i]->setBounds (section (captions[i], x, top, height));
        top += captionHeight + height + 24;
    }

    auto& comboMenu = *menus[2];
    // The combo list sample is 130 wide; the loose rows sit 10 px to its right, start 40 px lower,
    // and are 120 by 30 each.
    auto area = section ("LIST ROWS, CHOOSER LOOK", x, top, comboMenu.getIdealHeight (130));
    comboMenu.setBounds (area.removeFromLeft (130));
    area.removeFromLeft (10);
    area.removeFromTop (40);

    for (auto& row : looseRows)
        row->setBounds (area.removeFromTop (30).withWidth (120));
}

void KrWidgetGallery::layOutColumnThree()
{
    const auto x = columns[2];
    auto area = section ("ICON BUTTONS", x, 20, 28);
    // Icon buttons step 29 px with a 3 px gap: the six single-icon buttons first, then the
    // two-icon ones.
    for (auto& button : iconButtons)
        button->setBounds (area.removeFromLeft (29).withTrimmedRight (3));
    for (auto& button : twoIconButtons)
        button->setBounds (area.removeFromLeft (29).withTrimmedRight (3));

    area = section ("BAR SLIDERS", x, 76, 210);
    auto row = area.removeFromTop (30);
    // The first two bars share one row: 125 px and the remaining 125 px after a 10 px gap.
    barSliders[0]->setBounds (row.removeFromLeft (125));
    barSliders[1]->setBounds (row.withTrimmedLeft (10));

    auto columnOfBars = area.withTrimmedTop (8);
    // The right 72 px hold the vertical sliders and the left 188 px hold bars 2 to 5, each
    // stepping 42 px (36 tall after trimming); 4 × 42 = 168 fits in the 172 px left.
    auto verticals = columnOfBars.removeFromRight (72);
    for (size_t i = 2; i < barSliders.size(); ++i)
        barSliders[i]->setBounds (columnOfBars.removeFromTop (42).withTrimmedBottom (6).withTrimmedRight (10));
    for (auto& slider : verticalSliders)
        slider->setBounds (verticals.removeFromLeft (24).withTrimmedRight (6).withHeight (90));

    area = section ("OCTAVE AND VOICE BUTTONS", x, 312, 70);
    row = area.removeFromTop (32);
    // Octave buttons step 86 px, voice buttons step 43 px on the row below.
    for (auto& button : octaveButtons)
        button->setBounds (row.removeFromLeft (86).withTrimmedRight (6));
    for (auto& button : voiceButtons)
        button->setBounds (area.removeFromLeft (43).withTrimmedRight (3));

    area = section ("STEPPERS", x, 408, 70);
    row = area.removeFromTop (32);
    // The steppers form a 2 by 2 grid: 120 px on the left, and 260 - 120 - 10 = 130 px on the
    // right.
    steppers[0]->setBounds (row.removeFromLeft (120));
    steppers[1]->setBounds (row.withTrimmedLeft (10));
    area.removeFromTop (8);
    steppers[2]->setBounds (area.removeFromLeft (120));
    steppers[3]->setBounds (area.withTrimmedLeft (10));

    area = section ("CHOOSERS", x, 504, 130);
    // The first chooser spans the full width, then 190 px and the remaining 60 px share a row,
    // then the chooser with the list spans the full width.
    choosers[0]->setBounds (area.removeFromTop (34));
    area.removeFromTop (8);
    row = area.removeFromTop (34);
    choosers[1]->setBounds (row.removeFromLeft (190));
    choosers[2]->setBounds (row.withTrimmedLeft (10));
    area.removeFromTop (8);
    chooserWithList->setBounds (area.removeFromTop (34));

    area = section ("SCROLL BAR, TOOLTIP, RESIZER", x, 664, 110);
    scroller->setBounds (area.removeFromLeft (30));
    // The tooltip is as wide as the look says its text needs and 20 px tall; the resizer takes the
    // section's bottom-right 30 px square.
    tooltip->setBounds (area.getX() + 10, area.getY() + 10, getLookAndFeel().getTooltipBounds (static_cast<TooltipSample&> (*tooltip).text, {}, {}).getWidth(), 20);
    resizer->setBounds (area.getRight() - 30, area.getBottom() - 30, 30, 30);
}

void KrWidgetGallery::paint (juce::Graphics& g)
{
    g.fillAll (background);

    g.setFont (KrFonts::getSemiBoldFont (12.0f, 0.1f));
    for (const auto& s : sections)
    {
        // Captions use the main colour at alpha 0x99, with a 1 px underline at alpha 0x1A just
        // below each caption band.
        g.setColour (KrDrawing::withAlphaByte (main, 0x99));
        g.drawText (s.caption, s.area, juce::Justification::bottomLeft, false);
        g.setColour (KrDrawing::withAlphaByte (main, 0x1A));
        g.fillRect (s.area.getX(), s.area.getBottom() + 1, columnWidth, 1);
    }

    const juce::String faces[] = { "Bold 20 - Velamor", "SemiBold 20 - Velamor", "Medium 20 - Velamor", "Regular 20 - Velamor" };
    const juce::Font fonts[] = { KrFonts::getBoldFont (20.0f, 0.1f), KrFonts::getSemiBoldFont (20.0f, 0.1f),
                                 KrFonts::getMediumFont (20.0f, 0.1f), KrFonts::getRegularFont (20.0f, 0.1f) };
    g.setColour (main);

    for (int i = 0; i < 4; ++i)
    {
        g.setFont (fonts[i]);
        // The four weights at 20 pt go in 24 px rows from y 42, the FONTS content top; 4 × 24 = 96
        // fits its 100 px height.
        g.drawText (faces[i], columns[0], 42 + 24 * i, columnWidth, 24, juce::Justification::centredLeft, false);
    }
}
