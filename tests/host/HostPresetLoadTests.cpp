#include "host/FramedEditor.h"
#include "host/HostEditController.h"
#include "host/HostedPlugin.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <public.sdk/source/common/memorystream.h>

// A host loads a preset of its own into the plug-in: it gives the component the stored stream
// (IComponent::setState) and then the edit controller (setComponentState). Some hosts hold a
// lock through that load which their restartComponent takes as well (Ardour 7.3 hangs for
// ever): the plug-in must not restart the component before the load has returned. The restart
// that has the host read the loaded parameters again still comes, once the message loop runs.
namespace
{
using namespace Steinberg;

// A host's component handler that holds a lock through its load of a state, which its
// restartComponent takes as well, as Ardour does. A restart from inside the load (on the loading
// thread) would wait for ever: it is recorded as a fault instead. A restart from another thread
// waits for the load to end, and is recorded with the value the host then reads of one
// parameter, as every restart afterwards. Restarts come from the plug-in's message thread, which
// is not the test's while no view is open: one the plug-in queues during the load may run there
// before the load has ended, however fast the machine.
class LoadingHost : public Vst::IComponentHandler
{
public:
    void watch (Vst::IEditController& c, Vst::ParamID id)
    {
        controller = &c;
        watched = id;
    }

    void load (Vst::IComponent& component, IBStream& stream)
    {
        const std::scoped_lock load (loadLock);
        const juce::ScopedValueSetter<bool> insideTheLoad (loadingOnThisThread, true);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        component.setState (&stream);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&stream);
    }

    struct Restart
    {
        int32 flags;
        Vst::ParamValue watchedValue;
    };

    std::vector<int32> restartsDuringLoad() const
    {
        const std::scoped_lock lock (mutex);
        return duringLoad;
    }

    std::vector<Restart> restartsAfterLoad() const
    {
        const std::scoped_lock lock (mutex);
        return afterLoad;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (loadingOnThisThread)
        {
            const std::scoped_lock lock (mutex);
            duringLoad.push_back (flags);
            return kResultOk;
        }

        const std::scoped_lock load (loadLock);
        const auto watchedValue = controller->getParamNormalized (watched);
        const std::scoped_lock lock (mutex);
        afterLoad.push_back ({ flags, watchedValue });
        return kResultOk;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    // The test owns the handler; it outlives the controller that uses it.
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler_iid) || FUnknownPrivate::iidEqual (wanted, FUnknown_iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

private:
    static inline thread_local bool loadingOnThisThread = false;
    std::mutex loadLock;
    mutable std::mutex mutex;
    std::vector<int32> duringLoad;
    std::vector<Restart> afterLoad;
    Vst::IEditController* controller = nullptr;
    Vst::ParamID watched = 0;
};

// The component's stream with SINGLE CHORD MODE off (it is on by default), as a preset of the
// host's holds it.
juce::MemoryBlock presetWithSingleChordModeOff()
{
    HostedPlugin source;
    hostParameter (source, "SINGLE CHORD MODE").setValueNotifyingHost (0.0f);
    source.process (juce::MidiBuffer());

    HostEditController reader (source.get());
    MemoryStream stream;

    if (reader.component().getState (&stream) != kResultOk)
        throw std::runtime_error ("the component wrote no state");

    return { stream.getData(), (size_t) stream.getSize() };
}

// editorOpen: the plug-in's messages then run on the host's loop, on the test's thread.
void loadPresetAndExpectTheRestartAfterwards (bool editorOpen)
{
    auto stored = presetWithSingleChordModeOff();
    MemoryStream preset (stored.getData(), (TSize) stored.getSize());
    HostedPlugin plugin;
    HostRunLoop loop;
    std::unique_ptr<FramedEditor> editor;

    if (editorOpen)
        editor = std::make_unique<FramedEditor> (plugin.get(), loop, juce::Point<int> {});

    LoadingHost host;
    HostEditController controller (plugin.get(), &host);
    const auto singleChordMode = controller.parameterId ("SINGLE CHORD MODE");
    host.watch (controller.controller(), singleChordMode);
    ASSERT_EQ (controller.controller().getParamNormalized (singleChordMode), 1.0);

    host.load (controller.component(), preset);

    EXPECT_EQ (host.restartsDuringLoad(), std::vector<int32> {}) << "the plug-in restarted the component while the host loaded a state";

    const auto paramValuesRestart = [&host] {
        const auto restarts = host.restartsAfterLoad();
        return std::find_if (restarts.begin(), restarts.end(), [] (const auto& r) { return (r.flags & Vst::kParamValuesChanged) != 0; })
               != restarts.end();
    };

    ASSERT_TRUE (runHostLoopsUntil (paramValuesRestart)) << "no restart for the loaded parameter values came afterwards";

    for (const auto& restart : host.restartsAfterLoad())
        EXPECT_EQ (restart.watchedValue, 0.0) << "the host read a parameter value the preset does not hold";
}
} // namespace

TEST (HostPresetLoads, WithTheEditorClosedTheRestartComesOnceTheLoadHasReturnedWithTheLoadedValues)
{
    loadPresetAndExpectTheRestartAfterwards (false);
}

TEST (HostPresetLoads, WithTheEditorOpenTheRestartComesOnceTheLoadHasReturnedWithTheLoadedValues)
{
    loadPresetAndExpectTheRestartAfterwards (true);
}
