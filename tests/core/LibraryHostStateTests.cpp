#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "support/LibraryTestSupport.h"
#include "support/SaturatedPool.h"
#include "support/TestSupport.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// The preset a host state names, as the library and the chord set in place see it.

using testing_support::HeldScans;
using testing_support::LibraryProcessorFixture;

namespace
{
// A chord set told apart from another by its scale root alone.
void setScaleRoot (KrProcessor& processor, int root)
{
    processor.getManager().getChordsModel().setScaleRootNote (root);
}

int scaleRootOf (KrProcessor& processor)
{
    return processor.getManager().getChordsModel().getScale().getRootNote();
}

void writePresetWithRoot (const juce::File& file, const juce::String& name, int root)
{
    KrProcessor source;
    setScaleRoot (source, root);
    const auto document = KrLibraryManager::createPresetDocument (source.getManager(), { name, "A", {}, false });
    ASSERT_TRUE (tables::writeXmlToFile (file, *document));
}

// The host state of an instance whose chord set has that root and whose library names the preset
// (none when empty).
juce::MemoryBlock hostStateWithRoot (int root, const juce::String& presetName)
{
    KrProcessor source;
    setScaleRoot (source, root);

    if (presetName.isNotEmpty())
    {
        juce::XmlElement state ("state");
        state.createNewChildElement ("libraryManager")->setAttribute ("loadedPreset", presetName);
        source.getManager().getLibraryManager().loadStateFromXml (&state, false);
    }

    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

juce::MemoryBlock chunkWithXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    tables::copyTextToStateBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), block);
    return block;
}

// The id of the pool's thread kept for urgent jobs, while its other threads are held.
long urgentThreadOf (KrThreadPool& pool)
{
    std::atomic<long> id { 0 };
    pool.addUrgentJob (new KrThreadPool::InstanceFunctionJob ("which thread", nullptr, [&id] { id = testing_support::currentThreadId(); }),
                       true);
    EXPECT_TRUE (testing_support::pumpUntil ([&id] { return id.load() != 0; }));
    EXPECT_TRUE (testing_support::pumpUntil ([&pool] { return ! pool.getNamesOfAllJobs (false).contains ("which thread"); }));
    return id;
}
} // namespace

class LibraryHostState : public LibraryProcessorFixture
{
protected:
    static constexpr int presetRoot = 5, stateRoot = 9;
};

// A preset load puts its chord set in place on the pool and names it later, from the message
// thread, unless something else named what is in place since. Here the load waits for the model
// first, then a host state naming "Host" waits behind it: the load comes in place first and the
// host state's chord set after it, so the name that stands must be the host state's. Whatever the
// order, the name and the chord set in place must belong together.
TEST_F (LibraryHostState, ALoadPutInPlaceBeforeTheStatesChordSetNeverNamesIt)
{
    writePresetWithRoot (folder / "First.krvl", "First", presetRoot);
    library.rescanPresets();
    const auto hostState = hostStateWithRoot (stateRoot, "Host");
    auto& pool = owner.getThreadPool();

    struct Case
    {
        const char* stateComesIn;
        bool onTheMessageThread;
    };

    for (const auto& c : { Case { "on another thread", false }, Case { "on the message thread", true } })
    {
        for (int round = 0; round < 8; ++round)
        {
            SCOPED_TRACE (juce::String (c.stateComesIn) + ", round " + juce::String (round));
            setScaleRoot (processor, 0);

            {
                HeldScans held (pool);
                const auto loadThread = urgentThreadOf (pool);
                std::atomic<long> stateThread { 0 };

                // Holds the model until the load and then the state wait for it, in that order.
                juce::WaitableEvent locked;
                std::thread holder ([&, &model = owner.getPutInPlaceLock()] {
                    const juce::ScopedLock sl (model);
                    locked.signal();
                    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;

                    while (! (stateThread.load() != 0 && testing_support::threadIsAsleep (stateThread))
                           && juce::Time::getMillisecondCounterHiRes() < end)
                        juce::Thread::yield();
                });
                ASSERT_TRUE (locked.wait (60000));

                library.loadPresetWithName ("First");
                ASSERT_TRUE (testing_support::pumpUntil ([&] {
                    return pool.getNamesOfAllJobs (true).contains ("LoadProjectJob") && testing_support::threadIsAsleep (loadThread);
                }));

                auto restore = [&] {
                    stateThread = testing_support::currentThreadId();
                    processor.setStateInformation (hostState.getData(), (int) hostState.getSize());
                };

                if (c.onTheMessageThread)
                {
                    restore();
                }
                else
                {
                    std::thread restorer (restore);
                    restorer.join();
                }

                holder.join();
            }

            ASSERT_TRUE (waitForLoads());
            const auto root = scaleRootOf (processor);
            ASSERT_TRUE (root == presetRoot || root == stateRoot) << root;
            EXPECT_EQ (library.getCurrentPresetName(), root == stateRoot ? "Host" : "First");
        }
    }
}

// A state saved while no preset was named (after "reset all", or a fresh instance) names none;
// one without the library's element (an older state) names none either.
TEST_F (LibraryHostState, AStateThatNamesNoPresetLeavesNoName)
{
    writePresetWithRoot (folder / "Amber.krvl", "Amber", presetRoot);
    library.rescanPresets();

    struct Case
    {
        const char* state;
        juce::MemoryBlock chunk;
        juce::String nameAfter;
    };

    const Case cases[] = {
        { "saved with no preset named", hostStateWithRoot (stateRoot, {}), "" },
        { "without the library's element",
          chunkWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <quillonhaus.velamor_State pv=\"1.0.0\"/>"), "" },
        { "naming a preset", hostStateWithRoot (stateRoot, "Host"), "Host" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        library.loadPresetWithName ("Amber");
        ASSERT_TRUE (waitForLoads());
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return library.getCurrentPresetName() == "Amber"; }));
        log.events.clear();

        // On the message thread, as a host restores it: told before the call returns.
        processor.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        EXPECT_EQ (library.getCurrentPresetName(), c.nameAfter);
        EXPECT_EQ (log.events, juce::StringArray ("current:" + c.nameAfter));
    }
}
