#include "KrPictureBook.h"
#include "KrControlPanelSample.h"
#include "KrEditorStage.h"
#include "KrPagesStage.h"
#include "KrWidgetGallery.h"
#include "KrWorkAreaSample.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrAlerts.h"
#include "library/KrThreadPool.h"
#include "sampler/KrSampler.h"

namespace
{
std::unique_ptr<juce::Component> makeGallery (const KrPictureLook& look)
{
    auto gallery = std::make_unique<KrWidgetGallery>();
    gallery->setLook (look.background, look.main);
    return gallery;
}

KrWidgetGallery& asGallery (juce::Component& c) { return static_cast<KrWidgetGallery&> (c); }

// A part of the work area on a program instance of its own, at the default editor size or, for
// a closer look at one part, in a wider panel.
std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> workArea (KrWorkAreaSample::Part part, int panelWidth)
{
    return [part, panelWidth] (const KrPictureLook& look) {
        return std::make_unique<KrWorkAreaSample> (part, look.background, look.main, panelWidth);
    };
}

// The whole work area with the play keyboard, on a program instance of its own.
std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> controlPanel (KrControlPanelSample::Scene scene)
{
    return [scene] (const KrPictureLook& look) { return std::make_unique<KrControlPanelSample> (scene, look.background, look.main); };
}

KrControlPanel& asPanel (juce::Component& c) { return static_cast<KrControlPanelSample&> (c).getPanel(); }

// A combo list opens where the pointer is, as after a click on the box, which also refreshes
// its rows; the window takes the keyboard focus first, as for the pages' menus.
void openList (ComboBoxWithCallback& box)
{
    box.getTopLevelComponent()->toFront (true);
    juce::Desktop::setMousePosition (box.getScreenBounds().getCentre());
    box.showPopup();

    if (box.onClickWhilePopupShown != nullptr)
        box.onClickWhilePopupShown();
}

// The header and pages of a fresh instance (the factory presets installed), with a preset
// marked as loaded, in the look.
std::unique_ptr<juce::Component> makePagesStage (const KrPictureLook& look)
{
    auto stage = std::make_unique<KrPagesStage>();
    stage->setLook (look.background, look.main);

    juce::XmlElement state ("state");
    state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", "Song Writer (Cinematic Suite)");
    stage->getLibrary().loadStateFromXml (&state, false);
    return stage;
}

// Menus close at once while no window of the process has the keyboard focus (the process is
// then in the background), so the stage takes it first.
KrPagesStage& asStage (juce::Component& c)
{
    c.toFront (true);
    return static_cast<KrPagesStage&> (c);
}

// Opens the parameter context menu of an identifier at the middle of the header.
void openContextMenu (juce::Component& c, const juce::String& id)
{
    auto& stage = asStage (c);
    auto& target = *stage.getHeader().getUndoButton();
    juce::Desktop::setMousePosition (target.getScreenBounds().getCentre());
    stage.getPopupController().showPopupForComponent (id, &target);
}

// The browser open on the loaded preset (selected, so the information pane shows it) with the
// row menu of that preset open over its row.
void openBrowserWithRowMenu (juce::Component& c)
{
    auto& stage = asStage (c);
    auto& library = stage.getLibrary();
    stage.getManager().setShowLibraryPanel (true);
    library.setSelectPreset (library.getCurrentPresetName());

    auto& list = stage.getLibraryPanel().getPresetsList();
    const auto row = library.indexOfPresetWithName (library.getCurrentPresetName());
    list.getListBox().scrollToEnsureRowIsOnscreen (row);

    if (auto* item = list.getItemForRow (row))
        juce::Desktop::setMousePosition (item->getScreenBounds().getCentre());

    list.showPopupForRow (row);
}

// The browser filtered by a search text, the loaded preset selected.
void searchBrowser (juce::Component& c)
{
    auto& stage = asStage (c);
    auto& library = stage.getLibrary();
    stage.getManager().setShowLibraryPanel (true);
    stage.getLibraryPanel().getSearchBox().getEditor().setText ("song");
    library.setSelectPreset (library.getCurrentPresetName());
}
// The save page while the library lists its folder afresh (behind the pool's threads, held for
// longer than the picture takes): the button says that the typed name is being checked.
void saveWhileListing (juce::Component& c)
{
    auto& stage = asStage (c);
    auto& pool = stage.getManager().getThreadPool();

    for (int i = 0; i < pool.getNumThreads(); ++i)
        pool.addJob ([] { juce::Thread::sleep (4000); });

    auto& library = stage.getLibrary();
    library.setNewCustomLibraryPath (library.getLibraryPath());
    stage.getManager().setShowSavePresetPanel (true);
    stage.getSavePanel().getNameField().setText ("Warm Keys", true);
}

// An alert over the pages: an import that refused 12 files (four named, each with its reason,
// and how many more there were), or one as short as the removal's question.
void showAlert (juce::Component& c, int kind, const juce::String& subject)
{
    asStage (c).getManager().getAlertPresenter().showAlert (kind, subject, nullptr);
}

juce::String refusedImports()
{
    juce::StringArray parts;

    for (int i = 1; i <= 4; ++i)
        parts.add (KrAlerts::folderAndReason (juce::File ("/home/mira/Downloads/Presets from the forum/Broken " + juce::String (i) + ".krvl"),
                                              "it is not a well-formed XML document within the limits of the files Velamor reads"));

    parts.add ("and 8 more files that are no presets Velamor reads");
    return parts.joinIntoString ("\r\n\r\n");
}

// The whole editor of a fresh instance in one build, at a size (the display's limits apply; 0
// for the smallest, a huge size for the largest), in the look, a preset marked as loaded unless
// it shows the program as it first starts.
std::function<std::unique_ptr<juce::Component> (const KrPictureLook&)> wholeEditor (KrEditorStage::Build build,
                                                                                    int width, int height,
                                                                                    bool asFirstStarted = false)
{
    return [build, width, height, asFirstStarted] (const KrPictureLook& look) {
        auto stage = std::make_unique<KrEditorStage> (build, width, height);
        stage->setLook (look.background, look.main);

        if (! asFirstStarted)
            stage->markPresetLoaded ("Song Writer (Cinematic Suite)");

        return stage;
    };
}

constexpr auto standalone = KrEditorStage::Build::standalone;
constexpr auto plugin = KrEditorStage::Build::plugin;
constexpr int smallest = 0, largest = 10000;

KrEditorStage& asEditorStage (juce::Component& c)
{
    c.toFront (true);
    return static_cast<KrEditorStage&> (c);
}

void showPage (juce::Component& c, KrExtraPanel page)
{
    asEditorStage (c).getManager().setExtraPanel (page);
}

// The sound page while three notes sound an octave apart: a line per voice at its read position.
void showSoundPagePlaying (juce::Component& c)
{
    auto& stage = asEditorStage (c);

    // The picture's thread renders the blocks, alone.
    if (auto* holder = stage.getHolder())
        holder->getDeviceManager().closeAudioDevice();

    showPage (c, KrExtraPanel::sounds);
    auto& sampler = stage.getManager().getSampler();
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer notes;

    for (const auto note : { 48, 60, 72 })
        notes.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);

    for (int i = 0; i < 40; ++i)
    {
        block.clear();
        sampler.renderNextBlock (block, i == 0 ? notes : juce::MidiBuffer());
    }
}

// The colour bar with the picker open on the background colour.
void openColourPicker (juce::Component& c)
{
    auto& stage = asEditorStage (c);
    stage.getManager().setShowColoursBar (true);
    stage.getEditor().getColoursBar().showColourPicker (KrDestinationsColours::background);
}

// A page of the whole editor and what brings it up on a fresh editor.
struct EditorPage
{
    const char* name;
    std::function<void (juce::Component&)> stage;
    bool standaloneOnly = false;
};

const std::vector<EditorPage>& editorPages()
{
    static const std::vector<EditorPage> pages {
        { "work", nullptr },
        { "browser", [] (juce::Component& c) { asEditorStage (c).getManager().setShowLibraryPanel (true); } },
        { "save", [] (juce::Component& c) { asEditorStage (c).getManager().setShowSavePresetPanel (true); } },
        { "settings", [] (juce::Component& c) { showPage (c, KrExtraPanel::settings); } },
        { "sound", [] (juce::Component& c) { showPage (c, KrExtraPanel::sounds); }, true },
        { "sound-playing", showSoundPagePlaying, true },
        { "info", [] (juce::Component& c) { showPage (c, KrExtraPanel::info); } },
        { "colour-bar", [] (juce::Component& c) { asEditorStage (c).getManager().setShowColoursBar (true); } },
        { "colours", openColourPicker },
        { "bypass", [] (juce::Component& c) { asEditorStage (c).getManager().setBypassActive (true); } },
    };
    return pages;
}

// Every page of the whole editor in both builds at the smallest, the default and the largest
// size: "editor-<build>-<page>-<size>".
void addEditorPictures (std::vector<KrPicture>& book)
{
    struct Size
    {
        const char* name;
        int width, height;
    };

    const Size sizes[] { { "default", 900, 810 }, { "min", smallest, smallest }, { "max", largest, largest } };
    const std::pair<const char*, KrEditorStage::Build> builds[] { { "standalone", standalone }, { "plugin", plugin } };

    for (const auto& [buildName, build] : builds)
        for (const auto& page : editorPages())
            if (build == standalone || ! page.standaloneOnly)
                for (const auto& size : sizes)
                    book.push_back ({ juce::String ("editor-") + buildName + "-" + page.name + "-" + size.name,
                                      wholeEditor (build, size.width, size.height), page.stage });

    // The standalone program as a new user first sees it (the README's picture).
    book.push_back ({ "editor-standalone-first-start", wholeEditor (standalone, 900, 810, true), nullptr });
}
} // namespace

const std::vector<KrPicture>& pictureBook()
{
    static const auto pictures = [] {
        std::vector<KrPicture> book {
            { "widgets", makeGallery, [] (juce::Component& c) { asGallery (c).startEditingStepper(); } },
            { "widgets-chooser-list", makeGallery, [] (juce::Component& c) { asGallery (c).openChooserList(); } },
            { "widgets-context-menu", makeGallery, [] (juce::Component& c) { asGallery (c).openContextMenu(); } },
            { "work-area", workArea (KrWorkAreaSample::Part::everything, 880), nullptr },
            { "pad-grid", workArea (KrWorkAreaSample::Part::padGrid, 1400),
              [] (juce::Component& c) { static_cast<KrWorkAreaSample&> (c).hoverDraggedPadOver (7); } },
            { "voice-strip", workArea (KrWorkAreaSample::Part::voiceStrip, 1400), nullptr },
            { "chord-editor", workArea (KrWorkAreaSample::Part::chordEditor, 1400), nullptr },
            { "control-panel", controlPanel (KrControlPanelSample::Scene::padMode), nullptr },
            { "control-panel-single-chord", controlPanel (KrControlPanelSample::Scene::singleChord), nullptr },
            { "control-panel-repeater", controlPanel (KrControlPanelSample::Scene::repeater), nullptr },
            { "control-panel-chord-list", controlPanel (KrControlPanelSample::Scene::padMode),
              [] (juce::Component& c) { openList (*asPanel (c).getSelector (KrControlPanel::chordSelector).comboBox); } },
            { "control-panel-division-list", controlPanel (KrControlPanelSample::Scene::repeater),
              [] (juce::Component& c) { openList (*asPanel (c).repeaterPanel->getVoiceRow (1).comboBox); } },
            { "pages-header", makePagesStage, nullptr },
            { "pages-menu-scale", makePagesStage, [] (juce::Component& c) { openContextMenu (c, KrIds::Scale); } },
            { "pages-menu-speed-range", makePagesStage,
              [] (juce::Component& c) { openContextMenu (c, KrIds::repeater_Voice_Free_Speed_3); } },
            { "pages-browser", makePagesStage, openBrowserWithRowMenu },
            { "pages-browser-search", makePagesStage, searchBrowser },
            { "pages-save", makePagesStage, [] (juce::Component& c) { asStage (c).getManager().setShowSavePresetPanel (true); } },
            { "pages-save-checking", makePagesStage, saveWhileListing },
            { "pages-alert-short", makePagesStage, [] (juce::Component& c) { showAlert (c, KrAlerts::confirmMoveToTrash, "Warm Keys"); } },
            { "pages-alert-refused-imports", makePagesStage,
              [] (juce::Component& c) { showAlert (c, KrAlerts::importPresetFailed, refusedImports()); } },
            // A save the page handed over as its editor closed, which found a preset of its name.
            { "pages-alert-not-saved", makePagesStage,
              [] (juce::Component& c) {
                  showAlert (c, KrAlerts::savePresetFailed,
                             KrAlerts::presetFileAndReason ("Warm Keys", juce::File ("/home/mira/Music/Velamor/Presets/Warm Keys.krvl"),
                                                            "a preset of that name is there, and the page that asks before it is "
                                                            "replaced had closed: it was not saved"));
              } },
        };
        addEditorPictures (book);
        return book;
    }();
    return pictures;
}
