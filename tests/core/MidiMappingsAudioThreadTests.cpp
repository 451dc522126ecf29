#include "MidiMappingsTestSupport.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "support/AllocationCounter.h"
#include "support/FullPostQueue.h"
#include "support/TestSupport.h"
#include <atomic>
#include <functional>
#include <future>
#include <thread>

using namespace midi_learn_testing;

namespace
{
// Runs the work on a thread of its own, as a host's audio thread would.
template <typename Work>
void onAudioThread (Work&& work)
{
    std::thread audio (std::forward<Work> (work));
    audio.join();
}
} // namespace

TEST_F (MidiLearnFixture, ALearnTakenInABlockActsThereAndIsStoredByTheMessageThread)
{
    map ("gospel", 5);
    mappings.learnMidiAssignment ("gospel");

    onAudioThread ([this] { mappings.processMidi (controller (30, 127)); });
    EXPECT_TRUE (model.getCurrentPad().gospelActive) << "the learnt press acted in its block";
    EXPECT_EQ (mappings.getMidiAssignment ("gospel"), 5) << "not stored yet";

    // Until the message thread stores it, later blocks already follow the new controller and
    // no longer the old one, and nothing is learnt twice.
    onAudioThread ([this] {
        mappings.processMidi (controller (5, 127));
        mappings.processMidi (controller (31, 127));
        mappings.processMidi (controller (30, 127));
    });
    EXPECT_FALSE (model.getCurrentPad().gospelActive);

    drainPostedCalls();
    EXPECT_EQ (mappings.getMappings(), (std::map<juce::String, int> { { "gospel", 30 } }));
    EXPECT_EQ (log.events, (juce::StringArray { "learn 1 gospel", "learn 0 gospel", "gospel mapped to 30 CC" }));

    onAudioThread ([this] { mappings.processMidi (controller (30, 127)); });
    EXPECT_TRUE (model.getCurrentPad().gospelActive);
}

TEST_F (MidiLearnFixture, ALearnStoppedBeforeTheMessageThreadGetsItIsDropped)
{
    mappings.learnMidiAssignment ("gospel");
    onAudioThread ([this] { mappings.processMidi (controller (30, 0)); });
    mappings.stopLearn();
    drainPostedCalls();
    EXPECT_TRUE (mappings.getMappings().empty());
    EXPECT_EQ (log.events, (juce::StringArray { "learn 1 gospel", "learn 0 gospel" }));
}

TEST_F (MidiLearnFixture, ActionsThatMayWaitRunLaterOnTheMessageThreadAndBypassAtOnce)
{
    map ("info", 40);
    map ("show_Presets_Panel", 40);
    map ("bypass", 41);

    onAudioThread ([this] { mappings.processMidi (controller (40, 127)); });
    EXPECT_EQ (manager.extraPanel, KrExtraPanel::none);
    EXPECT_FALSE (manager.showLibraryPanel);

    drainPostedCalls();
    EXPECT_EQ (manager.extraPanel, KrExtraPanel::info);
    EXPECT_TRUE (manager.showLibraryPanel);

    onAudioThread ([this] { mappings.processMidi (controller (41, 127)); });
    EXPECT_TRUE (manager.bypassActive);
}

// A block's post that found the queue full (the message thread overloaded) leaves nothing
// waiting for it: the next block posts again, what the dropped post was for happens then, in
// order, and the actions that run in the block do so again in their block.
TEST_F (MidiLearnFixture, WhatABlockCouldNotPostIsPostedByTheNextBlock)
{
    using testing_support::asBlockOnItsOwnThread;

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        int controller;
        std::function<void()> expectCaughtUp;
    };

    const Case cases[] = {
        { "a posted action and an in-block one behind it",
          [&] {
              map ("info", 40);
              map ("Root", 40);
          },
          40,
          [&] {
              EXPECT_EQ (manager.extraPanel, KrExtraPanel::info);
              EXPECT_EQ (model.getCurrentPad().padRoot, 127);
          } },
        { "a learn", [&] { mappings.learnMidiAssignment ("gospel"); }, 30,
          [&] {
              EXPECT_EQ (mappings.getMidiAssignment ("gospel"), 30);
              EXPECT_TRUE (log.events.contains ("gospel mapped to 30 CC"));
          } },
    };

    map ("Map", 42);
    auto& pump = *KrMessageThreadPump::getShared();
    int mappedNote = 50;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.setUp();

        {
            const testing_support::FullPostQueue full;
            const auto dropped = pump.getCallsDroppedFromBlocks();
            asBlockOnItsOwnThread ([&] { mappings.processMidi (controller (c.controller, 127)); });
            ASSERT_GT (pump.getCallsDroppedFromBlocks(), dropped) << "the block's post found room";
            drainPostedCalls(); // the message thread catches up with its overload
        }

        asBlockOnItsOwnThread ([&] { mappings.processMidi ({}); }); // a block with no controller
        drainPostedCalls();
        c.expectCaughtUp();

        ++mappedNote;
        asBlockOnItsOwnThread ([&] { mappings.processMidi (controller (42, mappedNote)); });
        EXPECT_EQ (model.getCurrentPad().mappedNote, mappedNote) << "acts in its block";
    }
}

//==============================================================================================
// Every action mapped, learning going on and the message thread changing the mappings while
// blocks run: the audio thread's part (reading the table, learning, running the model's actions
// and posting the rest) allocates nothing.
TEST (MidiLearnAudioThread, DispatchAndLearningAllocateNothing)
{
    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    auto& mappings = processor.getManager().getMidiMappingsManager();
    const auto order = KrMidiMappingsManager::getDispatchOrder();

    {
        juce::XmlElement state ("state");
        auto* map = state.createNewChildElement ("midiMappings")->createNewChildElement ("Map");
        for (int i = 0; i < order.size(); ++i)
        {
            auto* entry = map->createNewChildElement ("M");
            entry->setAttribute ("name", order[i]);
            entry->setAttribute ("cc", order[i] == KrIds::bypass ? 100 : i % 48);
        }
        mappings.loadFromXml (&state, false);
    }

    std::atomic<bool> warm { false }, counting { false }, finished { false };
    int allocations = 0;

    std::thread audioThread ([&] {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        const int values[] = { 0, 63, 64, 126, 127, 127 };

        auto runBlock = [&] (int block) {
            midi.clear();
            for (int e = 0; e < 4; ++e)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), random.nextInt (56),
                                                                   values[random.nextInt (6)]),
                               random.nextInt (512));
            if (block % 10 < 2)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 100, 127), 0); // bypass on, then off
            if (block % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);

            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (audio, midi);
        };

        int block = 0;
        for (; block < 300; ++block)
            runBlock (block);

        warm = true;
        while (! counting)
            std::this_thread::yield();

        allocation_counter::start();
        for (int i = 0; i < 2000; ++i)
            runBlock (block++);
        allocations = allocation_counter::stop();
        finished = true;
    });

    // The message thread keeps up with what the blocks post, and meanwhile starts learns (of
    // actions and of a control with none) and clears mappings, so the table is republished
    // while the audio thread reads it.
    int drains = 0;
    while (! finished)
    {
        KrMessageThreadPump::getShared()->drainAll();

        if (warm && ! counting)
            counting = true;

        if (counting && ++drains % 40 == 0)
        {
            const auto& id = drains % 120 == 0 ? KrIds::Attack : order[(drains / 40) % order.size()];
            if (id != KrIds::bypass)
            {
                mappings.learnMidiAssignment (id);
                if (drains % 200 == 0)
                    mappings.clearMidiAssignment (order[(drains / 7) % order.size()]);
            }
        }
    }

    audioThread.join();
    processor.getManager().stopBackgroundJobs(); // preset loads the commands started
    testing_support::pumpMessages (20);

    EXPECT_EQ (allocations, 0);
}

//==============================================================================================
// A preset load job puts its preset in place under the chords model's lock, which a block holds
// while it runs. Preset commands arriving in a block while such a job waits for the lock must not
// wait for the job: the block returns, the job runs after it, and the commands' loads follow from
// the message thread.
TEST (MidiLearnAudioThread, PresetCommandsDuringARunningLoadLetTheBlockReturn)
{
    testing_support::ScratchFolder folder;

    for (auto name : { "Amber", "Bloom", "Cedar" })
    {
        juce::XmlElement preset (KrIds::presetTag);
        preset.setAttribute ("name", name);
        preset.createNewChildElement ("chordsModel");
        ASSERT_TRUE (preset.writeTo (folder / (juce::String (name) + ".krvl")));
    }

    KrProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    auto& manager = processor.getManager();
    auto& library = manager.getLibraryManager();
    library.setLibraryPath (folder.get());
    library.rescanPresets();

    const auto document = mappingDocument ({ { "increment_Preset", "20" }, { "decrement_Preset", "21" } });
    manager.getMidiMappingsManager().loadFromXml (document.get(), false);

    std::promise<void> holding, blockDone, release;
    auto& pool = manager.getThreadPool();

    std::thread audioThread ([&] {
        const juce::ScopedLock sl (processor.getCallbackLock());
        const juce::ScopedLock model (manager.getPutInPlaceLock()); // as a block that is running
        holding.set_value();
        release.get_future().wait(); // the load job is queued meanwhile

        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 2);
        processor.processBlock (audio, midi);
        blockDone.set_value();
    });

    holding.get_future().wait();
    library.loadPresetWithName ("Bloom");
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return pool.getNumJobs() == 1; }, 30000));
    release.set_value();

    // A watchdog for a deadlock, not a speed limit.
    auto done = blockDone.get_future();
    if (done.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the block waited for the load job";
        std::abort();
    }

    audioThread.join();
    EXPECT_TRUE (library.getCurrentPresetName().isEmpty()) << "no load applied inside the block";

    // The job that waited runs now; the commands (next, previous, next) follow from the message
    // thread, and the last one's load wins: "Amber" when they ran before "Bloom" was applied,
    // "Cedar" when after. Waited for, not timed: on a busy machine either may take a while.
    EXPECT_TRUE (testing_support::pumpUntil ([&] {
        const auto name = library.getCurrentPresetName();
        return (name == "Amber" || name == "Cedar") && pool.getNumJobs() == 0;
    },
                                             20000))
        << library.getCurrentPresetName();
}
