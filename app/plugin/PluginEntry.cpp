#include "app/KrProcessor.h"
#include "engine/tables/KrCallbackLockHold.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KrProcessor();
}

// The callback lock's holds outside the audio thread, for a host's benchmark that loaded this
// module (see KrCallbackLockHold::ExportedFunction).
extern "C" __attribute__ ((visibility ("default"))) void velamorCallbackLockFigures (KrCallbackLockHold::Figures* into, int reset)
{
    if (into != nullptr)
        *into = KrCallbackLockHold::figures();

    if (reset != 0)
        KrCallbackLockHold::resetFigures();
}

static_assert (std::is_same_v<decltype (&velamorCallbackLockFigures), KrCallbackLockHold::ExportedFunction>);
