#include "host/HostedEditor.h"
#include "host/HostedPlugin.h"
#include "support/ThreadClock.h"
#include "x11/EditorPoints.h"
#include "x11/XdoTool.h"
#include <gtest/gtest.h>
#include <malloc.h>
#include <thread>
#include <vector>

// What a host does to the editor while its audio thread runs: open and close it again and again,
// open it in the middle of processing, and automate the plug-in's parameters while it is open.
namespace
{
namespace at = editor_points;

// Runs blocks on a thread of its own, as a host's audio thread does: chords start and end, and
// when asked every switch is automated, one per block.
class AudioThread
{
public:
    // With controllers, every block also moves one of them (MIDI-learned knobs and commands):
    // half the time to 127, which presses a command, else to any value.
    AudioThread (HostedPlugin& p, bool automateSwitches, std::vector<int> movedControllers = {})
        : plugin (p), automate (automateSwitches), controllers (std::move (movedControllers))
    {
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return numBlocks; }

    // A block runs well under a millisecond and waits for nothing; one that waited for the
    // editor's work (a layout, a page, a paint) sleeps as long as that work. What counts is the
    // time a block spent asleep, not its length: a busy machine makes a block long by keeping it
    // from a processor, never by putting it to sleep. The limit leaves room for the editor's
    // thread being kept from a processor for a while inside a hold of a few microseconds; under
    // the sanitizers, whose runtime now and then stops every thread for its own bookkeeping, far
    // more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr double sleepLimitMilliseconds = 2000.0;
#else
    static constexpr double sleepLimitMilliseconds = 100.0;
#endif
    double longestSleepMilliseconds() const
    {
        return longestSleep;
    }

    // For the failure's message: the longest block, waits for a processor included.
    std::string describe() const
    {
        return "the longest block asleep for " + std::to_string (longestSleep.load()) + " ms, the longest block "
               + std::to_string (longestBlock.load()) + " ms in all";
    }

private:
    void run()
    {
        auto& parameters = plugin.get().getParameters();
        juce::Random random (15);
        const ThreadClock clock;

        while (! stopping)
        {
            const auto block = numBlocks.load();
            juce::MidiBuffer midi;
            const auto note = 60 + (block / 8) % 12;

            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            else if (block % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            if (automate)
                parameters[block % 6]->setValue (random.nextBool() ? 1.0f : 0.0f);

            if (! controllers.empty())
            {
                const auto controller = controllers[(size_t) random.nextInt ((int) controllers.size())];
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, random.nextBool() ? 127 : random.nextInt (128)), 1);
            }

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto before = clock.read();
            plugin.process (midi);
            longestSleep = juce::jmax (longestSleep.load(), ThreadClock::asleep (before, clock.read()));
            longestBlock = juce::jmax (longestBlock.load(), juce::Time::getMillisecondCounterHiRes() - start);
            ++numBlocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    HostedPlugin& plugin;
    const bool automate;
    const std::vector<int> controllers;
    std::atomic<bool> stopping { false };
    std::atomic<int> numBlocks { 0 };
    std::atomic<double> longestSleep { 0.0 }, longestBlock { 0.0 };
    std::thread thread { [this] { run(); } };
};

// Each note plays and selects its own pad, which draws a new chord type and new voice octaves for
// each chord and repeats its voices; each chord draws a new scale and root, and controller 20
// turns the global octave.
void randomiseWhilePlaying (HostedPlugin& plugin)
{
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    auto* model = state->getChildByName ("chordsModel");
    auto* scale = model != nullptr ? model->getChildByName ("scale") : nullptr;
    auto* chords = model != nullptr ? model->getChildByName ("chords") : nullptr;
    ASSERT_TRUE (scale != nullptr && chords != nullptr);

    model->setAttribute ("singleChordModeActive", 0);
    scale->setAttribute ("retriggerScaleActive", 1);
    scale->setAttribute ("retriggerRootScaleActive", 1);

    for (auto* chord : chords->getChildIterator())
        for (auto flag : { "retriggerChordTypeActive", "retriggerOctActive", "repeaterActive" })
            chord->setAttribute (flag, 1);

    setMidiMappings (*state, { { "Global_Octave", 20 } });
    plugin.setPluginState (*state);
}

size_t heapInUse() { return mallinfo2().uordblks; }

// The switches back at their defaults, the instance plays a chord for a note (in the block of
// the note: rendered offline, it waits for what the message thread still holds).
void expectItStillPlays (HostedPlugin& plugin)
{
    plugin.setRendering (HostedPlugin::Rendering::offline);
    for (auto* parameter : plugin.get().getParameters())
        parameter->setValue (parameter->getDefaultValue());

    plugin.process (juce::MidiBuffer());
    int notesOn = 0;

    for (auto& [position, message] : eventsOf (plugin.process ({ { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0 } })))
        notesOn += message.isNoteOn() ? 1 : 0;

    EXPECT_GE (notesOn, 3);
}
} // namespace

// Nothing the editor makes outlives it: after the caches have filled, two hundred more opens
// leave the heap where it was (JUCE's leak detector, where built in, speaks at exit, and the
// test program fails on it).
TEST (HostedEditorStress, OpensAndClosesTwoHundredTimesWhileBlocksRun)
{
    HostedPlugin plugin;
    AudioThread audio (plugin, false);
    constexpr int warmUp = 20, opens = 200;
    size_t heapAfterWarmUp = 0;

    for (int i = 0; i < warmUp + opens; ++i)
    {
        {
            HostedEditorWindow shown (plugin.get(), i % 25 == 0 ? HostedEditorWindow::Wait::untilPainted
                                                                : HostedEditorWindow::Wait::untilShown);
            ASSERT_TRUE (shown.editor().isShowing()) << "open " << i;
        }

        if (i == warmUp)
        {
            pumpHostUntilNothingPending();
            heapAfterWarmUp = heapInUse();
        }
    }

    pumpHostUntilNothingPending();
    const auto growth = (double) heapInUse() - (double) heapAfterWarmUp;
    EXPECT_LT (growth, 2.0e6) << "bytes still in use after " << opens << " more opens";
    EXPECT_TRUE (pumpHostUntil ([&audio] { return audio.blocks() > 100; }, hostedEditorLimit)) << "the audio thread was held up";
    audio.stop();
    EXPECT_LT (audio.longestSleepMilliseconds(), AudioThread::sleepLimitMilliseconds) << "a block waited for the editor: " << audio.describe();
    expectItStillPlays (plugin);
}

TEST (HostedEditorStress, AnEditorOpenedWhileProcessingFollowsAutomationAndTakesInput)
{
    if (! xdotool::available())
        GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";

    HostedPlugin plugin;
    AudioThread audio (plugin, true);

    {
        HostedEditorWindow shown (plugin.get());

        for (auto point : { at::settingsButton, at::settingsClose, at::colourBarButton, at::diceColours, at::colourBarButton,
                            at::presetName, at::browserClose, at::pad1 })
            shown.clickWhilePlaying (point);

        EXPECT_TRUE (pumpHostUntil ([&audio] { return audio.blocks() > 50; }, hostedEditorLimit)) << "the audio thread was held up";
    }

    audio.stop();
    EXPECT_LT (audio.longestSleepMilliseconds(), AudioThread::sleepLimitMilliseconds) << "a block waited for the editor: " << audio.describe();
    expectItStillPlays (plugin);
}

// The blocks change what the open editor shows (pads drawn pressed and selected, chord types,
// the scale and its root, the global octave, the voices' lights and the repeater's progress)
// while the editor draws it: the plug-in keeps playing, and a ThreadSanitizer build sees no
// race between the two threads.
TEST (HostedEditorStress, AnOpenEditorFollowsWhatTheBlocksRandomise)
{
    HostedPlugin plugin;
    randomiseWhilePlaying (plugin);
    AudioThread audio (plugin, false, { 20 });

    {
        HostedEditorWindow shown (plugin.get());
        EXPECT_TRUE (pumpHostUntil ([&] { return audio.blocks() > 400; }, 120000)) << "the audio thread was held up";
    }

    audio.stop();
    EXPECT_LT (audio.longestSleepMilliseconds(), AudioThread::sleepLimitMilliseconds) << "a block waited for the editor: " << audio.describe();

    // The chords drew new scales (else the editor had nothing to follow).
    const auto state = plugin.getPluginState();
    const auto* scale = state != nullptr ? state->getChildByName ("chordsModel")->getChildByName ("scale") : nullptr;
    ASSERT_NE (scale, nullptr);
    EXPECT_TRUE (scale->getIntAttribute ("scaleIndex") != 0 || scale->getIntAttribute ("rootScaleNote") != 0);
    expectItStillPlays (plugin);
}

// MIDI-learned commands and knobs edit the pads and voices from the blocks (roots, mapped notes,
// gospel, the repeater and a voice's repeats, the bass retrigger, chord types, new pads, a global
// randomisation) while the open editor shows them: the blocks are never held up, and a
// ThreadSanitizer build sees no race between the two threads (the editor copies what it shows
// of the pads under the model lock and works from the copy).
TEST (HostedEditorStress, AnOpenEditorFollowsWhatMidiLearnedControllersEdit)
{
    HostedPlugin plugin;
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);
    const auto padsBefore = state->getChildByName ("chordsModel")->toString();

    std::vector<std::pair<juce::String, int>> mappings;
    std::vector<int> controllers;

    for (auto name : { "Root", "Map", "gospel", "repeater_Active", "repeater_Voice_Active_0", "retrigger_Bass_Note",
                       "random_chord_type", "auto_Generate_Chords", "global_Random" })
    {
        controllers.push_back (20 + (int) controllers.size());
        mappings.emplace_back (name, controllers.back());
    }

    setMidiMappings (*state, mappings);
    plugin.setPluginState (*state);
    AudioThread audio (plugin, false, controllers);

    {
        HostedEditorWindow shown (plugin.get());
        EXPECT_TRUE (pumpHostUntil ([&] { return audio.blocks() > 400; }, 120000)) << "the audio thread was held up";
    }

    audio.stop();
    EXPECT_LT (audio.longestSleepMilliseconds(), AudioThread::sleepLimitMilliseconds) << "a block waited for the editor: " << audio.describe();
    const auto after = plugin.getPluginState();
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after->getChildByName ("chordsModel")->toString(), padsBefore) << "the controllers edited nothing";
}
