/*
 * Builds the preset browser page, wires each control straight to the library manager, and lays the
 * children out as fractions of the page's size. The constructor creates the children, registers
 * with the library and the look manager, then reads the colours and the favourites flag once so
 * the page starts in step; later changes arrive through the listener calls. Showing the page
 * starts a background rescan, and each preset-list change re-runs the layout while the page is
 * showing.
 */
#include "ui/pages/KrLibraryPanel.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/TooltipTable.h"
#include "ui/widgets/KrFonts.h"
#include "ui/workarea/KrLookColours.h"

using tables::setIdAndTooltip;

KrLibraryPanel::KrLibraryPanel (KrManager& managerToUse)
    : manager (managerToUse), library (&managerToUse.getLibraryManager())
{
    setOpaque (true);

    closeButton = std::make_unique<KrButtonWithOneIconCustomColour> ("close");
    closeButton->iconReductionPercent = 28.5f;
    // The close button only clears the manager's library-panel flag; it does not hide the page
    // itself.
    closeButton->onClick = [this] { manager.setShowLibraryPanel (false); };

    favouritesButton = std::make_unique<KrButtonWithOneIconCustomColour> ("fav");
    favouritesButton->iconReductionPercent = 28.0f;
    favouritesButton->setClickingTogglesState (true);
    setIdAndTooltip (favouritesButton.get(), KrIds::show_Favorite_Presets);
    // The toggle state, already flipped by the click, becomes the library's favourites-only
    // filter.
    favouritesButton->onClick = [this] { library->setShowOnlyFavoritePresets (favouritesButton->getToggleState()); };

    searchBox = std::make_unique<KrSearchBox>();
    searchBox->onTextChanged = [this] (juce::String text) { library->setSearchFilterText (text); };

    presetsList = std::make_unique<KrPresetsList> (manager);
    importButton = std::make_unique<KrImportButton> ("IMPORT PRESETS", "import");
    importButton->onClick = [this] { library->openImportPresetsDialog(); };
    presetInfo = std::make_unique<KrPresetInfo> (manager);
    foldersList = std::make_unique<KrFoldersList> (manager);

    for (juce::Component* child : std::initializer_list<juce::Component*> { closeButton.get(), favouritesButton.get(),
                                                                            searchBox.get(), presetsList.get(),
                                                                            importButton.get(), presetInfo.get(),
                                                                            foldersList.get() })
        addAndMakeVisible (child);

    library->addListener (this);
    manager.getLookManager().addListener (this);
    coloursChanged();
    // Set without notification so this initial sync does not run onClick and write the flag back
    // to the library.
    favouritesButton->setToggleState (library->getShowOnlyFavoritePresets(), juce::dontSendNotification);
}

KrLibraryPanel::~KrLibraryPanel()
{
    manager.getLookManager().removeListener (this);
    library->removeListener (this);
}

void KrLibraryPanel::visibilityChanged()
{
    // Files may have come or gone on disk since the page was last open. The page shows what
    // the library holds at once and the new list when the pool has read the folder: a large
    // library never keeps the editor waiting.
    if (isVisible())
        library->rescanPresetsInBackground();
}

void KrLibraryPanel::presetListChanged()
{
    // A hidden page skips the relayout.
    if (isShowing())
        resized();
}

void KrLibraryPanel::showOnlyFavoritePresetsChanged()
{
    // Without notification, so a change that came from the library does not run onClick and set
    // the library's flag again.
    favouritesButton->setToggleState (library->getShowOnlyFavoritePresets(), juce::dontSendNotification);
}

void KrLibraryPanel::coloursChanged()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;

    for (auto* button : { closeButton.get(), favouritesButton.get() })
    {
        button->setOnColour (mainColour);
        // The off state is the main colour at alpha 0x99, about 60 % opacity.
        button->setOffColour (mainColour.withAlpha ((juce::uint8) 0x99));
    }

    searchBox->setMainColour (mainColour);
    importButton->setColour (mainColour);
    repaint();
}

void KrLibraryPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();

    g.fillAll (backgroundColour);
    // Corner radius is 0.7 % of the width, the same radius the outline below uses.
    KrDrawing::reduceToRoundedClip (g, bounds, 0.007f * w);
    g.setColour (mainColour);
    g.setFont (KrFonts::getSemiBoldFont (0.025f * h, 0.1f));
    g.drawText ("PRESETS", juce::Rectangle<float> (0.0f, 0.0258879f * h, w, 0.025f * h), juce::Justification::centred, true);
    g.drawRoundedRectangle (bounds, 0.007f * w, 0.5f);
}

void KrLibraryPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto round = [] (double product) { return juce::roundToInt (product); };

    // The close button is a square 6 % of the height wide in the top-right corner: a 600-pixel
    // page gives 36.
    const auto close = juce::jmax (0, round (0.06 * h));
    closeButton->setBounds (w - close, 0, close, close);

    // top and rowHeight are capped so the search row never reaches below the page: top at most h,
    // rowHeight at most what is left under it.
    const auto top = juce::jmin (h, round (0.0838318 * h));
    const auto rowHeight = juce::jmin (h - top, round (0.0443925 * h));
    const auto searchX = round (0.349065 * w);
    // The search field is centred: it starts 34.9 % in and is the page width minus twice that, so
    // on a 1000-wide page x is 349 and width 302.
    searchBox->setBounds (searchX, top, juce::jmax (0, w - 2 * searchX), juce::jmax (0, rowHeight));

    // The import button takes the search row's y and height, moved to 69.6 % across and shrunk on
    // every side: at 1000 × 600 it is 302 − 146 = 156 wide and 27 − 8 = 19 high.
    importButton->setBounds (searchBox->getBounds().withX (round (0.696261 * w)).reduced (round (0.0728972 * w), round (0.0074766 * h)));
    // The favourites button is a square as tall as the search row, left of the field (x 301 to 328
    // at width 1000).
    favouritesButton->setBounds (round (0.300655 * w), searchBox->getY(), searchBox->getHeight(), searchBox->getHeight());

    // Below the search row come a gap of up to 3.3 % of the height and the content, which leaves
    // 2.5 % free at the bottom; clamps keep a tiny page at zero sizes rather than negatives. At h
    // 600: 523 remain, gap 20, content top 97, content height 488.
    auto remaining = h - top - rowHeight;
    const auto gap = juce::jmin (remaining, round (0.033 * h));
    remaining -= gap;
    const auto margin = round (0.0462614 * w);
    const auto contentWidth = juce::jmax (0, w - 2 * margin);
    const auto contentTop = top + rowHeight + gap;
    const auto contentHeight = juce::jmax (0, remaining - round (0.025 * h));

    const auto infoWidth = juce::jmin (contentWidth, round (0.22 * w));
    // The info pane's left edge aligns with the content's right margin minus its width, but its
    // width runs to the page's right edge: at w 1000, x 734 and width 266.
    const auto infoX = margin + contentWidth - infoWidth;
    presetInfo->setBounds (infoX, contentTop, w - infoX, contentHeight);

    // The author list takes up to 22 % of the width from the left margin, and the preset list
    // fills the space up to the info pane: at w 1000 they span 46–266 and 266–734.
    const auto authorsWidth = juce::jmin (contentWidth - infoWidth, round (0.22 * w));
    foldersList->setBounds (margin, contentTop, authorsWidth, contentHeight);
    presetsList->setBounds (foldersList->getRight(), contentTop, infoX - foldersList->getRight(), contentHeight);
}
