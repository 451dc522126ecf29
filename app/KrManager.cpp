#include "app/KrManager.h"
#include "app/KrMidiMappingsManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/chords/KrMidiRepeater.h"
#include "engine/tables/ApplicationFolders.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include "sampler/KrSampler.h"
#include <iostream>

using tables::ApplicationFolders;
using tables::getApplicationFolders;
using tables::readXmlFile;

KrManager::KrManager (KrProcessor& owner, KrPlayhead* playheadToUse)
    : pool (KrThreadPool::getShared()),
      appDataFolder (getApplicationFolders().appDataFolder),
      defaultPresetsFolder (getApplicationFolders().presetsFolder),
      processor (owner),
      playhead (playheadToUse)
{
    lastPresetsFolder = defaultPresetsFolder.getFullPathName();

    lookManager = std::make_unique<KrLookManager> (*this);
    libraryManager = std::make_unique<KrLibraryManager> (*this);
    chordsModel = std::make_unique<KrChordsModel> (playhead, *this);
    midiRepeater = std::make_unique<KrMidiRepeater> (playhead, *this);
    midiRecorder = std::make_unique<KrMidiRecorder> (*this);
    midiMappingsManager = std::make_unique<KrMidiMappingsManager> (*this);
    sampler = std::make_unique<KrSampler> (*this);
    sampler->onSoundFileRefused = [this] (const juce::File& file, const juce::String& reason) {
        alertPresenter.showAlert (KrAlerts::loadSoundFailed, KrAlerts::folderAndReason (file, reason), nullptr);
    };

    defaultsFile = appDataFolder.getChildFile ("pluginDefault.krx");
    readDefaults();

    if (updateAlertActive)
        checkIfNewVersionAvailable();
}

void KrManager::readDefaults()
{
    if (! defaultsFile.exists())
    {
        startWithoutDefaults();
        return;
    }

    const auto root = readXmlFile (defaultsFile);
    const auto* settings = root != nullptr && root->hasTagName (KrIds::stateIdentifier)
                               ? root->getChildByName ("pluginDefaultStateXML")
                               : nullptr;

    // An unreadable file keeps update alerts on and falls back to the default presets folder
    // (without reinstalling the factory presets), so the library is never left without a folder.
    if (settings != nullptr)
        updateAlertActive = settings->getBoolAttribute ("updateAlertActive", true);

    const auto storedPath = settings != nullptr ? settings->getStringAttribute ("presetPath") : juce::String();
    libraryManager->setLibraryPath (juce::File::isAbsolutePath (storedPath) ? juce::File (storedPath)
                                                                            : defaultPresetsFolder);
    libraryManager->finishFactoryInstall();
    listLibrary();
}

void KrManager::listLibrary()
{
    // On the pool: a large library never holds up a new instance (a host's plug-in scan makes
    // one and throws it away). What needs the list waits for it.
    messageThreadCalls.callOnMessageThread ([] (KrManager& m) { m.libraryManager->rescanPresetsInBackground(); });
}

void KrManager::startWithoutDefaults()
{
    // The file is written before anything is replaced: a settings folder that cannot take it
    // would otherwise have the Factory folder, with the user's changes, go to the trash and come
    // back at every start. Without it, or after an install that was cut short, a Factory folder
    // there only gets what is missing.
    libraryManager->setLibraryPath (defaultPresetsFolder);
    const auto recorded = saveDefaults();

    if ((recorded && ! libraryManager->isFactoryInstallUnfinished()) || ! KrLibraryManager::getFactoryPresetsFolder().isDirectory())
        libraryManager->installPresetsDefault();
    else
        libraryManager->finishFactoryInstall();

    listLibrary();
}

bool KrManager::saveDefaults()
{
    juce::XmlElement root (KrIds::stateIdentifier);
    root.setAttribute ("pv", "1.0.0");
    auto* settings = root.createNewChildElement ("pluginDefaultStateXML");
    settings->setAttribute ("updateAlertActive", updateAlertActive.load() ? 1 : 0);
    settings->setAttribute ("presetPath", libraryManager->getLibraryPath().getFullPathName());

    const auto written = tables::writeXmlToFile (defaultsFile, root);

    if (written.failed())
        reportSettingsWriteFailure (written.getErrorMessage());

    return written.wasOk();
}

void KrManager::reportSettingsWriteFailure (const juce::String& reason)
{
    const auto folder = defaultsFile.getParentDirectory();
    std::cerr << "Velamor: could not save the settings into " << folder.getFullPathName() << ": " << reason << std::endl;

    // The user hears of it once per start: every later setting would fail the same way.
    if (! settingsWriteFailureShown.exchange (true))
        alertPresenter.showAlert (KrAlerts::saveSettingsFailed, KrAlerts::folderAndReason (folder, reason), nullptr);
}

void KrManager::setUpdateAlertActive (bool active)
{
    if (updateAlertActive.load() == active)
        return;

    const juce::ScopedLock sl (lock);
    updateAlertActive = active;
    listeners.call ([] (Listener& l) { l.updateAlertActiveChanged(); });
    saveDefaults();
}

void KrManager::checkIfNewVersionAvailable()
{
    updateChecker.setResultCallbacks (
        [this] (juce::String downloadUrl) {
            latestVersionConfirmed = false;
            listeners.call ([] (Listener& l) { l.versionStateChanged(); });
            alertPresenter.showAlert (4, {}, [downloadUrl] (int result) {
                if (result == 1 && VersionChecker::isSafeWebAddress (downloadUrl))
                    juce::URL (downloadUrl).launchInDefaultBrowser();
            });
        },
        [this] {
            latestVersionConfirmed = true;
            listeners.call ([] (Listener& l) { l.versionStateChanged(); });
        });
    updateChecker.startCheck();
}

KrManager::~KrManager()
{
    stopBackgroundJobs();

    // Models go in reverse order of creation (the repeater first).
    midiRepeater.reset();
    sampler.reset();
    midiMappingsManager.reset();
    midiRecorder.reset();
    chordsModel.reset();
    libraryManager.reset();
    lookManager.reset();
}

void KrManager::stopBackgroundJobs()
{
    if (libraryManager != nullptr)
    {
        libraryManager->stopLoadJobs();
        // A save writes the chord set: done while the models are all there.
        libraryManager->finishFileWorkBeforeClosing();
    }
}

std::function<void()> KrManager::readPresetState (const juce::XmlElement& root)
{
    auto chords = std::make_shared<KrStoredChordsState> (chordsModel->readStoredState (&root, true));

    // The MIDI settings of a preset are the input channel, an attribute of its root.
    const auto inputChannel = isStandalone() ? KrMidiManager::readInputChannel (&root) : -1;

    return [this, chords, inputChannel] {
        chordsModel->applyStoredState (*chords, false);

        if (inputChannel >= 0)
        {
            midiManager.storeInputChannel (inputChannel);
            KrCallbackLockHold::callAfterRelease ([] (void* midi) { static_cast<KrMidiManager*> (midi)->tellSettingsLoaded(); },
                                                  &midiManager);
        }
    };
}

bool KrManager::isStandalone()
{
    return juce::JUCEApplicationBase::isStandaloneApp();
}

void KrManager::setExposedParameterValue (KrExposedParameter* parameter, float value)
{
    if (parameter == nullptr || isStandalone())
        return;

    if (KrPostTarget::isMessageThread())
    {
        parameter->setValueAndNotifyHost (value);
        return;
    }

    messageThreadCalls.post ([parameter] (KrManager&) { parameter->setValueAndNotifyHost (parameter->getValueInPlace()); });
}

template <typename Notify>
void KrManager::storeFlag (std::atomic<bool>& flag, bool value, Notify notify)
{
    if (flag.load() == value)
        return;

    {
        const juce::ScopedLock sl (lock);
        flag = value;
    }

    // Outside the lock: the pages told open and close the library's lists, which take the
    // library's lock, and the library tells its pages under that lock.
    listeners.call (notify);
}

void KrManager::setBypassActive (bool active)
{
    // No lock: MIDI learn switches bypass inside an audio block, which must never wait for the
    // manager lock (held while the defaults file is written). Of two racing setters exactly one
    // sees the change and notifies.
    if (bypassActive.exchange (active) == active)
        return;

    listeners.call ([this] (Listener& l) { l.bypassActiveChanged (bypassActive.load()); });
}

void KrManager::setShowToolTips (bool show)
{
    storeFlag (showToolTips, show, [this] (Listener& l) { l.showToolTipsChanged (showToolTips.load()); });
}

void KrManager::setShowLibraryPanel (bool show)
{
    storeFlag (showLibraryPanel, show, [this] (Listener& l) { l.showLibraryPanelChanged (showLibraryPanel.load()); });
}

void KrManager::setShowSavePresetPanel (bool show)
{
    storeFlag (showSavePresetPanel, show, [this] (Listener& l) { l.showSavePresetPanelChanged (showSavePresetPanel.load()); });
}

void KrManager::setShowColoursBar (bool show)
{
    storeFlag (showColoursBar, show, [this] (Listener& l) { l.showColoursBarChanged (showColoursBar.load()); });
}

void KrManager::setExtraPanel (KrExtraPanel panel)
{
    if (extraPanel.load() == panel)
        return;

    extraPanel = panel;
    listeners.call ([this] (Listener& l) { l.extraPanelChanged (extraPanel.load()); });
}

void KrManager::setEditorSize (int width, int height, bool notify)
{
    editorWidth = width;
    editorHeight = height;

    if (notify)
        listeners.call ([this] (Listener& l) { l.editorSizeChanged ({ editorWidth.load(), editorHeight.load() }); });
}

void KrManager::saveState (juce::XmlElement* root, bool asPreset)
{
    if (root == nullptr)
        return;

    root->setAttribute ("pv", "1.0.0");

    if (! asPreset)
    {
        root->setAttribute ("editor-width", editorWidth.load());
        root->setAttribute ("editor-height", editorHeight.load());
        root->setAttribute ("bypassActive", bypassActive.load() ? 1 : 0);
        root->setAttribute ("showToolTips", showToolTips.load() ? 1 : 0);
        sampler->saveStateToXml (root);
    }

    libraryManager->saveStateToXml (root, asPreset);
    chordsModel->saveStateToXml (root, asPreset);
    midiMappingsManager->saveToXml (root, asPreset);
    lookManager->saveStateToXml (root, asPreset);
    midiManager.saveToXml (root);
}

void KrManager::loadState (const juce::XmlElement* root, bool fromPreset)
{
    if (root == nullptr)
        return;

    auto chords = chordsModel->readStoredState (root, fromPreset);
    juce::String presetName;

    if (! fromPreset)
    {
        editorHeight = root->getIntAttribute ("editor-height", 810);
        editorWidth = root->getIntAttribute ("editor-width", 900);
        setBypassActive (root->getBoolAttribute ("bypassActive", false));
        setShowToolTips (root->getBoolAttribute ("showToolTips", true));
        sampler->loadStateFromXml (root);
        presetName = libraryManager->readStateFromXml (*root);
    }

    midiMappingsManager->loadFromXml (root, fromPreset);
    lookManager->loadStateFromXml (root, fromPreset);

    if (isStandalone())
        midiManager.loadFromXml (root, fromPreset);

    // Last, under the model lock alone (which the blocks only try): no block sees the chord set
    // half replaced. A state the host restores is its own: the switches push nothing back to it.
    // Its preset's name comes in the same hold, so that the name that stands is always the one of
    // the chord set in place, whatever preset load is put in place just before or after.
    {
        const KrCallbackLockHold::OfAnotherLock putInPlace (getPutInPlaceLock());
        chordsModel->applyStoredState (chords, ! fromPreset);

        if (! fromPreset)
            libraryManager->nameStateInPlace (presetName);
    }
}

//==============================================================================================
const juce::CriticalSection& KrManager::getPutInPlaceLock() const noexcept
{
    return chordsModel->getLock();
}

void KrManager::requestAllNotesOffBurst() noexcept
{
    processor.allNotesOffRequested.store (true);
}

void KrManager::chordsModelWasReset()
{
    libraryManager->reset();
}

void KrManager::editBegan()
{
    // The chords model and the history are made before the library.
    if (libraryManager != nullptr)
        libraryManager->dropWaitingStep();
}

void KrManager::runAsOneUndoStep (const std::function<void()>& presetStep)
{
    actionManager.beginAction();
    presetStep();
    actionManager.commitAction();
}

void KrManager::captureStoppedFull()
{
    alertPresenter.showAlert (KrAlertPresenter::captureStoppedFull, {}, nullptr);
}
