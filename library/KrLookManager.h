#pragma once

#include "engine/tables/KrListenerList.h"

class KrManager;

// The colour look of one instance: a background and a main colour.
class KrLookManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void coloursChanged() {}
    };

    static constexpr juce::uint32 factoryBackgroundArgb = 0xFF060909;
    static constexpr juce::uint32 factoryMainArgb = 0xFF00F0FF;

    explicit KrLookManager (KrManager& owner);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    KrManager& manager;
    KrListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (KrLookManager)
};
