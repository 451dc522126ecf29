#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "x11/EditorPoints.h"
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
                       hostedEditorLimit);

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
        const auto before = shown->screen.settled();
        shown->click (point);
        return shown->screen.changesFrom (before, area);
    }

    std::string whatWasSeen (const std::string& failure) const { return shown->whatWasSeen (failure); }

    // Each block's output is read as the answer to its input, also while the editor holds the
    // model for a moment.
    HostedPlugin plugin { HostedPlugin::Rendering::offline };
    std::unique_ptr<HostedEditorWindow> shown;
};
} // namespace

TEST_F (HostedEditorInput, OpensAtItsDefaultSizeInTheHostsWindow)
{
    EXPECT_EQ (shown->editor().getWidth(), 900);
    EXPECT_EQ (shown->editor().getHeight(), 810);
    // The plug-in's own window is embedded and painted: the middle of the editor is not the
    // host window's black.
    EXPECT_TRUE (pumpHostUntil ([this] { return shown->pixelAt ({ 450, 400 }) != juce::Colours::black; }, hostedEditorLimit))
        << whatWasSeen ("the middle of the editor stayed black");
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
    // The list opens below the combo; a row a few items further down is another chord type.
    const x11probe::Area belowTheCombo { at::chordCombo.x - 40, at::chordCombo.y + 40, 80, 120 };
    ASSERT_TRUE (clickChanges (at::chordCombo, belowTheCombo)) << whatWasSeen ("the chord type list did not open");
    const auto withList = shown->screen.settled();
    shown->click (at::chordCombo + P (0, 100));
    ASSERT_TRUE (shown->screen.changesFrom (withList, belowTheCombo)) << whatWasSeen ("the chord type list did not close");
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

    const auto start = shown->screen.settled();

    for (const auto& c : cases)
    {
        EXPECT_TRUE (clickChanges (c.open, c.covered)) << whatWasSeen (c.page + std::string (" did not open"));
        shown->click (c.close);
        EXPECT_TRUE (shown->screen.returnsTo (start, c.covered)) << whatWasSeen (c.page + std::string (" did not close"));
    }
}

TEST_F (HostedEditorInput, AColourSetAsTheDefaultSkinIsWrittenToTheLookFile)
{
    ASSERT_TRUE (clickChanges (at::colourBarButton, at::colourBar)) << whatWasSeen ("the colour bar did not open");
    shown->click (at::diceColours);
    juce::String background;
    EXPECT_TRUE (pumpHostUntil ([&] {
        background = stateAttribute ("lookManager", "backgroundColour");
        return background.isNotEmpty() && background.toLowerCase() != "ff060909";
    },
                                hostedEditorLimit))
        << "the dice did not change the background: " << background;

    const auto beforeAlert = shown->screen.settled();
    shown->click (at::setAsDefault);
    ASSERT_TRUE (shown->screen.changesFrom (beforeAlert, at::workArea)) << whatWasSeen ("no alert asked");
    shown->screen.settled(); // the alert takes the keyboard focus once it is up
    shown->key ("Return");   // the alert's first button: "YES"
    juce::Array<juce::File> lookFile;
    pumpHostUntil ([&] {
        lookFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                       .findChildFiles (juce::File::findFiles, true, "lookDefault.krLook");
        return ! lookFile.isEmpty();
    },
                   hostedEditorLimit);
    ASSERT_EQ (lookFile.size(), 1) << "no default look file written";
    EXPECT_TRUE (lookFile[0].loadFileAsString().containsIgnoreCase (background));
}

TEST_F (HostedEditorInput, APresetDoubleClickedInTheBrowserIsLoaded)
{
    EXPECT_EQ (stateAttribute ("libraryManager", "loadedPreset"), juce::String());
    ASSERT_TRUE (clickChanges (at::presetName, at::workArea)) << whatWasSeen ("the browser did not open");
    shown->click (at::firstPreset, 1, 2);
    ASSERT_TRUE (pumpHostUntil ([this] { return stateAttribute ("libraryManager", "loadedPreset").isNotEmpty(); },
                                hostedEditorLimit))
        << whatWasSeen ("no preset loaded");
}

TEST_F (HostedEditorInput, TheCornerResizesTheEditorWithinTheDisplaysLimits)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const auto maxHeight = (int) ((float) area.getHeight() * 0.9f);
    const auto minHeight = (int) ((float) area.getHeight() * 0.3f);

    const auto dragCorner = [this] (P from, P to, int height) {
        shown->press (from);
        shown->dragTo ((from + to) / 2);
        shown->dragTo (to);
        shown->release();
        EXPECT_TRUE (pumpHostUntil ([&] { return shown->editor().getHeight() == height; }, hostedEditorLimit))
            << "the editor is " << shown->editor().getBounds().toString() << ", not " << height << " high";
    };

    dragCorner (at::resizeCorner, { 3000, 3000 }, maxHeight);
    EXPECT_EQ (shown->editor().getWidth(), (int) (maxHeight * (10.0 / 9.0)));

    const P corner { shown->editor().getWidth() - 9, shown->editor().getHeight() - 9 };
    dragCorner (corner, { 5, 5 }, minHeight);

    // The host's state keeps the size the user left.
    const auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("editor-height"), minHeight);
}

// Escape closes the colour picker; closing the editor with pages open leaves an instance that
// keeps playing and opens its editor again without the covering page.
TEST_F (HostedEditorInput, EscapeAndClosingWithPagesOpenLeaveTheInstanceWorking)
{
    const auto start = shown->screen.settled();
    shown->click (at::colourBarButton);
    const auto withoutPicker = shown->screen.settled();
    shown->press (at::backgroundColour);
    shown->release();
    ASSERT_TRUE (shown->screen.changesFrom (withoutPicker, at::workArea)) << whatWasSeen ("the picker did not open");
    // The picker takes the keyboard focus once it is up; a user sees it before pressing a key.
    shown->screen.settled();
    shown->key ("Escape");
    EXPECT_TRUE (shown->screen.returnsTo (withoutPicker, at::workArea)) << whatWasSeen ("Escape left the picker open");

    // Closed with the picker and the settings page open.
    shown->press (at::backgroundColour);
    shown->release();
    shown->click (at::settingsButton);
    shown.reset();

    const auto chord = eventsOf (plugin.process ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    EXPECT_GE (chord.size(), 3u) << "the instance still plays";

    shown = std::make_unique<HostedEditorWindow> (plugin.get());
    EXPECT_TRUE (looksTheSame (start, shown->screen.settled(), at::header)) << "the new editor opened under the settings page";
}

// Ardour lays the plug-in's window out at 1 x 1 pixel first (with its XEmbed notice) and at the
// view's own size afterwards. The play keyboard still starts at key 48, at the default and at the
// smallest size: its second white key plays the chord of note 50.
TEST_F (HostedEditorInput, ThePlayKeyboardStartsAtKey48AfterAHostsFirstLayoutAt1By1)
{
    const auto editorWidth = [this] {
        const auto state = plugin.getPluginState();
        return state != nullptr ? state->getIntAttribute ("editor-width") : -1;
    };
    const auto chordOf = [this] (int note) {
        juce::Array<int> notes;
        for (auto& [position, message] : eventsOf (plugin.process ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 } })))
            if (message.isNoteOn())
                notes.add (message.getNoteNumber());
        plugin.process ({ { juce::MidiMessage::noteOff (1, note), 0 } });
        notes.sort();
        return notes;
    };

    for (const auto smallest : { false, true })
    {
        if (smallest)
        {
            // A stored size below the limits opens at the smallest size.
            shown.reset();
            auto state = plugin.getPluginState();
            ASSERT_NE (state, nullptr);
            state->setAttribute ("editor-width", 1);
            state->setAttribute ("editor-height", 1);
            plugin.setPluginState (*state);
            shown = std::make_unique<HostedEditorWindow> (plugin.get());
        }

        const auto size = shown->editor().getLocalBounds();
        shown->layOutEmbeddedWindow ({ 0, 0, 1, 1 });
        ASSERT_TRUE (pumpHostUntil ([&] { return editorWidth() == 1; }, hostedEditorLimit)) << "not laid out at 1 x 1";
        shown->layOutEmbeddedWindow (size);
        ASSERT_TRUE (pumpHostUntil ([&] { return editorWidth() == size.getWidth(); }, hostedEditorLimit))
            << "not laid out at " << size.toString();

        const auto keyWidth = 0.037f * (float) size.getWidth();
        const auto stripHeight = juce::roundToInt ((float) size.getHeight() * 0.06f);
        const P secondWhiteKey { juce::roundToInt (1.5f * keyWidth), size.getHeight() - stripHeight / 5 };
        const auto expected = chordOf (50);
        ASSERT_FALSE (expected.isEmpty());
        const auto text = [] (const juce::Array<int>& notes) {
            juce::StringArray numbers;
            for (auto note : notes)
                numbers.add (juce::String (note));
            return numbers.joinIntoString (" ").toStdString();
        };
        EXPECT_EQ (text (playPad (secondWhiteKey)), text (expected))
            << (smallest ? "at the smallest size " : "at the default size ") << size.toString();
    }
}
