/*
 * Tests that open the whole editor in a real window and check its layout, page switching, file
 * drops, file choosers, right-click menus and tooltips. Each fixture struct adds helpers to
 * EditorFixture for its group: EditorDrops a scratch folder and a wait for imports, EditorMenus a
 * right-click that lets the menu open, and EditorSmallDisplay a display guard and a corner drag.
 * Most tests call open() first, which builds a fresh stage and window. They then drive the
 * manager's setters or simulated clicks and compare the editor's components, bounds and snapshot
 * pixels. Some tests close the editor through the stage and check that late answers from choosers,
 * menus and alerts reach the manager, not the closed editor.
 */
#include "EditorTestSupport.h"
#include "app/KrMidiMappingsManager.h"
#include "library/KrLibraryManager.h"
#include "support/LibraryTestSupport.h"

using namespace editor_testing;

namespace
{
// Adds nothing to EditorFixture; it only groups the layout, page and overlay tests.
struct EditorLayout : EditorFixture
{
};

// Drop tests need real files on disk and imports that finish on their own time, so this fixture
// carries a scratch folder and a wait for the library's import job.
struct EditorDrops : EditorFixture
{
    // The drop cases build their files and paths inside this folder with the / operator.
    testing_support::ScratchFolder scratch;
    KrLibraryManager& library() { return manager().getLibraryManager(); }

    // The library holds an import job only while an import runs, so a null job means the last drop
    // is fully taken in. The result is pumpUntil's, with a limit of 30000, and callers assert it.
    bool waitForImport()
    {
        return testing_support::pumpUntil ([this] { return library().getImportJob() == nullptr; }, 30000);
    }

    // Builds full path names inside the scratch folder. The files need not exist, because
    // isInterestedInFileDrag is asked about names only.
    juce::StringArray paths (std::initializer_list<const char*> names)
    {
        juce::StringArray list;

        for (auto* name : names)
            list.add ((scratch / name).getFullPathName());

        return list;
    }
};

struct EditorMenus : EditorFixture
{
    // The 100 pumped messages give the popup menu time to open before the caller asks whether one
    // is showing.
    void rightClick (juce::Component& target)
    {
        shown->click (target, GuiWindow::right());
        testing_support::pumpMessages (100);
    }
};

// Adds nothing to EditorFixture; the tooltip tests use the fixture's editor and tooltip window as
// they are.
struct EditorTooltips : EditorFixture
{
};

// Runs on a display 1000 pixels high: a CTest entry of its own starts one.
struct EditorSmallDisplay : EditorFixture
{
    // The size limits that the test checks come from the display, so on any other height the
    // expected 333 x 300 to 1000 x 900 would not hold, and the test is skipped instead of failed.
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getHeight() != 1000)
            GTEST_SKIP() << "needs a display 1000 pixels high (VELAMOR_XVFB_SCREEN=1200x1000x24)";
    }

    // Drags the plug-in's resize corner by this much.
    void dragCorner (juce::Point<int> by)
    {
        // Presses at the corner's centre, drags through the halfway point and then the full
        // distance, and releases, so the corner sees a drag in progress rather than a single jump.
        auto& corner = *editor().resizableCorner;
        const auto grip = corner.getLocalBounds().getCentre();
        shown->press (corner, grip);
        shown->dragTo (corner, grip + by / 2);
        shown->dragTo (corner, grip + by);
        shown->release();
    }
};

// Adds nothing to EditorFixture; the chooser test installs fake user dialogs itself.
struct EditorDialogs : EditorFixture
{
};
} // namespace

//==============================================================================================
TEST_F (EditorLayout, HeaderColourBarWorkAreaKeyboardAndPagesIn900By810)
{
    // At 900 x 810 the header takes 0 to 57, the keyboard 761 to 810 (49 high), and the work area
    // the 704 between. The browser lies exactly over the work area, and the save page covers 57 to
    // 810, 753 high.
    open();
    using R = juce::Rectangle<int>;
    EXPECT_EQ (editor().getHeaderPanel().getBounds(), R (0, 0, 900, 57));
    EXPECT_EQ (editor().getControlPanel().getBounds(), R (0, 57, 900, 704));
    EXPECT_EQ (editor().getKeyboardPanel().getBounds(), R (0, 761, 900, 49));
    EXPECT_EQ (editor().getLibraryPanel().getBounds(), R (0, 57, 900, 704)) << "the browser lies over the work area";
    EXPECT_EQ (editor().getSavePresetPanel().getBounds(), R (0, 57, 900, 753)) << "the save page covers the keyboard too";
    EXPECT_FALSE (editor().getColoursBar().isVisible());

    // The 24-pixel colours bar sits right under the header. The work area, browser and save page
    // each start 24 lower and are 24 shorter: 704 - 24 = 680 and 753 - 24 = 729.
    manager().setShowColoursBar (true);
    EXPECT_TRUE (editor().getColoursBar().isVisible());
    EXPECT_EQ (editor().getColoursBar().getBounds(), R (0, 57, 900, 24));
    EXPECT_EQ (editor().getControlPanel().getBounds(), R (0, 81, 900, 680));
    EXPECT_EQ (editor().getLibraryPanel().getBounds(), R (0, 81, 900, 680));
    EXPECT_EQ (editor().getSavePresetPanel().getBounds(), R (0, 81, 900, 729));

    // Settings and info cover the whole editor, header included, and do not move with the colours
    // bar.
    for (juce::Component* page : std::initializer_list<juce::Component*> { &editor().getSettingsPanel(), &editor().getInfoPanel() })
        EXPECT_EQ (page->getBounds(), R (0, 0, 900, 810));
}

TEST_F (EditorLayout, ThePagesFollowTheManagersFlags)
{
    open (Build::standalone);
    auto& settings = editor().getSettingsPanel();
    auto& info = editor().getInfoPanel();
    auto& sound = *editor().getSoundsPanel();

    // Each KrExtraPanel value shows its one page and hides the other two; none hides all three.
    const struct
    {
        KrExtraPanel page;
        bool settings, info, sound;
    } cases[] {
        { KrExtraPanel::settings, true, false, false },
        { KrExtraPanel::info, false, true, false },
        { KrExtraPanel::sounds, false, false, true },
        { KrExtraPanel::none, false, false, false },
    };

    for (const auto& c : cases)
    {
        manager().setExtraPanel (c.page);
        EXPECT_EQ (settings.isVisible(), c.settings) << (int) c.page;
        EXPECT_EQ (info.isVisible(), c.info) << (int) c.page;
        EXPECT_EQ (sound.isVisible(), c.sound) << (int) c.page;
    }

    // The browser, save page and colours bar each follow a flag of their own, reached here through
    // a member pointer to the setter: true shows the page, false hides it.
    for (auto [show, page] : { std::pair { &KrManager::setShowLibraryPanel, (juce::Component*) &editor().getLibraryPanel() },
                               std::pair { &KrManager::setShowSavePresetPanel, (juce::Component*) &editor().getSavePresetPanel() },
                               std::pair { &KrManager::setShowColoursBar, (juce::Component*) &editor().getColoursBar() } })
    {
        (manager().*show) (true);
        EXPECT_TRUE (page->isVisible());
        (manager().*show) (false);
        EXPECT_FALSE (page->isVisible());
    }

    // Pages opened from the header, closed from inside them.
    shown->click (*editor().getHeaderPanel().getSettingsButton());
    EXPECT_TRUE (settings.isVisible());
    // Closing from inside the page must also release the header's toggle, or the button would stay
    // lit with its page gone.
    shown->click (settings.getCloseButton());
    EXPECT_FALSE (settings.isVisible());
    EXPECT_FALSE (editor().getHeaderPanel().getSettingsButton()->getToggleState());
}

// The drag is entered with an empty file list at (100, 100). The work-area pixel (450, 400) must
// change while the header pixel (5, 20), inside the 57-pixel header, must not, and fileDragExit
// must restore the band.
TEST_F (EditorLayout, AFileDragDarkensTheBandBelowTheHeader)
{
    open();
    const auto before = snapshot();
    editor().fileDragEnter ({}, 100, 100);
    const auto during = snapshot();
    EXPECT_NE (during.getPixelAt (450, 400), before.getPixelAt (450, 400));
    EXPECT_EQ (during.getPixelAt (5, 20), before.getPixelAt (5, 20)) << "the header stays uncovered";
    editor().fileDragExit ({});
    EXPECT_EQ (snapshot().getPixelAt (450, 400), before.getPixelAt (450, 400));
}

// The constrainer must carry the same limits that getSizeLimits reports, with a fixed 10:9 aspect
// ratio.
TEST_F (EditorLayout, TheSizeStaysWithinTheDisplaysLimitsAtTenToNine)
{
    open();
    auto* constrainer = editor().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    const auto& limits = editor().getSizeLimits();
    EXPECT_EQ (constrainer->getMinimumWidth(), limits.minWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), limits.maxHeight);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 10.0 / 9.0, 1.0e-9);

    // A resize by the corner, as the window's resizer asks for it.
    for (auto [w, h] : { std::pair { 10, 9 }, std::pair { 5000, 4500 }, std::pair { 700, 700 } })
    {
        // The 10000-pixel square leaves only the constrainer's own limits to act. The flags mark
        // the bottom and right edges as moving, as a corner drag does. A 10 x 9 request is raised
        // to the minimum, 5000 x 4500 is cut to the maximum, and 700 x 700 is reshaped to about
        // 10:9.
        auto bounds = editor().getBounds().withSize (w, h);
        constrainer->checkBounds (bounds, editor().getBounds(), { 0, 0, 10000, 10000 }, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), limits.minWidth) << w;
        EXPECT_LE (bounds.getHeight(), limits.maxHeight) << w;
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 10.0 / 9.0, 0.01) << w;
    }
}

// The play keyboard's lowest visible key is 48 or where the user scrolled it; no size moves it,
// not even a host's first layout at 1 x 1 pixel.
TEST_F (EditorLayout, ResizesKeepThePlayKeyboardsLowestVisibleKey)
{
    open();
    auto& keyboard = editor().getKeyboardPanel().getKeyboard();
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 48);

    // Heights follow width * 9 / 10: 400 gives 360, 340 gives 306 and 900 gives 810.
    const auto resizeThrough = [&] (std::initializer_list<int> widths, int key) {
        for (auto width : widths)
        {
            editor().setSize (width, width * 9 / 10);
            EXPECT_EQ (keyboard.getLowestVisibleKey(), key) << "at " << editor().getBounds().toString();
        }
    };

    resizeThrough ({ 400, 900, 340, 900 }, 48);
    // A 1 x 1 size, as a host's first layout may give, must not push the lowest key off 48 once a
    // real size returns.
    editor().setSize (1, 1);
    resizeThrough ({ 900, 400, 900 }, 48);

    // A user's scroll (the keyboard's up arrow) is kept the same way.
    auto* up = dynamic_cast<juce::Button*> (keyboard.getChildComponent (1));
    ASSERT_NE (up, nullptr);
    shown->click (*up);
    // One click on the arrow moves the lowest visible key from 48 to 60, twelve keys up. Later
    // resizes must keep 60, not fall back to 48.
    ASSERT_EQ (keyboard.getLowestVisibleKey(), 60);
    resizeThrough ({ 400, 900, 340, 900 }, 60);
    editor().setSize (1, 1);
    resizeThrough ({ 900 }, 60);
}

namespace testing_support
{
// Puts a click at a point, given in the peer's component coordinates, into Xlib's queue without
// the queue being read. Its bool result is asserted before the test waits.
bool queueUnreadClick (juce::ComponentPeer& peer, juce::Point<int> localPoint); // XEventQueueing.cpp
}

// A click that a round trip to the X server left in Xlib's queue is handled without waiting for
// another event (nothing else comes: no pointer moves, nothing repaints).
TEST_F (EditorLayout, AClickLeftInXlibsQueueIsHandledWithoutAnotherEvent)
{
    open();
    auto* peer = editor().getPeer();
    ASSERT_NE (peer, nullptr);
    auto& button = *editor().getHeaderPanel().getColourEditorButton();
    // Lets the window settle, so no pending paint or move event is left to wake the event loop
    // after the click is queued.
    testing_support::pumpMessages (200);

    // The colour editor button's centre is converted into the peer component's coordinates, where
    // the queued click lands.
    ASSERT_TRUE (testing_support::queueUnreadClick (*peer, peer->getComponent().getLocalPoint (&button, button.getLocalBounds().getCentre())));
    // The colour editor button sets showColoursBar, so the flag turning true shows that the queued
    // click was handled.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return manager().showColoursBar.load(); }))
        << "the click still waits in Xlib's queue";
}

// Every page opens from the header; the covering pages close from inside, the others from
// their header button again.
TEST_F (EditorLayout, TheHeaderOpensAndClosesEveryPage)
{
    // The first three pages cover the editor and close with their own close button. The colours
    // bar, save page and browser close when their header button is clicked again, so the opener
    // doubles as the closer.
    open (Build::standalone);
    auto& header = editor().getHeaderPanel();
    const struct
    {
        juce::Button* opener;
        juce::Component* page;
        juce::Button* closer;
    } cases[] {
        { header.getSettingsButton(), &editor().getSettingsPanel(), &editor().getSettingsPanel().getCloseButton() },
        { header.getLogoButton(), &editor().getInfoPanel(), &editor().getInfoPanel().getCloseButton() },
        { header.getSoundButton(), editor().getSoundsPanel(), &editor().getSoundsPanel()->getCloseButton() },
        { header.getColourEditorButton(), &editor().getColoursBar(), header.getColourEditorButton() },
        { header.getSaveButton(), &editor().getSavePresetPanel(), header.getSaveButton() },
        { &header.getPresetController().getNameButton(), &editor().getLibraryPanel(), &header.getPresetController().getNameButton() },
    };

    // Each case must end with its opener released and no extra panel set, so no state carries into
    // the next case.
    for (const auto& c : cases)
    {
        shown->click (*c.opener);
        EXPECT_TRUE (c.page->isVisible()) << c.opener->getName();
        shown->click (*c.closer);
        EXPECT_FALSE (c.page->isVisible()) << c.opener->getName();
        EXPECT_FALSE (c.opener->getToggleState()) << c.opener->getName();
        EXPECT_EQ (manager().extraPanel, KrExtraPanel::none);
    }
}

// Pixel (2, 300) lies at the band's left edge and (5, 20) in the header, so the veil must reach
// the edge and stop at the header.
TEST_F (EditorLayout, BypassDarkensTheBandBelowTheHeaderAndSaysSo)
{
    open();
    const auto before = snapshot();
    manager().setBypassActive (true);
    const auto during = snapshot();
    EXPECT_EQ (during.getPixelAt (5, 20), before.getPixelAt (5, 20)) << "the header stays uncovered";
    EXPECT_NE (during.getPixelAt (2, 300), before.getPixelAt (2, 300)) << "the band is veiled to its edge";
    EXPECT_TRUE (editor().getHeaderPanel().getBypassButton()->getToggleState());

    // The header's bypass switch still takes clicks under the overlay.
    shown->click (*editor().getHeaderPanel().getBypassButton());
    // The overlay must let the header's bypass switch take the click: the flag clears and the
    // band's pixel returns to its value before bypass.
    EXPECT_FALSE (manager().bypassActive);
    EXPECT_EQ (snapshot().getPixelAt (2, 300), before.getPixelAt (2, 300));
}

//==============================================================================================
TEST_F (EditorSmallDisplay, TheEditorStaysBetween333By300And1000By900)
{
    // The stored 5000 x 4500 is beyond the display, so the editor opens at the largest allowed
    // size, with its corner at (1000, 900). Both limits keep about 10:9: 1000 / 900 and 333 / 300
    // are each about 1.11.
    open (Build::plugin, 5000, 4500);
    const auto& limits = editor().getSizeLimits();
    EXPECT_EQ (std::tuple (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight), std::tuple (333, 300, 1000, 900));
    EXPECT_EQ (editor().getBounds().getBottomRight(), juce::Point<int> (1000, 900)) << "a stored size beyond the display";

    // Dragging 2000 pixels up and left is clamped at the minimum 333 x 300, and the manager's
    // stored width follows the corner.
    dragCorner ({ -2000, -2000 });
    EXPECT_EQ (editor().getWidth(), 333);
    EXPECT_EQ (editor().getHeight(), 300);
    EXPECT_EQ (manager().editorWidth, 333) << "the stored size follows the corner";

    // An uneven drag of 300 across and 100 down still ends at about 10:9, since the constrainer
    // fixes the ratio.
    dragCorner ({ 300, 100 });
    EXPECT_NEAR ((double) editor().getWidth() / editor().getHeight(), 10.0 / 9.0, 0.01) << "the corner keeps ten to nine";

    // A drag of 3000 each way stops at the 1000 x 900 maximum.
    dragCorner ({ 3000, 3000 });
    EXPECT_EQ (editor().getWidth(), 1000);
    EXPECT_EQ (editor().getHeight(), 900);
}

//==============================================================================================
// One look file, one folder, or any number of preset files: the first path decides.
TEST_F (EditorDrops, TheEditorTakesOneLookFileOneFolderOrPresetFiles)
{
    open();
    // Look files are taken alone, whatever the case of .krLook and also as .tzLook; two looks are
    // refused. The lone empty name is the one-folder case, and a folder followed by a preset is
    // refused. Presets are taken in any number, even followed by a .txt, because only the first
    // path decides; a .txt first is refused. .KRVL in capitals is refused, unlike the look
    // extension. An empty list is refused.
    const struct
    {
        juce::StringArray paths;
        bool taken;
    } cases[] {
        { paths ({ "a.krLook" }), true },
        { paths ({ "a.tzLook" }), true },
        { paths ({ "a.KRLOOK" }), true },
        { paths ({ "a.krLook", "b.krLook" }), false },
        { paths ({ "" }), true },
        { paths ({ "", "a.krvl" }), false },
        { paths ({ "a.krvl" }), true },
        { paths ({ "a.krvl", "b.krvl", "c.txt" }), true },
        { paths ({ "a.txt", "b.krvl" }), false },
        { paths ({ "a.KRVL" }), false },
        { {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (editor().isInterestedInFileDrag (c.paths), c.taken) << c.paths.joinIntoString (", ");
}

// The look file is written with two colours and the colours are then reset, so only the drop can
// bring the main colour back to 0xFFFFCC00.
TEST_F (EditorDrops, ADroppedLookFileRecoloursAndPresetsAreImported)
{
    open();
    auto lookFile = scratch / "Sunrise.krLook";
    auto& looks = manager().getLookManager();
    looks.setColouForDestination (KrDestinationsColours::background, juce::Colour (0xFF224466));
    looks.setColouForDestination (KrDestinationsColours::main, juce::Colour (0xFFFFCC00));
    ASSERT_TRUE (looks.exportLookFile (lookFile));
    looks.resetToFactoryColors();

    editor().fileDragEnter ({ lookFile.getFullPathName() }, 10, 10);
    editor().filesDropped ({ lookFile.getFullPathName() }, 10, 10);
    EXPECT_EQ (looks.getColourForDestination (KrDestinationsColours::main), juce::Colour (0xFFFFCC00));
    // A drop must also end the drag-over state, or the darkened band would stay.
    EXPECT_FALSE (editor().isFileDragOver());

    // One preset sits in the folder and one in a subfolder, and a third lies outside for a
    // single-file drop. The folder drop must import the nested Dawn as well.
    auto folder = scratch / "more";
    testing_support::writePreset (folder / "Dusk.krvl", "Dusk");
    testing_support::writePreset (folder / "deeper/Dawn.krvl", "Dawn");
    testing_support::writePreset (scratch / "Noon.krvl", "Noon");

    editor().filesDropped ({ folder.getFullPathName() }, 10, 10);
    // Each drop waits for its import job to end before the next drop or the lookup.
    ASSERT_TRUE (waitForImport());
    editor().filesDropped ({ (scratch / "Noon.krvl").getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForImport());

    // The library is rescanned so that the lookup sees the copied presets.
    library().rescanPresets();
    for (auto* name : { "Dusk", "Dawn", "Noon" })
        EXPECT_NE (library().findPresetWithName (name), nullptr) << name;
}

// A dropped look or preset that cannot be read is refused with one alert each, and nothing of it
// is taken: the colours stay, the preset is not copied.
TEST_F (EditorDrops, DroppedFilesThatCannotBeReadAreRefusedWithOneAlertEach)
{
    open();
    const auto brokenLook = scratch / "Broken.krLook", brokenPreset = scratch / "Broken.krvl";
    // Both files are cut off in the middle of a tag, so neither can be parsed.
    brokenLook.replaceWithText ("<KrLookTag><look");
    brokenPreset.replaceWithText ("<KrPresetTag");
    const auto colours = look().getStoredColour (KrDestinationsColours::main);
    const auto modalCount = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };

    // Each broken file goes through the same round: drop, wait for the import, wait for an alert,
    // and pump 50 more messages so a second alert would have time to show. Exactly one modal
    // component must be open, named ERROR, before it is answered with OK.
    for (const auto& dropped : { brokenLook, brokenPreset })
    {
        SCOPED_TRACE (dropped.getFileName());
        editor().filesDropped ({ dropped.getFullPathName() }, 10, 10);
        ASSERT_TRUE (waitForImport());
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return openAlert (editor()) != nullptr; }));
        testing_support::pumpMessages (50);
        EXPECT_EQ (openAlert (editor())->getName(), "ERROR");
        EXPECT_EQ (modalCount(), 1) << "told once";
        testing_support::saveScreenshot (editor(), "drop-refused" + dropped.getFileExtension());
        ASSERT_TRUE (answerAlert ("OK"));
    }

    // Nothing from the broken files may be applied: the main colour is the one read before the
    // drops, and no Broken.krvl is copied into the library.
    EXPECT_EQ (look().getStoredColour (KrDestinationsColours::main), colours);
    EXPECT_FALSE (library().getLibraryPath().getChildFile ("Broken.krvl").exists());
}

// The file choosers belong to the library and the look manager: one still open when the editor
// closes answers into them, never into the editor.
TEST_F (EditorDialogs, AChooserAnsweredAfterTheEditorClosedStillTakesItsChoice)
{
    open();
    // One fake serves both the library and the look manager, so both choosers are recorded in one
    // list and answered from the test.
    auto dialogs = std::make_shared<testing_support::FakeUserDialogs>();
    manager().getLibraryManager().setUserDialogs (dialogs);
    look().setUserDialogs (dialogs);
    testing_support::ScratchFolder scratch;
    const auto lookFile = scratch / "Night.krLook";
    stage->setLook (juce::Colours::black, juce::Colours::orange);
    ASSERT_TRUE (look().exportLookFile (lookFile));
    look().resetToFactoryColors();

    // Clicking the presets path in the settings page opens the library's folder chooser. The
    // import button in the colours bar opens the look manager's file chooser, making two open
    // choosers.
    manager().setExtraPanel (KrExtraPanel::settings);
    shown->click (editor().getSettingsPanel().getPresetsPathComponent(), { 20, 10 });
    manager().setExtraPanel (KrExtraPanel::none);
    manager().setShowColoursBar (true);
    shown->click (editor().getColoursBar().getImportButton());
    ASSERT_EQ (dialogs->choosers.size(), 2u);

    // The editor is gone before either chooser is answered; the look file and the folder are then
    // given in turn to the two open choosers.
    stage->closeEditor();
    dialogs->choose ({ lookFile });
    dialogs->choose ({ scratch.get() });
    EXPECT_EQ (look().getColourForDestination (KrDestinationsColours::main), juce::Colours::orange);
    EXPECT_EQ (manager().getLibraryManager().getLibraryPath(), scratch.get());

    // A reopened editor must show the library path chosen while no editor existed.
    stage->reopenEditor();
    EXPECT_EQ (editor().getSettingsPanel().getPresetsPathComponent().getPathLabel().getText(), scratch.get().getFullPathName());
}

//==============================================================================================
TEST_F (EditorMenus, RightClicksInTheHeaderAndColourBarOpenTheParameterMenu)
{
    open();
    manager().setShowColoursBar (true);

    // A header button opens the parameter menu, which offers MIDI learning. The menu is dismissed
    // and the test waits for it to close, so the next check sees only a new menu.
    rightClick (*editor().getHeaderPanel().getUndoButton());
    EXPECT_TRUE (pages_testing::menuIsOpen());
    EXPECT_TRUE (pages_testing::describe (editor().getPopupController().getMenu()).contains ("LEARN MIDI ASSIGNMENT"));
    juce::PopupMenu::dismissAllActiveMenus();
    testing_support::pumpUntil ([] { return ! pages_testing::menuIsOpen(); });

    // The colour button must leave a right-click to the menu: no picker opens, and the menu offers
    // COPY and PASTE.
    rightClick (editor().getColoursBar().getBackgroundButton());
    EXPECT_TRUE (pages_testing::menuIsOpen());
    EXPECT_EQ (editor().getColoursBar().getOpenPicker(), nullptr) << "the colour button leaves the click to the menu";
    const auto items = pages_testing::describe (editor().getPopupController().getMenu());
    EXPECT_TRUE (items.contains ("COPY") && items.contains ("PASTE")) << items.joinIntoString (" | ");
}

// The work area is listened to as a whole; its note values open their menu once.
TEST_F (EditorMenus, RightClicksInTheWorkAreaOpenOneMenu)
{
    open();
    auto& panel = editor().getControlPanel();

    // A toggle button, the slider inside the map control, and the root slider each lie inside the
    // work area. If a nested control also answered the right-click, two menus would open.
    for (juce::Component* target : std::initializer_list<juce::Component*> { panel.gospelButton.get(), panel.mapSlider->slider.get(),
                                                                             panel.rootSlider.get() })
    {
        rightClick (*target);
        EXPECT_EQ (pages_testing::openMenus().size(), 1u) << target->getComponentID();
        juce::PopupMenu::dismissAllActiveMenus();
        testing_support::pumpUntil ([] { return ! pages_testing::menuIsOpen(); });
    }
}

TEST_F (EditorMenus, PagesAndTheBrowserOpenNoParameterMenu)
{
    // Neither the browser's favourites button nor the settings page's tooltips switch may open a
    // parameter menu.
    open();
    manager().setShowLibraryPanel (true);
    rightClick (editor().getLibraryPanel().getFavouritesButton());
    EXPECT_FALSE (pages_testing::menuIsOpen());

    manager().setExtraPanel (KrExtraPanel::settings);
    rightClick (editor().getSettingsPanel().getTooltipsButton());
    EXPECT_FALSE (pages_testing::menuIsOpen());
    // The tooltips flag must still be true, so the right-click did not toggle the switch.
    EXPECT_TRUE (manager().showToolTips) << "a right-click does not press the switch either";
}

// The menu's choice arrives after it closes: by then the editor may have gone.
TEST_F (EditorMenus, ClosingTheEditorWithAMenuOpenLeavesNothingBehind)
{
    open();
    rightClick (*editor().getHeaderPanel().getUndoButton());
    ASSERT_TRUE (pages_testing::menuIsOpen());
    stage->closeEditor();
    // Closing the editor must let the open menu close, and its choice must not later start MIDI
    // learning with no editor to show it.
    EXPECT_TRUE (testing_support::pumpUntil ([] { return ! pages_testing::menuIsOpen(); }));
    EXPECT_FALSE (manager().getMidiMappingsManager().isLearning());
}

//==============================================================================================
TEST_F (EditorTooltips, TipsSitBesideThePointerInsideTheArea)
{
    // getTooltipBounds is checked on its own against a 1920 x 1080 screen, with no editor needed.
    KrTooltipWindow::KvTooltipLAF look;
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String longTip = "Reset all parameters to their default values and then some more words, so that the "
                                 "text needs a second line at the widest tip";
    const struct
    {
        juce::String tip;
        juce::Point<int> at;
        juce::Rectangle<int> bounds;
    } cases[] {
        { "A", { 500, 500 }, { 520, 450, 100, 40 } },
        { "A", { 1850, 500 }, { 1810, 450, 100, 40 } },
        { "A", { 500, 20 }, { 520, 40, 100, 40 } },   // no room above: below the pointer
        { "A", { 1850, 20 }, { 1810, 40, 100, 40 } }, // at the right edge too
        { "A", { 500, 1060 }, { 520, 1010, 100, 40 } },
    };

    // A short tip is 100 x 40, placed 20 pixels right of the pointer and 50 above it: the pointer
    // at (500, 500) gives (520, 450). At x 1850 the right-hand place would end at 1970, past 1920,
    // so the tip moves left to 1810 and ends at 1910. At y 20 there is no room above (20 - 50 =
    // -30), so the tip drops to 20 + 20 = 40. At y 1060 it still fits above at 1010.
    for (const auto& c : cases)
        EXPECT_EQ (look.getTooltipBounds (c.tip, c.at, screen), c.bounds) << c.tip << " at " << c.at.toString();

    // The long text is held to 300 pixels wide and must wrap. The least height is 2 * (15 + 5) +
    // 10 = 50, taken here as two lines of 15 plus 5 each and a 10-pixel margin.
    const auto wide = look.getTooltipBounds (longTip, { 100, 500 }, screen);
    EXPECT_EQ (wide.getWidth(), 300);
    EXPECT_GE (wide.getHeight(), 2 * (15 + 5) + 10);
}

// The pointer moved along the header as a user moves it, resting on each button: every tip
// shows, and none lies over the pointer (it would take the mouse and hide) or over the buttons
// the pointer moves on to.
TEST_F (EditorTooltips, EveryHeaderButtonsTipShowsClearOfThePointer)
{
    open();
    auto& header = editor().getHeaderPanel();
    auto& tips = editor().getTooltipWindow();
    std::vector<juce::Button*> buttons { header.getLogoButton(), header.getResetButton(), header.getBypassButton(),
                                         header.getSaveButton(), header.getMenuButton(), header.getUndoButton(),
                                         header.getRedoButton(), header.getColourEditorButton(), header.getSettingsButton() };

    for (auto* button : buttons)
    {
        // The pointer rests on each button's centre, given in editor coordinates.
        const auto pointer = editor().getLocalPoint (button, button->getLocalBounds().getCentre());
        shown->moveTo (editor(), pointer);
        const auto text = tips.getTipFor (*button);
        ASSERT_TRUE (text.isNotEmpty()) << button->getComponentID();
        // The tip of this button is the one placed for this text at this point.
        const auto placed = tips.lookAndFeel.getTooltipBounds (text, pointer, editor().getLocalBounds());
        // The limit of 30000 leaves room for the tooltip window's delay before each tip shows.
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return tips.isVisible() && tips.getBounds() == placed; }, 30000))
            << button->getComponentID() << "'s tip did not show";
        // A tip over the pointer would take the mouse and hide itself.
        EXPECT_FALSE (placed.contains (pointer)) << button->getComponentID() << "'s tip lies over the pointer at "
                                                 << pointer.toString() << ": " << placed.toString();
    }

    // The screenshot is taken with the last button's tip, the settings button's, still showing.
    testing_support::saveScreenshot (editor(), "editor-tooltip-settings-button");
}

TEST_F (EditorTooltips, TheSwitchSilencesTipsAndHidesAShownOne)
{
    open();
    auto& tips = editor().getTooltipWindow();
    auto& undo = *editor().getHeaderPanel().getUndoButton();
    EXPECT_EQ (tips.getTipFor (undo), "Undo the last action.");

    // The tip is shown directly instead of through a hover, so the test only has to wait until the
    // window is visible.
    tips.displayTip (undo.getScreenBounds().getCentre(), "Undo the last action.");
    ASSERT_TRUE (testing_support::pumpUntil ([&tips] { return tips.isVisible(); }));
    // Turning tips off hides a tip that is already shown, at once, and empties getTipFor; turning
    // them on brings the text back.
    manager().setShowToolTips (false);
    EXPECT_FALSE (tips.isVisible());
    EXPECT_EQ (tips.getTipFor (undo), juce::String());

    manager().setShowToolTips (true);
    EXPECT_EQ (tips.getTipFor (undo), "Undo the last action.");
}

TEST_F (EditorLayout, ClosingTheEditorLeavesLaterAlertsNoParent)
{
    // The alert presenter is placed in the open editor. Once the editor closes it has no parent,
    // so later alerts are not attached to a deleted component.
    open();
    EXPECT_EQ (manager().getAlertPresenter().getParentComponent(), &editor());
    stage->closeEditor();
    EXPECT_EQ (manager().getAlertPresenter().getParentComponent(), nullptr);
}
