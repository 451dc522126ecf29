#pragma once

#include "engine/tables/KrCallbackLockHold.h"
#include <JuceHeader.h>
#include <dlfcn.h>

// The callback lock's holds outside the audio thread as the plug-in module, loaded by the host
// from this bundle, counts them (the module's own copy of KrCallbackLockHold's figures). The
// module must be loaded already: it is looked up, never loaded here.
class LoadedModuleLockFigures
{
public:
    explicit LoadedModuleLockFigures (const juce::File& bundle)
    {
        const auto modules = bundle.getChildFile ("Contents/x86_64-linux").findChildFiles (juce::File::findFiles, false, "*.so");

        if (! modules.isEmpty())
            handle = ::dlopen (modules.getFirst().getFullPathName().toRawUTF8(), RTLD_NOLOAD | RTLD_NOW);

        if (handle != nullptr)
            function = reinterpret_cast<KrCallbackLockHold::ExportedFunction> (::dlsym (handle, KrCallbackLockHold::exportedFunctionName));
    }

    ~LoadedModuleLockFigures()
    {
        if (handle != nullptr)
            ::dlclose (handle);
    }

    LoadedModuleLockFigures (const LoadedModuleLockFigures&) = delete;
    LoadedModuleLockFigures& operator= (const LoadedModuleLockFigures&) = delete;

    bool found() const noexcept { return function != nullptr; }

    // The figures since the last reset; all zero when the module exports none.
    KrCallbackLockHold::Figures read (bool resetAfterwards = false) const
    {
        KrCallbackLockHold::Figures figures;

        if (function != nullptr)
            function (&figures, resetAfterwards ? 1 : 0);

        return figures;
    }

    void reset() const { read (true); }

private:
    void* handle = nullptr;
    KrCallbackLockHold::ExportedFunction function = nullptr;
};
