#include "app/KrProcessor.h"
#include "engine/tables/KrMessageThreadPump.h"
#include "support/FullPostQueue.h"
#include "support/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <thread>

namespace
{
juce::MidiDeviceInfo device (const juce::String& name, const juce::String& id) { return { name, id }; }

// Stand-in for the system's MIDI devices: lists that the test edits, and outputs that log
// what is done to them.
struct FakeDevices
{
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::StringArray refused; // identifiers that fail to open
    juce::StringArray log;
    std::vector<juce::MidiMessage> sent;

    struct Output : KrMidiManager::Output
    {
        Output (FakeDevices& d, juce::String i) : devices (d), id (std::move (i)) {}
        ~Output() override { devices.log.add ("close " + id); }
        void startBackgroundThread() override { devices.log.add ("start " + id); }
        void stopBackgroundThread() override { devices.log.add ("stop " + id); }
        void sendBlockOfMessagesNow (const juce::MidiBuffer& block) override
        {
            for (const auto event : block)
                devices.sent.push_back (event.getMessage());
        }

        FakeDevices& devices;
        juce::String id;
    };

    KrMidiManager::DeviceAccess access()
    {
        return { [this] { return inputs; },
                 [this] { return outputs; },
                 [this] (const juce::String& id) -> std::unique_ptr<KrMidiManager::Output> {
                     log.add ("open " + id);
                     if (refused.contains (id))
                         return {};
                     return std::make_unique<Output> (*this, id);
                 } };
    }
};

struct Events : KrMidiManager::Listener
{
    void midiInputsChanged() override { log.add ("inputs"); }
    void midiSettingsLoaded() override { log.add ("loaded"); }
    void outputDeviceChanged() override { log.add ("closed"); }
    void outputDeviceListChanged() override { log.add ("opened"); }
    void outputChannelChanged (int channel) override { log.add ("channel " + juce::String (channel)); }

    juce::StringArray take() { return std::exchange (log, {}); }
    juce::StringArray log;
};

juce::StringArray strings (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (auto* s : items)
        result.add (s);
    return result;
}

// A MIDI manager on fake devices, owned by a real processor's manager (for the callback lock).
struct MidiManagerTest : ::testing::Test
{
    std::unique_ptr<KrMidiManager> make (bool standalone)
    {
        auto m = std::make_unique<KrMidiManager> (processor.getManager(), devices.access(), standalone);
        m->addListener (&events);
        return m;
    }

    juce::StringArray takeDeviceLog() { return std::exchange (devices.log, {}); }

    KrProcessor processor;
    FakeDevices devices;
    Events events;
};
} // namespace

TEST_F (MidiManagerTest, PollReplacesTheInputListOnlyWhenItChangedAndIsNotEmpty)
{
    devices.inputs = { device ("Keys", "1"), device ("Pads", "2") };
    devices.outputs = { device ("Synth", "9") };
    auto midi = make (true);
    EXPECT_TRUE (midi->isTimerRunning());
    EXPECT_EQ (midi->getTimerInterval(), KrMidiManager::pollIntervalMs);

    midi->timerCallback();
    EXPECT_TRUE (events.take().isEmpty());

    devices.inputs = { device ("Pads", "2"), device ("Keys", "1") }; // same devices, new order
    midi->timerCallback();
    midi->timerCallback();
    EXPECT_EQ (events.take(), strings ({ "inputs" }));
    EXPECT_EQ (midi->getMidiInputs(), devices.inputs);

    const auto lastGood = devices.inputs;
    devices.inputs.clear();
    midi->timerCallback();
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_EQ (midi->getMidiInputs(), lastGood);

    devices.inputs = { device ("Keys", "1-renamed") };
    devices.outputs.add (device ("Late synth", "10")); // outputs are read once
    midi->timerCallback();
    EXPECT_EQ (events.take(), strings ({ "inputs" }));
    EXPECT_EQ (midi->getMidiOutputs().size(), 1);

    EXPECT_FALSE (make (false)->isTimerRunning());
    EXPECT_FALSE (processor.getManager().getMidiManager().isTimerRunning()); // tests run as a host
}

// A MIDI output device may take a while to open or close: the blocks (which hold the callback
// lock) never wait for it. Here a "block" holds the lock while the output is chosen.
TEST_F (MidiManagerTest, ChoosingTheOutputNeverWaitsForABlock)
{
    devices.outputs = { device ("A", "a"), device ("B", "b") };
    auto midi = make (true);
    testing_support::LockHeldElsewhere block (processor.getCallbackLock());
    juce::WaitableEvent chosen;

    std::thread settings ([&] {
        midi->setOutputConnectionDevice (1);
        midi->setOutputConnectionDevice (2);
        midi->setOutputConnectionChannel (5);
        midi->setOutputConnectionDevice (0);
        chosen.signal();
    });

    EXPECT_TRUE (chosen.wait (30000)) << "the output waited for the block";
    block.release();
    settings.join();
    EXPECT_EQ (takeDeviceLog(), strings ({ "open a", "start a", "stop a", "open b", "close a", "start b", "stop b", "close b" }));
    EXPECT_EQ (midi->getOutputConnectionChannel(), 5);
}

TEST_F (MidiManagerTest, OutputOpensClosesAndSwitchesInOrderAndReopensARepeatedChoice)
{
    devices.outputs = { device ("A", "a"), device ("B", "b"), device ("C", "c") };
    devices.refused.add ("c");
    auto midi = make (true);

    midi->setOutputConnectionDevice (1);
    EXPECT_EQ (takeDeviceLog(), strings ({ "open a", "start a" }));
    EXPECT_EQ (events.take(), strings ({ "opened" }));
    EXPECT_EQ (midi->getOutputConnectionDevice(), device ("A", "a"));

    midi->setOutputConnectionDevice (2);
    EXPECT_EQ (takeDeviceLog(), strings ({ "stop a", "open b", "close a", "start b" }));
    EXPECT_EQ (events.take(), strings ({ "opened" }));

    // The open device chosen again is opened anew before the old output closes: a device that
    // went away and came back is connected again.
    midi->setOutputConnectionDevice (2);
    EXPECT_EQ (takeDeviceLog(), strings ({ "stop b", "open b", "close b", "start b" }));
    EXPECT_EQ (events.take(), strings ({ "opened" }));
    EXPECT_TRUE (midi->isOutputOpen());

    midi->setOutputConnectionDevice (3); // refuses to open: nothing stays open
    EXPECT_EQ (takeDeviceLog(), strings ({ "stop b", "open c", "close b" }));
    EXPECT_EQ (events.take(), strings ({ "closed" }));
    EXPECT_FALSE (midi->isOutputOpen());
    EXPECT_EQ (midi->getOutputConnectionDevice(), juce::MidiDeviceInfo());

    for (int number : { 0, -1, 4 })
    {
        midi->setOutputConnectionDevice (1);
        takeDeviceLog();
        events.take();
        midi->setOutputConnectionDevice (number);
        EXPECT_EQ (takeDeviceLog(), strings ({ "stop a", "close a" })) << number;
        EXPECT_EQ (events.take(), strings ({ "closed" })) << number;
        EXPECT_EQ (midi->getOutputConnectionDevice(), juce::MidiDeviceInfo()) << number;
    }

    midi->setOutputConnectionDevice (0); // already closed: still reported
    EXPECT_EQ (events.take(), strings ({ "closed" }));

    auto hosted = make (false);
    hosted->setOutputConnectionDevice (1);
    EXPECT_TRUE (takeDeviceLog().isEmpty());
    EXPECT_TRUE (events.take().isEmpty());
}

TEST_F (MidiManagerTest, OutputChannelIsStoredInRangeAndReportedOnEveryCall)
{
    auto midi = make (false); // works the same in a host
    for (auto [given, stored] : { std::pair { 5, 5 }, { 5, 5 }, { 16, 16 }, { 0, 1 }, { 17, 1 }, { -3, 1 } })
    {
        midi->setOutputConnectionChannel (given);
        EXPECT_EQ (midi->getOutputConnectionChannel(), stored) << given;
        EXPECT_EQ (events.take(), strings ({ ("channel " + juce::String (stored)).toRawUTF8() })) << given;
    }

    // From another thread the call is posted and reports the channel stored at delivery.
    std::thread worker ([&] { midi->setOutputConnectionChannel (3); midi->setOutputConnectionChannel (9); });
    worker.join();
    EXPECT_TRUE (events.log.isEmpty());
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return events.log.size() == 2; }));
    EXPECT_EQ (events.take(), strings ({ "channel 9", "channel 9" }));
}

TEST_F (MidiManagerTest, SettingsRoundTripThroughXml)
{
    devices.outputs = { device ("A", "a"), device ("B", "b") };
    juce::XmlElement settings ("Midi");
    settings.setAttribute ("input-channel", 4);
    settings.createNewChildElement ("Outputs")->setAttribute ("output-device", "B");
    settings.getChildByName ("Outputs")->setAttribute ("output-channel", 7);

    auto midi = make (true);
    midi->loadFromXml (&settings, false);
    EXPECT_EQ (events.take(), strings ({ "opened", "channel 7", "loaded", "loaded" }));
    EXPECT_EQ (midi->getMidiInputChannel(), 4);
    EXPECT_EQ (midi->getOutputConnectionDevice(), device ("B", "b"));

    juce::XmlElement saved ("Midi");
    saved.createNewChildElement ("Other");
    midi->saveToXml (&saved);
    EXPECT_EQ (saved.getIntAttribute ("input-channel", -1), 4);
    ASSERT_EQ (saved.getNumChildElements(), 2);
    const auto* outputs = saved.getChildElement (1); // appended after existing children
    EXPECT_EQ (outputs->getTagName(), "Outputs");
    EXPECT_EQ (outputs->getStringAttribute ("output-device"), "B");
    EXPECT_EQ (outputs->getIntAttribute ("output-channel"), 7);

    auto reloaded = make (true);
    reloaded->loadFromXml (&saved, false);
    EXPECT_EQ (reloaded->getOutputConnectionDevice(), device ("B", "b"));
    EXPECT_EQ (reloaded->getOutputConnectionChannel(), 7);

    // A preset sets the input channel only.
    events.take();
    settings.setAttribute ("input-channel", 2);
    auto fresh = make (true);
    fresh->loadFromXml (&settings, true);
    EXPECT_EQ (events.take(), strings ({ "loaded" }));
    EXPECT_EQ (fresh->getMidiInputChannel(), 2);
    EXPECT_FALSE (fresh->isOutputOpen());

    // With no output open the device name is written empty; a host writes the input channel only.
    juce::XmlElement closed ("Midi"), hosted ("State");
    fresh->saveToXml (&closed);
    EXPECT_EQ (closed.getChildByName ("Outputs")->getStringAttribute ("output-device", "x"), "");
    make (false)->saveToXml (&hosted);
    EXPECT_EQ (hosted.getNumChildElements(), 0);
    EXPECT_TRUE (hosted.hasAttribute ("input-channel"));

    // Nothing happens for a null element or one without attributes.
    events.take();
    juce::XmlElement bare ("Midi");
    bare.createNewChildElement ("Outputs")->setAttribute ("output-device", "A");
    fresh->loadFromXml (&bare, false);
    fresh->loadFromXml (nullptr, false);
    EXPECT_TRUE (events.take().isEmpty());
    EXPECT_FALSE (fresh->isOutputOpen());
}

TEST_F (MidiManagerTest, OutsideSettingsAreRangeCheckedAndUnknownDevicesLeaveTheOutputAlone)
{
    devices.outputs = { device ("Twin", "t1"), device ("Twin", "t2"), device ("Other", "o") };
    auto midi = make (true);

    struct Case
    {
        const char* inputChannel;
        int storedInput;
        const char* outputChannel;
        int storedOutput;
    };
    for (const auto& c : { Case { "16", 16, "12", 12 }, Case { "99", 0, "0", 1 }, Case { "-5", 0, "1000000", 1 },
                           Case { "abc", 0, "-2147483648", 1 }, Case { "3x", 3, "", 1 } })
    {
        juce::XmlElement e ("Midi");
        e.setAttribute ("input-channel", c.inputChannel);
        auto* outputs = e.createNewChildElement ("Outputs");
        outputs->setAttribute ("output-device", "Unplugged");
        outputs->setAttribute ("output-channel", c.outputChannel);
        midi->loadFromXml (&e, false);
        EXPECT_EQ (midi->getMidiInputChannel(), c.storedInput) << c.inputChannel;
        EXPECT_EQ (midi->getOutputConnectionChannel(), c.storedOutput) << c.outputChannel;
    }
    EXPECT_TRUE (takeDeviceLog().isEmpty());

    // Equal names: each match is opened in turn, the last one stays open.
    juce::XmlElement twins ("Midi");
    twins.setAttribute ("input-channel", 0);
    twins.createNewChildElement ("Outputs")->setAttribute ("output-device", "Twin");
    midi->loadFromXml (&twins, false);
    EXPECT_EQ (takeDeviceLog(), strings ({ "open t1", "start t1", "stop t1", "open t2", "close t1", "start t2" }));
    EXPECT_EQ (midi->getOutputConnectionDevice(), device ("Twin", "t2"));
}

TEST_F (MidiManagerTest, OnScreenKeyboardNotesAreMergedIntoTheBlock)
{
    auto midi = make (false);
    auto& keyboard = midi->getKeyboardState();
    keyboard.noteOn (1, 64, 0.5f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer block;
    midi->processKeyboardState (empty, block);
    EXPECT_TRUE (block.isEmpty()); // kept for a block that has room

    juce::AudioBuffer<float> audio (2, 256);
    block.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 10);
    midi->processKeyboardState (audio, block);

    std::vector<std::pair<int, int>> notes; // note number, sample position
    for (const auto event : block)
        notes.emplace_back (event.getMessage().getNoteNumber(), event.samplePosition);
    EXPECT_EQ (notes, (std::vector<std::pair<int, int>> { { 64, 0 }, { 60, 10 } }));

    // The block's own notes reach the keyboard, from the message thread.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return keyboard.isNoteOn (2, 60); }));

    block.clear();
    midi->processKeyboardState (audio, block);
    EXPECT_TRUE (block.isEmpty()); // merged once only
}

// The keys show the blocks' notes, but a key held down on the screen stays down until it is let
// go there, also when a block's note lets the same key go meanwhile (the host's input, or all
// notes off): its release is what ends the note it plays.
TEST_F (MidiManagerTest, AKeyHeldOnTheScreenIsReleasedFromTheScreenWhateverTheBlocksShow)
{
    auto midi = make (false);
    auto& keyboard = midi->getKeyboardState();
    juce::AudioBuffer<float> audio (2, 64);

    for (const auto& release : { juce::MidiMessage::noteOff (1, 50), juce::MidiMessage::allNotesOff (1) })
    {
        SCOPED_TRACE (release.getDescription().toStdString());
        keyboard.noteOn (1, 50, 0.8f);
        juce::MidiBuffer block;
        block.addEvent (release, 0);
        midi->processKeyboardState (audio, block);
        KrMessageThreadPump::getShared()->drainAll();
        EXPECT_TRUE (keyboard.isNoteOn (1, 50)) << "the key went up under the finger";

        keyboard.noteOff (1, 50, 0.0f);
        block.clear();
        midi->processKeyboardState (audio, block);
        ASSERT_EQ (block.getNumEvents(), 1);
        EXPECT_TRUE ((*block.begin()).getMessage().isNoteOff()) << "the release from the screen never came";
    }
}

// A block whose post to show its notes found the queue full (the message thread overloaded)
// leaves them for the next block's post: the keys show them, and those of later blocks.
TEST_F (MidiManagerTest, TheKeysShowTheNotesOfABlockWhosePostFoundNoRoom)
{
    using testing_support::asBlockOnItsOwnThread;
    auto midi = make (false);
    auto& keyboard = midi->getKeyboardState();
    auto& pump = *KrMessageThreadPump::getShared();
    juce::AudioBuffer<float> audio (2, 64);

    const auto playBlock = [&] (std::optional<int> note) {
        asBlockOnItsOwnThread ([&] {
            juce::MidiBuffer block;
            if (note)
                block.addEvent (juce::MidiMessage::noteOn (1, *note, (juce::uint8) 100), 3);
            midi->processKeyboardState (audio, block);
        });
    };

    {
        const testing_support::FullPostQueue full;
        const auto dropped = pump.getCallsDroppedFromBlocks();
        playBlock (60);
        ASSERT_GT (pump.getCallsDroppedFromBlocks(), dropped) << "the block's post found room";
        pump.drainAll(); // the message thread catches up with its overload
    }

    EXPECT_FALSE (keyboard.isNoteOn (1, 60));
    playBlock (std::nullopt);
    pump.drainAll();
    EXPECT_TRUE (keyboard.isNoteOn (1, 60)) << "shown by the next block's post";

    playBlock (62);
    pump.drainAll();
    EXPECT_TRUE (keyboard.isNoteOn (1, 62)) << "later blocks are shown again";
}

// With no block to take them (no audio device, or a host that stopped processing), the keys
// played on the screen fill the queue: whatever it drops, every press it let through is let go
// when blocks come again, and the keys play again after that.
TEST_F (MidiManagerTest, KeysPlayedWhileNoBlockRunsLeaveNoNoteOn)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::MidiKeyboardState&)> play;
    };

    const Case cases[] = {
        { "presses and releases in turn",
          [] (juce::MidiKeyboardState& keys) {
              for (int i = 0; i < 600; ++i)
              {
                  keys.noteOn (1, 20 + i % 80, 0.8f);
                  keys.noteOff (1, 20 + i % 80, 0.0f);
              }
          } },
        { "every key held, then every key let go",
          [] (juce::MidiKeyboardState& keys) {
              for (int channel = 1; channel <= 3; ++channel)
                  for (int note = 0; note < 128; ++note)
                      keys.noteOn (channel, note, 0.8f);
              keys.allNotesOff (0);
          } },
        { "rolling three-key chords",
          [] (juce::MidiKeyboardState& keys) {
              for (int i = 0; i < 500; ++i)
              {
                  keys.noteOn (2, 30 + i % 60, 0.7f);
                  if (i >= 2)
                      keys.noteOff (2, 30 + (i - 2) % 60, 0.0f);
              }
              keys.allNotesOff (2);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto midi = make (false);
        auto& keyboard = midi->getKeyboardState();
        c.play (keyboard);

        std::map<std::pair<int, int>, bool> sounding; // channel and note: on
        int presses = 0;
        juce::AudioBuffer<float> audio (2, 64);

        const auto playBlocks = [&] {
            for (int b = 0; b < 4; ++b)
            {
                juce::MidiBuffer block;
                midi->processKeyboardState (audio, block);

                for (const auto event : block)
                {
                    const auto message = event.getMessage();
                    const auto key = std::make_pair (message.getChannel(), message.getNoteNumber());

                    if (message.isNoteOn())
                    {
                        ++presses;
                        sounding[key] = true;
                    }
                    else if (message.isNoteOff())
                    {
                        sounding[key] = false;
                    }
                }
            }
        };

        playBlocks();
        EXPECT_GT (presses, 0);

        juce::StringArray leftOn;
        for (const auto& [key, on] : sounding)
            if (on)
                leftOn.add (juce::String (key.first) + "/" + juce::String (key.second));
        EXPECT_TRUE (leftOn.isEmpty()) << "left on (channel/note): " << leftOn.joinIntoString (" ");

        // The queue has room again: a key played now reaches the next block, and is let go.
        presses = 0;
        keyboard.noteOn (1, 64, 0.8f);
        keyboard.noteOff (1, 64, 0.0f);
        playBlocks();
        EXPECT_EQ (presses, 1);
        EXPECT_FALSE (sounding[std::make_pair (1, 64)]);
        KrMessageThreadPump::getShared()->drainAll();
    }
}

TEST_F (MidiManagerTest, BlocksGoToTheOpenOutputOnly)
{
    devices.outputs = { device ("A", "a") };
    auto midi = make (true);
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 100);
    block.addEvent (juce::MidiMessage::noteOff (1, 48), 3);

    midi->sendToOutputConnection (block); // nothing open
    midi->setOutputConnectionDevice (1);
    midi->sendToOutputConnection ({});
    midi->sendToOutputConnection (block);
    ASSERT_EQ (devices.sent.size(), 2u);
    EXPECT_TRUE (devices.sent[0].isNoteOff());
    EXPECT_TRUE (devices.sent[1].isNoteOn());
    EXPECT_EQ (devices.sent[1].getNoteNumber(), 60);

    midi->setOutputConnectionDevice (0);
    midi->sendToOutputConnection (block);
    make (false)->sendToOutputConnection (block);
    EXPECT_EQ (devices.sent.size(), 2u);
}

TEST_F (MidiManagerTest, OpensARealAlsaOutputWhereTheSequencerExists)
{
    if (! juce::File ("/dev/snd/seq").exists())
        GTEST_SKIP() << "no ALSA sequencer on this machine";

    KrMidiManager midi (processor.getManager(), KrMidiManager::DeviceAccess::system(), true);
    midi.stopTimer();
    if (midi.getMidiOutputs().isEmpty())
        GTEST_SKIP() << "the ALSA sequencer lists no output";

    midi.setOutputConnectionDevice (1);
    ASSERT_TRUE (midi.isOutputOpen());
    EXPECT_EQ (midi.getOutputConnectionDevice(), midi.getMidiOutputs().getFirst());

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);
    block.addEvent (juce::MidiMessage::noteOff (1, 60), 1);
    midi.sendToOutputConnection (block);

    midi.setOutputConnectionDevice (1);
    EXPECT_TRUE (midi.isOutputOpen());
    midi.setOutputConnectionDevice (0);
    EXPECT_FALSE (midi.isOutputOpen());
}
