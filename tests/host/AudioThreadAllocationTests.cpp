// The host's audio thread never waits for the allocator inside the plug-in: from the first block
// after the host activates an instance, `process` allocates nothing, whatever the blocks carry.
// An allocation there can wait on the allocator's lock while another thread (the host freeing a
// removed instance) holds it.
//
// The audio thread here has run the plug-in before, as a host's thread running an instance
// already does: a thread's very first call into the module allocates the module's thread-local
// storage (the dynamic loader does, once per thread and module), which only a module built for
// the static TLS model would not, and such a module may fail to load.
#include "host/HostedPlugin.h"
#include "host/Vst3ProcessCalls.h"
#include "support/AllocationCounter.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST (HostedVst3AudioThread, AllocatesNothingInsideProcessFromTheFirstBlockOn)
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 64;
    constexpr int numBlocks = 10000;

    HostedPlugin earlier (sampleRate, blockSize);

    // C major, with learned controls that act in the block: the next scale root, the global
    // octave and bypass.
    HostedPlugin plugin (sampleRate, blockSize);
    auto state = plugin.getPluginState();
    ASSERT_NE (state, nullptr);

    if (auto* scale = state->getChildByName ("chordsModel") != nullptr ? state->getChildByName ("chordsModel")->getChildByName ("scale") : nullptr)
        scale->setAttribute ("scaleIndex", 1);

    const std::vector<std::pair<juce::String, int>> learned { { "load_Next_Scale_root", 26 }, { "Global_Octave", 25 }, { "bypass", 27 } };
    setMidiMappings (*state, learned);
    ASSERT_TRUE (plugin.setPluginStateAndTakeTheRestart (*state));

    Vst3ProcessCalls calls (plugin.get(), sampleRate, blockSize);
    std::vector<Steinberg::Vst::ParamID> switches;

    for (auto* title : { "RETRIGGER SCALE", "RETRIGGER SCALE ROOT", "SINGLE CHORD MODE", "SELECT PAD FROM MIDI", "SHOW SCALE KEYBOARD", "PLAY PAD WHEN SELECTED" })
        switches.push_back (calls.parameterId (title));

    int allocations = 0, blocksThatAllocated = 0, firstThatAllocated = -1, eventsOut = 0;

    std::thread audio ([&] {
        earlier.process (juce::MidiBuffer());
        juce::Random random (62);
        std::vector<int> down;
        int pressed = -1; // a learned controller held down

        for (int block = 0; block < numBlocks; ++block)
        {
            if (! down.empty() && random.nextInt (4) == 0)
            {
                const auto at = random.nextInt ((int) down.size());
                calls.addNoteOff (down[(size_t) at], random.nextInt (blockSize));
                down.erase (down.begin() + at);
            }

            if (down.size() < 4 && random.nextInt (3) == 0)
            {
                const auto note = 48 + random.nextInt (25);

                if (std::find (down.begin(), down.end(), note) == down.end())
                {
                    calls.addNoteOn (note, 0.5f + random.nextFloat() * 0.5f, random.nextInt (blockSize));
                    down.push_back (note);
                }
            }

            if (random.nextInt (40) == 0)
                calls.addParameterValue (switches[(size_t) random.nextInt ((int) switches.size())], random.nextBool() ? 1.0 : 0.0);

            if (pressed >= 0)
            {
                calls.addController (pressed, 0);
                pressed = -1;
            }
            else if (random.nextInt (60) == 0)
            {
                pressed = learned[(size_t) random.nextInt ((int) learned.size())].second;
                calls.addController (pressed, 127);
            }

            int allocated = 0;
            eventsOut += calls.process ([&allocated] (auto&& call) {
                allocation_counter::start();
                call();
                allocated = allocation_counter::stop();
            });

            if (allocated > 0)
            {
                allocations += allocated;
                ++blocksThatAllocated;

                if (firstThatAllocated < 0)
                    firstThatAllocated = block;
            }
        }

        for (const auto note : down)
            calls.addNoteOff (note, 0);

        eventsOut += calls.process();
    });
    audio.join();

    EXPECT_EQ (allocations, 0) << "in " << blocksThatAllocated << " of " << numBlocks << " blocks, the first of them block " << firstThatAllocated;
    EXPECT_GT (eventsOut, numBlocks / 10) << "the session played almost nothing";
}
