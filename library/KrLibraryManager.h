#pragma once

#include "engine/tables/KrListenerList.h"

class KrManager;

// The preset library of one instance.
class KrLibraryManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetListChanged() {}
        virtual void currentPresetChanged (const juce::String&) {}
        virtual void presetFavoriteChanged() {}
        virtual void sortPresetsByTypeChanged (int) {}
        virtual void searchFilterTextChanged (juce::String) {}
        virtual void selectedPresetChanged() {}
        virtual void editDescriptionActiveChanged() {}
        virtual void showOnlyFavoritePresetsChanged() {}
        virtual void selectedAuthorChanged() {}
        virtual void authorListChanged() {}
        virtual void presetOverrideChecked() {}
        virtual void libraryPathChanged() {}
    };

    explicit KrLibraryManager (KrManager& owner);

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // Forgets the loaded and the selected preset.
    void reset();

    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    const juce::String& getSelectedPresetName() const noexcept { return selectedPresetName; }

private:
    KrManager& manager;
    juce::String currentPresetName;
    juce::String selectedPresetName;
    KrListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (KrLibraryManager)
};
