#include "host/FramedEditor.h"
#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "x11/EditorPoints.h"
#include "x11/ScreenWaits.h"
#include "x11/XdoTool.h"
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>

// Several editors of the plug-in open in one host, as with an instance on each of two tracks.
// While it has a view, the plug-in gets its messages, X events and timers only through the run
// loop that the views' frames hand out: closing one editor must leave every other editor with a
// loop that calls the plug-in back, whether the views share the host's loop (as in most hosts)
// or each has its own.
namespace
{
using P = juce::Point<int>;

// Editors open at half the default size, so that eight fit side by side on the test display.
constexpr int editorWidth = 450, editorHeight = 405;
// SINGLE CHORD MODE's button in such an editor, and in one of the default size.
const P singleChordModeButton { 68, 298 }, singleChordModeButtonAtDefaultSize { 137, 597 };

P slot (int index)
{
    return { (index % 4) * (editorWidth + 30), (index / 4) * (editorHeight + 30) };
}

// The MIDI-learned controllers the tests send.
constexpr int selectPadController = 20, nextPresetController = 21, randomColoursController = 22;

// The editor's size and MIDI mappings, restored as a host restores its project.
void prepare (HostedPlugin& plugin)
{
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    state->setAttribute ("editor-width", editorWidth);
    state->setAttribute ("editor-height", editorHeight);

    setMidiMappings (*state, { { "select_Pad_From_Midi", selectPadController },
                               { "increment_Preset", nextPresetController },
                               { "random_Colors", randomColoursController } });

    plugin.setPluginState (*state);
}

// A click on the editor's SINGLE CHORD MODE button switches the mode, and the host hears of it.
bool takesAClick (HostedPlugin& plugin, FramedEditor& editor)
{
    auto& mode = hostParameter (plugin, "SINGLE CHORD MODE");
    const auto before = mode.getValue();
    editor.click (singleChordModeButton);
    return runHostLoopsUntil ([&] { return mode.getValue() != before; });
}

// A MIDI-learned switch: its update of the host's parameter is a call posted to the message
// thread.
bool runsAPostedCall (HostedPlugin& plugin)
{
    auto& selectPad = hostParameter (plugin, "SELECT PAD FROM MIDI");
    const auto before = selectPad.getValue();
    pressController (plugin, selectPadController);
    return runHostLoopsUntil ([&] { return selectPad.getValue() != before; });
}

// Blocks with notes through every instance, on a thread of their own, until destroyed.
class BlocksRunning
{
public:
    explicit BlocksRunning (std::vector<std::unique_ptr<HostedPlugin>>& p) : plugins (p) {}

    ~BlocksRunning()
    {
        stopping = true;
        thread.join();
    }

    int blocks() const { return numBlocks; }

private:
    void run()
    {
        for (int block = 0; ! stopping; ++block, ++numBlocks)
        {
            const auto note = 60 + (block / 8) % 12;

            for (auto& plugin : plugins)
            {
                if (block % 8 == 0)
                    plugin->process ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 } });
                else if (block % 8 == 4)
                    plugin->process ({ { juce::MidiMessage::noteOff (1, note), 0 } });
                else
                    plugin->process (juce::MidiBuffer());
            }

            // One block's time at 44.1 kHz and 512 samples, as a host's audio thread paces them.
            std::this_thread::sleep_for (std::chrono::milliseconds (11));
        }
    }

    std::vector<std::unique_ptr<HostedPlugin>>& plugins;
    std::atomic<bool> stopping { false };
    std::atomic<int> numBlocks { 0 };
    std::thread thread { [this] { run(); } };
};

// While it lives, a new instance cannot install the factory presets and asks for an alert: a
// file stands where the presets folder belongs, and another where the application-data folder
// with the defaults file belongs (so no instance, not even the one a host makes to list the
// plug-in, writes a defaults file that would spare the next one the installation). What was
// there before comes back afterwards.
class UninstallablePresets
{
public:
    UninstallablePresets()
    {
        for (auto& folder : folders)
        {
            if (folder.exists())
            {
                EXPECT_TRUE (folder.moveFileTo (keptBeside (folder)));
            }

            folder.getParentDirectory().createDirectory();
            EXPECT_TRUE (folder.replaceWithText ("not a folder"));
        }
    }

    ~UninstallablePresets()
    {
        for (auto& folder : folders)
        {
            folder.deleteFile();

            if (keptBeside (folder).exists())
            {
                EXPECT_TRUE (keptBeside (folder).moveFileTo (folder));
            }
        }
    }

private:
    static juce::File keptBeside (const juce::File& f) { return f.getSiblingFile (f.getFileName() + "-kept"); }

    const juce::File folders[2] {
        juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Quillon/Velamor/Presets"),
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillon/Velamor"),
    };
};

struct HostRunLoops : ::testing::Test
{
    void SetUp() override
    {
        if (! xdotool::available())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    }
};
} // namespace

// JUCE's own host hands every view the same run loop.
TEST_F (HostRunLoops, ClosingOneOfTwoEditorsInJucesHostLeavesTheOtherTakingClicks)
{
    HostedPlugin first, second;
    HostedEditorWindow shownFirst (first.get());
    {
        HostedEditorWindow shownSecond (second.get());
    }

    auto& mode = hostParameter (first, "SINGLE CHORD MODE");
    const auto before = mode.getValue();
    shownFirst.click (singleChordModeButtonAtDefaultSize);
    EXPECT_TRUE (pumpHostUntil ([&] { return mode.getValue() != before; })) << "the editor left open froze";
}

TEST_F (HostRunLoops, TwoViewsOnOneLoopOfTheHostsRemovingOneLeavesTheOtherAttached)
{
    HostRunLoop loop;
    HostedPlugin first, second;
    prepare (first);
    prepare (second);

    FramedEditor firstEditor (first.get(), loop, slot (0));
    auto secondEditor = std::make_unique<FramedEditor> (second.get(), loop, slot (1));
    ASSERT_GT (loop.numFileDescriptors(), 0) << "the plug-in registered nothing with the host's loop";
    ASSERT_TRUE (takesAClick (second, *secondEditor));

    secondEditor.reset();

    EXPECT_GT (loop.numFileDescriptors(), 0) << "the plug-in left the loop that the other view still uses";
    EXPECT_TRUE (takesAClick (first, firstEditor)) << "a click did not reach the editor left open";
    EXPECT_TRUE (runsAPostedCall (first)) << "a posted call did not run";
}

// With a loop of each view's own, the plug-in uses one of them at a time; when the view of that
// one goes, it moves to the other's.
TEST_F (HostRunLoops, TwoViewsOnLoopsOfTheirOwnRemovingTheOneInUseMovesToTheOther)
{
    HostRunLoop firstLoop, secondLoop;
    HostedPlugin first, second;
    prepare (first);
    prepare (second);

    auto firstEditor = std::make_unique<FramedEditor> (first.get(), firstLoop, slot (0));
    auto secondEditor = std::make_unique<FramedEditor> (second.get(), secondLoop, slot (1));
    ASSERT_NE (firstLoop.numFileDescriptors() > 0, secondLoop.numFileDescriptors() > 0) << "registered with exactly one loop";

    const auto firstInUse = firstLoop.numFileDescriptors() > 0;
    auto& remainingLoop = firstInUse ? secondLoop : firstLoop;
    auto& remainingPlugin = firstInUse ? second : first;
    auto& remainingEditor = firstInUse ? *secondEditor : *firstEditor;
    (firstInUse ? firstEditor : secondEditor).reset();

    EXPECT_GT (remainingLoop.numFileDescriptors(), 0) << "the plug-in did not move to the remaining view's loop";
    EXPECT_TRUE (takesAClick (remainingPlugin, remainingEditor)) << "a click did not reach the editor left open";
    EXPECT_TRUE (runsAPostedCall (remainingPlugin)) << "a posted call did not run";
}

// Eight instances on one loop while an audio thread runs blocks through all of them: their
// editors open and close in a random order, and after every close each editor still open takes
// a click.
TEST_F (HostRunLoops, EightEditorsOpenAndCloseInARandomOrderWhileBlocksRunAndTheOpenOnesRespond)
{
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer JUCE's renderer paints some twenty times slower, and eight editors
    // repainting as the blocks play kept the message thread busy for over a quarter of an hour;
    // four instances still share one loop and take their turns at random.
    constexpr int count = 4;
#else
    constexpr int count = 8;
#endif
    HostRunLoop loop;
    std::vector<std::unique_ptr<HostedPlugin>> plugins;

    for (int i = 0; i < count; ++i)
    {
        plugins.push_back (std::make_unique<HostedPlugin>());
        prepare (*plugins.back());
    }

    const BlocksRunning audio (plugins);

    // Each editor opens, closes, opens and closes again; the instances take turns at random.
    std::vector<int> turns;

    for (int i = 0; i < count; ++i)
        turns.insert (turns.end(), 4, i);

    std::shuffle (turns.begin(), turns.end(), std::mt19937 (22));
    std::vector<std::unique_ptr<FramedEditor>> editors (count);

    for (const auto index : turns)
    {
        auto& editor = editors[(size_t) index];

        if (editor == nullptr)
        {
            editor = std::make_unique<FramedEditor> (plugins[(size_t) index]->get(), loop, slot (index));
            continue;
        }

        editor.reset();

        for (int i = 0; i < count; ++i)
        {
            if (editors[(size_t) i] != nullptr)
            {
                ASSERT_TRUE (takesAClick (*plugins[(size_t) i], *editors[(size_t) i]))
                    << "editor " << i << " froze after editor " << index << " closed";
            }
        }
    }

    EXPECT_TRUE (runHostLoopsUntil ([&audio] { return audio.blocks() > 100; }, 30000)) << "the audio thread was held up";
}

// With no view the plug-in's own message thread runs what is posted to it again: a MIDI-learned
// switch reaches the host, MIDI-learned colours reach the look, and a MIDI-learned preset command
// loads a preset of the scanned library, all without the host's loop running.
TEST (HostRunLoopsGone, WorkPostedToTheMessageThreadRunsWhileNoEditorIsOpen)
{
    HostedPlugin plugin;
    prepare (plugin);

    {
        HostRunLoop loop;
        FramedEditor a (plugin.get(), loop, slot (0));
    }
    {
        HostedEditorWindow first (plugin.get());
    }

    const auto stateAttribute = [&plugin] (const char* child, const char* attribute) {
        const auto state = plugin.getPluginState();
        const auto* element = state != nullptr ? state->getChildByName (child) : nullptr;
        return element != nullptr ? element->getStringAttribute (attribute) : juce::String();
    };

    auto& selectPad = hostParameter (plugin, "SELECT PAD FROM MIDI");
    const auto before = selectPad.getValue();
    pressController (plugin, selectPadController);
    EXPECT_TRUE (eventually ([&] { return selectPad.getValue() != before; })) << "the switch never reached the host";

    const auto background = stateAttribute ("lookManager", "backgroundColour");
    pressController (plugin, randomColoursController);
    EXPECT_TRUE (eventually ([&] { return stateAttribute ("lookManager", "backgroundColour") != background; }))
        << "the colours never changed";

    pressController (plugin, nextPresetController);
    EXPECT_TRUE (eventually ([&] { return stateAttribute ("libraryManager", "loadedPreset").isNotEmpty(); }))
        << "no preset was loaded";
}

// An alert asked for while no editor is open waits for one: the next editor shows it once the
// host has put it into its window, and it closes with its button.
TEST_F (HostRunLoops, AnAlertAskedForWhileNoEditorIsOpenShowsInTheNextEditor)
{
    std::unique_ptr<HostedPlugin> failing;
    {
        const UninstallablePresets uninstallable;
        failing = std::make_unique<HostedPlugin>();
    }

    x11probe::Capture reference;
    {
        HostedPlugin fresh;
        HostedEditorWindow shown (fresh.get());
        reference = x11probe::ScreenWaits { [&shown] { return shown.capture(); }, pumpHostMessages }.settled();
    }

    HostedEditorWindow shown (failing->get());
    const x11probe::ScreenWaits screen { [&shown] { return shown.capture(); }, pumpHostMessages };
    EXPECT_TRUE (screen.changesFrom (reference, editor_points::workArea)) << "no alert shown";

    // Installing asked twice (neither the presets folder nor its factory folder could be made).
    // The pointer rests over the alert, which takes the keys.
    for (int i = 0; i < 2; ++i)
    {
        shown.moveTo ({ 450, 400 });
        shown.key ("Return");
    }

    EXPECT_TRUE (screen.returnsTo (reference, editor_points::workArea)) << "the alert did not close";
}
