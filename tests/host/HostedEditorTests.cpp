#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "x11/EditorPoints.h"
#include "x11/ScreenWaits.h"
#include "x11/XdoTool.h"
#include <gtest/gtest.h>

// The plug-in's editor as a host shows it, used with real X input. The plug-in lives in its own
// module, so the tests know its controls by where they sit in the 900 x 810 editor with the
// colour bar hidden, and see what happened in the MIDI it sends, its state and the screen.
namespace
{
namespace at = editor_points;
using P = juce::Point<int>;
using x11probe::looksTheSame;

struct HostedEditorInput : ::testing::Test
{
    void SetUp() override
    {
        if (! xdotool::available())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";

        shown = std::make_unique<HostedEditorWindow> (plugin.get());
    }

    // Runs blocks until the plug-in has sent something, and returns the note numbers it sent on.
    juce::Array<int> notesSent (bool on)
    {
        juce::Array<int> notes;

        pumpHostUntil ([&] {
            for (auto& [position, message] : eventsOf (plugin.process (juce::MidiBuffer())))
                if (on ? message.isNoteOn() : message.isNoteOff())
                    notes.addIfNotAlreadyThere (message.getNoteNumber());

            return ! notes.isEmpty();
        },
                       3000);

        notes.sort();
        return notes;
    }

    // The notes a press on the pad starts; its release ends the same notes.
    juce::Array<int> playPad (P pad)
    {
        shown->press (pad);
        const auto on = notesSent (true);
        shown->release();
        EXPECT_EQ (notesSent (false), on) << "the release ends what the press started";
        return on;
    }

    juce::String stateAttribute (const juce::String& child, const juce::String& attribute)
    {
        const auto state = plugin.getPluginState();
        const auto* element = state != nullptr ? state->getChildByName (child) : nullptr;
        return element != nullptr ? element->getStringAttribute (attribute) : juce::String();
    }

    // Clicks there and tells whether the area changed on screen.
    bool clickChanges (P point, x11probe::Area area)
    {
        const auto before = screen.settled();
        shown->click (point);
        return screen.changesFrom (before, area);
    }

    HostedPlugin plugin;
    std::unique_ptr<HostedEditorWindow> shown;
    const x11probe::ScreenWaits screen { [this] { return shown->capture(); }, pumpHostMessages };
};
} // namespace

TEST_F (HostedEditorInput, OpensAtItsDefaultSizeInTheHostsWindow)
{
    EXPECT_EQ (shown->editor().getWidth(), 900);
    EXPECT_EQ (shown->editor().getHeight(), 810);
    // The plug-in's own window is embedded and painted: the middle of the editor is not the
    // host window's black.
    EXPECT_NE (shown->pixelAt ({ 450, 400 }), juce::Colours::black);
}

TEST_F (HostedEditorInput, ClickedPadsSendTheirChordsThroughTheHost)
{
    const auto first = playPad (at::pad1);
    EXPECT_GE (first.size(), 3) << "a chord, not a note";
    EXPECT_GE (playPad (at::pad2).size(), 3);
}

TEST_F (HostedEditorInput, AChordTypeChosenFromTheComboChangesWhatThePadPlays)
{
    const auto before = playPad (at::pad1);
    shown->click (at::chordCombo);
    pumpHostMessages (300);
    // The list opens below the combo; a row a few items further down is another chord type.
    shown->click (at::chordCombo + P (0, 100));
    pumpHostMessages (300);
    const auto after = playPad (at::pad1);
    EXPECT_FALSE (after.isEmpty());
    EXPECT_NE (after, before);
}

// The settings and info pages cover everything and close from inside; the colour bar, save
// page and browser toggle from the header.
TEST_F (HostedEditorInput, EveryPageOpensAndClosesFromTheHeader)
{
    const struct
    {
        const char* page;
        P open, close;
        x11probe::Area covered;
    } cases[] {
        { "settings", at::settingsButton, at::settingsClose, at::header },
        { "info", at::infoButton, at::infoClose, at::header },
        { "colour bar", at::colourBarButton, at::colourBarButton, at::colourBar },
        { "save", at::saveButton, at::saveButton, at::workArea },
        { "browser", at::presetName, at::browserClose, at::workArea },
    };

    const auto start = screen.settled();

    for (const auto& c : cases)
    {
        EXPECT_TRUE (clickChanges (c.open, c.covered)) << c.page << " did not open";
        shown->click (c.close);
        EXPECT_TRUE (screen.returnsTo (start, c.covered)) << c.page << " did not close";
    }
}

TEST_F (HostedEditorInput, AColourSetAsTheDefaultSkinIsWrittenToTheLookFile)
{
    shown->click (at::colourBarButton);
    shown->click (at::diceColours);
    pumpHostMessages (200);
    const auto background = stateAttribute ("lookManager", "backgroundColour");
    ASSERT_FALSE (background.isEmpty());
    EXPECT_NE (background.toLowerCase(), "ff060909") << "the dice changed the background";

    const auto beforeAlert = screen.settled();
    shown->click (at::setAsDefault);
    ASSERT_TRUE (screen.changesFrom (beforeAlert, at::workArea)) << "no alert asked";
    pumpHostMessages (300);
    shown->key ("Return"); // the alert's first button: "YES"
    juce::Array<juce::File> lookFile;
    pumpHostUntil ([&] {
        lookFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .findChildFiles (juce::File::findFiles, true, "lookDefault.krLook");
        return ! lookFile.isEmpty();
    },
                   3000);
    ASSERT_EQ (lookFile.size(), 1) << "no default look file written";
    EXPECT_TRUE (lookFile[0].loadFileAsString().containsIgnoreCase (background));
}

TEST_F (HostedEditorInput, APresetDoubleClickedInTheBrowserIsLoaded)
{
    EXPECT_EQ (stateAttribute ("libraryManager", "loadedPreset"), juce::String());
    shown->click (at::presetName);
    pumpHostMessages (300);
    shown->click (at::firstPreset, 1, 2);
    ASSERT_TRUE (pumpHostUntil ([this] { return stateAttribute ("libraryManager", "loadedPreset").isNotEmpty(); }));
}

TEST_F (HostedEditorInput, TheCornerResizesTheEditorWithinTheDisplaysLimits)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto maxHeight = (int) ((float) area.getHeight() * 0.9f);
    const auto minHeight = (int) ((float) area.getHeight() * 0.3f);

    const auto dragCorner = [this] (P from, P to) {
        shown->press (from);
        shown->dragTo ((from + to) / 2);
        shown->dragTo (to);
        shown->release();
        pumpHostMessages (300);
    };

    dragCorner (at::resizeCorner, { 3000, 3000 });
    EXPECT_EQ (shown->editor().getHeight(), maxHeight);
    EXPECT_EQ (shown->editor().getWidth(), (int) (maxHeight * (10.0 / 9.0)));

    const P corner { shown->editor().getWidth() - 9, shown->editor().getHeight() - 9 };
    dragCorner (corner, { 5, 5 });
    EXPECT_EQ (shown->editor().getHeight(), minHeight);

    // The host's state keeps the size the user left.
    const auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("editor-height"), minHeight);
}

// Escape closes the colour picker; closing the editor with pages open leaves an instance that
// keeps playing and opens its editor again without the covering page.
TEST_F (HostedEditorInput, EscapeAndClosingWithPagesOpenLeaveTheInstanceWorking)
{
    const auto start = screen.settled();
    shown->click (at::colourBarButton);
    const auto withoutPicker = screen.settled();
    shown->press (at::backgroundColour);
    shown->release();
    ASSERT_TRUE (screen.changesFrom (withoutPicker, at::workArea)) << "the picker did not open";
    // The picker takes the keyboard focus once it is up; a user sees it before pressing a key.
    pumpHostMessages (500);
    shown->key ("Escape");
    EXPECT_TRUE (screen.returnsTo (withoutPicker, at::workArea)) << "Escape left the picker open";

    // Closed with the picker and the settings page open.
    shown->press (at::backgroundColour);
    shown->release();
    shown->click (at::settingsButton);
    shown.reset();
    pumpHostMessages (200);

    const auto chord = eventsOf (plugin.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    EXPECT_GE (chord.size(), 3u) << "the instance still plays";

    shown = std::make_unique<HostedEditorWindow> (plugin.get());
    EXPECT_TRUE (looksTheSame (start, screen.settled(), at::header)) << "the new editor opened under the settings page";
}
