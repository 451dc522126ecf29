#include "app/KrManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/tables/ApplicationFolders.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"

KrManager::KrManager (KrProcessor& owner, KrPlayhead* playheadToUse)
    : appDataFolder (getApplicationFolders().appDataFolder),
      defaultPresetsFolder (getApplicationFolders().presetsFolder),
      processor (owner),
      playhead (playheadToUse)
{
    // Under the processor's callback lock, before any block can run.
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        actionManager.reset();
    }

    lookManager = std::make_unique<KrLookManager> (*this);
    libraryManager = std::make_unique<KrLibraryManager> (*this);
    chordsModel = std::make_unique<KrChordsModel> (playhead, *this);
    midiRecorder = std::make_unique<KrMidiRecorder> (*this);
}

KrManager::~KrManager()
{
    // Models go in reverse order of creation.
    midiRecorder.reset();
    chordsModel.reset();
    libraryManager.reset();
    lookManager.reset();
}

bool KrManager::isStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

void KrManager::setExposedParameterValue (KrExposedParameter* parameter, float value)
{
    if (parameter == nullptr || isStandalone())
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        parameter->setValueAndNotifyHost (value);
        return;
    }

    messageThreadCalls.post ([parameter] (KrManager&) { parameter->setValueAndNotifyHost (parameter->getValue()); });
}

template <typename Value, typename Notify>
void KrManager::storeFlag (Value& flag, bool value, Notify notify)
{
    if (flag == value)
        return;

    const juce::ScopedLock sl (lock);
    flag = value;
    listeners.call (notify);
}

void KrManager::setBypassActive (bool active)
{
    storeFlag (bypassActive, active, [this] (Listener& l) { l.bypassActiveChanged (bypassActive); });
}

void KrManager::setShowToolTips (bool show)
{
    storeFlag (showToolTips, show, [this] (Listener& l) { l.showToolTipsChanged (showToolTips); });
}

void KrManager::setShowLibraryPanel (bool show)
{
    storeFlag (showLibraryPanel, show, [this] (Listener& l) { l.showLibraryPanelChanged (showLibraryPanel); });
}

void KrManager::setShowSavePresetPanel (bool show)
{
    storeFlag (showSavePresetPanel, show, [this] (Listener& l) { l.showSavePresetPanelChanged (showSavePresetPanel); });
}

void KrManager::setShowColoursBar (bool show)
{
    storeFlag (showColoursBar, show, [this] (Listener& l) { l.showColoursBarChanged (showColoursBar); });
}

void KrManager::setExtraPanel (KrExtraPanel panel)
{
    if (extraPanel == panel)
        return;

    extraPanel = panel;
    listeners.call ([this] (Listener& l) { l.extraPanelChanged (extraPanel); });
}

void KrManager::setEditorSize (int width, int height, bool notify)
{
    editorWidth = width;
    editorHeight = height;

    if (notify)
        listeners.call ([this] (Listener& l) { l.editorSizeChanged ({ editorWidth, editorHeight }); });
}
