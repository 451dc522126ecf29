#pragma once

#include "engine/chords/KrBlockThreads.h"
#include "engine/chords/KrChord.h"
#include "engine/chords/KrHostValueLog.h"
#include "engine/chords/KrMidiBlockWriter.h"
#include "engine/chords/KrModelChanges.h"
#include "engine/chords/KrScale.h"
#include "engine/chords/KrStoredChordsState.h"
#include "engine/tables/KrCallbackLockHold.h"
#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrPostedCalls.h"
#include "engine/tables/KrRaisedHold.h"
#include <atomic>
#include <bitset>
#include <vector>

class KrEngineOwner;
class KrPlayhead;
class KrExposedParameter;

// The pad and chord model of one instance: twelve pads, the selection and the current pad, the
// scale, the global octave, the play options, the lists that steer random scale and root changes,
// the global-randomisation and keep-on-preset-switch lists, a display-only keyboard state with
// the current pad's chord, and the working state of chord building.
//
// Setters lock the model, store on the model, the current pad or every selected pad, notify the
// listeners and, for five host-visible switches, push the value to the host unless the change
// came from the host; on the message thread both once the outermost hold has let go. The
// processor holds the same lock for each whole block it plays, taken with a try: a block that
// finds it held waits for nothing (its input is played by a later block), so no thread's hold of
// it ever makes the audio thread sleep. Every other hold is a KrRaisedHold: the holder runs above
// the threads of normal priority until it lets go, so on a busy machine it never keeps the lock
// longer than its copy while blocks come. Lock order: modelLock, then the scale's lock or the
// keyboard state's lock; no model operation takes the processor's callback lock, and no block
// takes the scale's or the keyboard state's.
//
// The operations that chord building calls on the audio thread (setPadIsPressed, the per-family
// randomisers with a given pad, randomBassTransposeNoteForPad, randomScale, randomScaleRoot,
// updateKeyboardNotes, setSelectedPads) allocate nothing.
class KrChordsModel : public juce::MidiKeyboardState::Listener
{
public:
    // Every callback runs on the message thread, never under modelLock. Arguments are copies
    // taken when the change was made, except where noted: those are read from the model when the
    // callback runs.
    //
    // A change made on the message thread is told right after the edit's outermost hold of
    // modelLock has let go, before the setter returns, each callback once (a setter that holds
    // the lock across several changes tells each once, with the state then); one made on another
    // thread (the blocks, a preset load) or a stored state put in place (a preset, a host state)
    // is told later, from the message thread's queue. Either way every block needs modelLock
    // (one that finds it held plays later): a callback only notes what changed, and the view
    // copies what it shows under the lock (copyCurrentPad) and sets its widgets from the copy
    // after the lock is released, never while holding it.
    //
    // Never call KrActionManager::beginAction or commitAction (or undo/redo) from inside a
    // callback: the history's step would be taken or put in place inside another change, under
    // its lock. Bracket the edit in the control's own handler instead, around the setter call.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectedPadsChanged() {}
        virtual void chordTypeChanged() {}
        virtual void voiceActiveChanged() {}
        virtual void voiceLockActiveChanged() {}
        virtual void voiceOctChanged() {}
        virtual void voiceDelayChanged() {}
        virtual void voiceVelocityChanged() {}
        virtual void retriggerOctActiveChanged() {}
        virtual void retriggerDelayActiveChanged() {}
        virtual void retriggerVelocityActiveChanged() {}
        virtual void retriggerChordTypeActiveChanged() {}
        virtual void retriggerScaleTypeActiveChanged() {}
        virtual void retriggerRootScaleActiveChanged() {}
        virtual void linkOctActiveChanged() {}
        virtual void linkDelayActiveChanged() {}
        virtual void linkVelocityActiveChanged() {}
        virtual void singleChordModeActiveChanged() {}
        virtual void scaleIndexChanged (int /*scaleIndex, read at delivery*/) {}
        virtual void scaleRootNoteChanged (int /*rootNote, read at delivery*/) {}
        virtual void rootNoteChanged() {}
        virtual void mappedNoteChanged() {}
        virtual void showScaleKeyboardChanged() {}
        virtual void velocityRandomRangeChanged() {}
        virtual void delayRandomRangeChanged() {}
        virtual void keyboardNotesChanged() {}
        virtual void showKeyboardChordNotesChanged() {}
        // The current pad's index, read at delivery, when a root or trigger note edit fires it.
        virtual void padChanged (int /*padIndex*/) {}
        virtual void delayGridActiveChanged() {}
        virtual void retriggerPadActiveChanged() {}
        virtual void globalOctaveChanged() {}
        virtual void transposeBassNoteChanged() {}
        virtual void retriggerTransposeBassNoteChanged() {}
        virtual void allPadsChanged() {}
        virtual void lockOctActiveChanged() {}
        virtual void lockDelayActiveChanged() {}
        virtual void lockVelocityActiveChanged() {}
        virtual void globalRandomised() {}
        virtual void selectPadFromMidiActiveChanged() {}
        virtual void playPadWhenSelectedActiveChanged() {}
        virtual void gospelActiveChanged() {}
        virtual void repeaterVoiceGridSpeedChanged() {}
        virtual void repeaterVoiceFreeSpeedChanged() {}
        virtual void repeaterVoiceGridActiveChanged() {}
        virtual void repeaterActiveChanged() {}
        virtual void repeaterVoiceActiveChanged() {}
        virtual void repeaterRetriggerActiveChanged() {}
        virtual void repeaterLinkActiveChanged() {}
        virtual void repeatsReset() {}
        virtual void repeaterRandomised() {}
        virtual void repeaterLockActiveChanged() {}
        virtual void strumChanged() {}
        virtual void repeaterFreeSpeedRangeChanged() {}
        virtual void randomStrumActiveChanged() {}
    };

    static constexpr int numPads = KrTableSizes::numPads;
    static constexpr int numVoices = KrTableSizes::numVoices;

    KrChordsModel (KrPlayhead* playhead, KrEngineOwner& manager);
    ~KrChordsModel() override;

    // Message thread only.
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    //==========================================================================================
    // Model-wide switches. Those with fromHost push the new value to their host parameter
    // unless the change came from the host.
    void setSingleChordModeActive (bool active, bool fromHost);
    void setSelectPadFromMidiActive (bool active, bool fromHost);
    void setPlayPadWhenSelectedActive (bool active, bool fromHost);
    void setRetriggerScaleTypeActive (bool active, bool fromHost);
    void setRetriggeRootScaleActive (bool active, bool fromHost);
    void setShowScaleKeyaboard (bool active, bool fromHost);
    void setShowKeyboardChordNotes (bool active);
    void setRetriggerPadActive (bool active);
    void setGlobalOctave (KrOctaveOptions octave);

    // An index outside the scale table is refused.
    void setScaleIndex (int index);
    void setScaleRootNote (int note);

    // The current pad only, despite the names. The trigger note is limited to 0..127; the
    // root is stored as given (voice notes are limited when they are computed).
    void setRootNoteForPads (int note);
    void setMappedNoteForPads (int note);

    // When exactly one pad is selected every call selects (the last selected pad cannot be
    // deselected); a selection makes the pad current; exclusive or single-chord mode first
    // deselects all pads. A pad index outside 0..11 is ignored.
    void setSelectedPads (int padIndex, bool select, bool exclusive);

    //==========================================================================================
    // Every selected pad (they notify on every call, also when nothing changed).
    void setChordTypeForSelectedPad (int chordType);
    void setTransposeBassNoteForPads (int semitones);
    void setStrumForPads (double strum);
    void setVelocityRandomRangeForPads (const juce::Range<int>& range);
    void setDelayRandomRangeForPads (const juce::Range<double>& range);
    void setRetriggerOctActiveForPads (bool active);
    void setRetriggerVelocityActiveForPads (bool active);
    void setRetriggerDelayActiveForPads (bool active);
    void setRetriggerChorTypeActiveForPads (bool active);
    void setRetriggerTransposeBassNoteForPads (bool active);
    void setRepeaterRetriggerActiveForPads (bool active);
    void setLinkOctActiveForPads (bool active);
    void setLinkDelayActiveForPads (bool active);
    void setLinkVelocityActiveForPads (bool active);
    void setRepeaterLinkActiveForPads (bool active);
    void setLokOctActiveForPads (bool active);
    void setLokDelayActiveForPads (bool active);
    void setLokVelocityActiveForPads (bool active);
    void setRepeaterLockActiveForPads (bool active);
    void setDelayGridActiveForPads (bool active);
    void setGospelActiveForPads (bool active);
    void setRandomStrumActiveForPad (bool active);
    void setRepeaterActiveForPad (bool active);

    void setVoiceActiveForPads (int voice, bool active);
    void setVoiceLockActiveForPads (int voice, bool locked);
    void setVoiceOctForPads (int voice, KrOctaveOptions octave);
    void setVoiceVelocityForPads (int voice, int velocity);
    void setVoiceDelayNormalizedForPads (int voice, double delay);
    void setRepeaterVoiceActiveForPads (int voice, bool active);
    void setRepeaterVoiceGridActiveForPads (int voice, bool active);
    void setRepeaterVoiceGridSpeedForPad (int voice, KrLoopLength length);
    void setVoiceRepeaterFreeSpeedHzForPads (int voice, double hz);
    void setRepeaterFreeSepeedRangeForVoiceAndSelectedPad (int voice, juce::Range<double> hz);
    void setRepeaterGridSpeedIncludedForPads (int voice, int division, bool included);

    //==========================================================================================
    // Lists, without notification. A store at an index past a list's table is ignored.
    void setScaleIncludedInRetrigger (int scaleIndex, bool included);
    void setRootIncludedInRetrigger (int root, bool included);
    void setChordIncludedInRetriggerForSelectedPad (int chordType, bool included);
    void setScaleRetriggerOptions (const juce::Array<bool>& options);
    void setRootRetriggerOptions (const juce::Array<bool>& options);
    void setIncludedInGlobalRandom (const juce::String& id, bool include);
    void setKeepOnPresetSwitch (const juce::String& id, bool keep);
    void setLassoPadIndices (const std::vector<int>& padIndices);

    //==========================================================================================
    // Compound operations.
    void requestAllNotesOff();
    void updateKeyboardNotes();                    // chord building and the setters above
    void setPadIsPressed (int note, bool pressed); // chord building only, under modelLock
    bool isPadPressed (int padIndex) const noexcept;
    void setPadPlayPressed (int padIndex, bool down);
    void addPad (int padIndex);
    void copyPadFromPadToPad (int fromPad, int toPad);
    void removePad();
    void setAutoGeneratePads();

    // With onlyGivenPad and a pad, that pad alone; otherwise every selected pad.
    void randomOctForPads (bool onlyGivenPad, KrChord* pad);
    void randomVelocityForPad (bool onlyGivenPad, KrChord* pad);
    void randomDelayForPad (bool onlyGivenPad, KrChord* pad);
    void randomChordSelectedForPad (bool onlyGivenPad, KrChord* pad);
    void randomRepeaterForPads (bool onlyGivenPad, KrChord* pad);
    void randomBassTransposeNoteForPad (bool onlyGivenPad, KrChord* pad);
    void randomRepeaterForVoice (int voice);
    void randomScale();
    void randomScaleRoot();
    void randomGlobal();

    void resetAll();
    void resetOctsForPads();
    void resetDelaysForPads();
    void resetVelocitiesForPads();
    void resetRepeatsForPads (bool switchOff);
    void resetParameter (const juce::String& id);

    void stepChordTypeForSelectedPad (bool next);
    void stepScale (bool next);
    void stepScaleRootNote (bool next);
    void stepRepeaterSpeedForVoice (int voice, bool faster);

    void setCustomScaleIntervals (int interval, bool active);

    // Tells the listeners that the whole model may have changed.
    void notifyUI();

    //==========================================================================================
    // Chord building, on the audio thread once per block: the block's notes become chords, and
    // the generated block replaces the incoming MIDI. Runs under modelLock, which the processor
    // takes for the whole block with a try, and allocates nothing once its buffers are warm.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processBlock (int numSamples, juce::MidiBuffer& midi);

    // Gives the block buffer room for a full block of events (prepare step; takes modelLock).
    void reserveBlockBuffers();

    // Host parameter values that could not be put in place when the host set them wait, in the
    // order they came, for the block they came before. A block that holds its input back takes a
    // mark (audio thread, without modelLock): the values before it are put in place just before
    // that input is played. The block that plays waiting input puts each kept block's values in
    // place before it, then the rest before its own input (both under modelLock); until then a
    // value set meanwhile waits too, so none lands ahead of input that came before it.
    juce::uint32 holdHostValuesForReplay() noexcept;
    void applyHostValuesUpTo (juce::uint32 mark);
    void applyWaitingHostValues();

    // The processor marks the thread of every block, at its start: the host's audio threads,
    // which also set host parameters before their blocks.
    void markBlockThread() noexcept { blockThreads.markThisThread(); }

    // Forgets the sounding chords, their delayed notes and the held keys, sending nothing: for
    // the audio thread when bypass starts, since the notes its output holds are released there
    // and the keys' releases pass by chord building. Takes modelLock; allocates nothing.
    void dropSoundingChords();

    // Stored form: "chordsModel", "keepOnPresetSwitchList" (not in presets) and "RANDOMLIST",
    // written into and read from the given parent. Loading puts what it read in place under
    // modelLock alone; every value read is checked before use, so a broken document
    // leaves the model valid, with defaults where the document could not be read. A preset
    // switch keeps the scale ("Scale") and its root ("Scale_Root") when the keep list says so.
    // fromHost: the host is restoring its own state, so the switches push nothing back to it
    // (a host told of its own restore marks the project changed or writes automation).
    void saveStateToXml (juce::XmlElement* parent, bool asPreset);
    void loadStateFromXml (const juce::XmlElement* parent, bool isPresetSwitch, bool fromHost = false);

    // loadStateFromXml in its two halves, for callers that read the document before they put
    // it in place: the reading reads the document alone (no lock, nothing of the model) and may
    // run on any thread; applying puts the values in place under modelLock in microseconds, resolving what the document leaves to the
    // model against the model as it is then, with the notifications and host pushes of a load.
    KrStoredChordsState readStoredState (const juce::XmlElement* parent, bool isPresetSwitch) const;
    void applyStoredState (KrStoredChordsState& state, bool fromHost);

    // Runs a change that puts values built before in place (a stored state's, an undo step's),
    // under modelLock, which a block holds throughout, so no block sees half of it. What the
    // change's setters would tell (listeners, host pushes) is only recorded under the lock; once
    // it is released (and the caller's own hold, when it holds the lock through
    // KrCallbackLockHold), one call is queued for the message thread, which tells it all there,
    // each call once, in order. So nothing inside the hold posts, allocates or runs a listener.
    template <typename Change>
    void putInPlace (Change&& change)
    {
        {
            const KrRaisedHold sl (modelLock);
            const juce::ScopedValueSetter<bool> recording (recordingChanges, true);
            change();
        }

        KrCallbackLockHold::callAfterRelease (&KrChordsModel::queueTellingChanges, this);
    }

    // Writes a pad's chord (0..11) as a MIDI file; false when the file could not be written. The
    // notes are built under the model lock, the file is written after it is released.
    bool exportPadToMidiFile (int padIndex, const juce::File& file);

    // Where a dragged-out pad chord goes: the temporary export folder, named by the time.
    static juce::File makePadExportFile();

    //==========================================================================================
    // Getters; no lock unless noted. "ForSelectedPad" reads the current pad.
    int getCurrentPadIndex() const noexcept { return juce::jlimit (0, numPads - 1, lastSelectedPadIndex.load()); }
    KrChord& getCurrentPad() noexcept { return pads[(size_t) getCurrentPadIndex()]; }
    const KrChord& getCurrentPad() const noexcept { return pads[(size_t) getCurrentPadIndex()]; }
    KrChord& getPad (int padIndex) noexcept { return pads[(size_t) juce::jlimit (0, numPads - 1, padIndex)]; }
    KrScale& getScale() noexcept { return scale; }
    juce::CriticalSection& getLock() const noexcept { return modelLock; }

    // The current pad as the editor shows it, copied under modelLock (a few hundred bytes).
    struct PadCopy
    {
        int index = 0;
        KrPadSettings settings;
        int numNotes = 0;

        bool isVoiceInChord (int voice) const noexcept { return voice < numNotes; }
        const KrChordVoice& voice (int v) const noexcept { return settings.voices[(size_t) juce::jlimit (0, numVoices - 1, v)]; }
    };

    PadCopy copyCurrentPad() const;
    PadCopy copyPad (int padIndex) const;

    bool getRandomStrumActiveForSelectedPad() const noexcept { return getCurrentPad().randomStrumActive; }
    bool getRepeaterActiveForSelectedPad() const noexcept { return getCurrentPad().repeaterActive; }
    bool getRepeaterLockActiveForSelectedPad() const noexcept { return getCurrentPad().lockRepeaterActive; }
    bool getRepeaterLinkActiveForSelectedPad() const noexcept { return getCurrentPad().linkRepeaterActive; }
    bool getRepeaterRetriggerActiveForSelectedPad() const noexcept { return getCurrentPad().retriggerRepeaterActive; }
    bool getGospelActiveForSelectedPad() const noexcept { return getCurrentPad().gospelActive; }
    bool getRetriggerTransposeBassNoteForSelectedPad() const noexcept { return getCurrentPad().retriggerTransposeBassNoteActive; }

    bool getVoiceActiveForSelectedPad (int voice) const noexcept { return currentVoice (voice).active; }
    bool getVoiceRepeaterActiveForSelectedPad (int voice) const noexcept { return currentVoice (voice).repeaterActive; }
    bool getVoiceRepeaterGridActiveForSelectedPad (int voice) const noexcept { return currentVoice (voice).repeaterGridActive; }
    KrLoopLength getVoiceRepeaterLoopLengthForSelectedPad (int voice) const noexcept { return currentVoice (voice).repeaterLoopLength; }
    double getVoiceRepeaterFreeSpeedHzForSelectedPad (int voice) const noexcept { return currentVoice (voice).repeaterFreeSpeedHz; }
    float getVoiceRepeaterProgressForSelectedPad (int voice) const noexcept { return currentVoice (voice).repeaterProgress; }
    juce::Range<double> getVoiceRepeaterFreeSpeedRangeForSelectedPad (int voice) const; // under modelLock
    bool isVoiceInChordForSelectedPad (int voice) const noexcept { return voice < getCurrentPad().getNumNotes(); }

    int getNumSelectedPads() const noexcept;
    int getPadIndexForNote (int note) const noexcept;

    struct NoteOwner
    {
        int pad = -1;
        int voice = -1;
    };

    NoteOwner getGeneratedNoteOwner (int note) const noexcept;

    bool isScaleIncludedInRetrigger (int index) const noexcept { return scaleRetriggerOptions[index]; }
    bool isRootIncludedInRetrigger (int root) const noexcept { return rootRetriggerOptions[root]; }
    bool isIncludedInGlobalRandom (const juce::String& id) const;
    juce::MidiKeyboardState* getKeyboardState() noexcept { return &keyboardState; }

    //==========================================================================================
    // The host parameters of six switches. Each call makes a new parameter, which the caller
    // owns, and remembers it for the pushes of later changes.
    KrExposedParameter* getRetriggerScaleActiveParameter();
    KrExposedParameter* getRetriggerRootScaleActiveParameter();
    KrExposedParameter* getSingleChordModeActiveParameter();
    KrExposedParameter* getSelectPadFromMidiParamter();
    KrExposedParameter* getShowScaleKeyaboardParameter();
    KrExposedParameter* getPlayPadWhenSelectedParameter();

    //==========================================================================================
    // The display-only keyboard state does nothing with its own notes.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

private:
    // Declared first: the lock outlives everything that is used under it.
    mutable juce::CriticalSection modelLock;
    KrPlayhead* playhead;
    KrEngineOwner& manager;
    juce::Random random;

public:
    //==========================================================================================
    // Fields read directly by the editor and by chord building.
    double sampleRate = 44100.0;
    // Read without the lock wherever the current pad is looked up (the editor, MIDI learn).
    std::atomic<int> lastSelectedPadIndex { 0 };
    std::array<KrChord, numPads> pads;
    KrScale scale;
    KrRelaxedAtomic<KrOctaveOptions> globalOctave = KrOctaveOptions::none; // MIDI learn turns it in the block
    juce::MidiKeyboardState keyboardState;

    // Which scales and roots a random change may pick while the matching retrigger switch is
    // on. The control panel writes them under modelLock.
    KrFixedList<bool, KrTableSizes::numScales> scaleRetriggerOptions;
    KrFixedList<bool, KrTableSizes::numRoots> rootRetriggerOptions;

    // The pads under the work area's rubber-band selection; the model never reads it.
    std::vector<int> lassoPadIndices;

    juce::StringArray globalRandomList;
    juce::StringArray keepOnPresetSwitchList;

    // The switches; read without the lock by the editor, chord building and the host.
    std::atomic<bool> showScaleKeyaboard { false };
    std::atomic<bool> selectPadFromMidi { true };
    std::atomic<bool> playPadWhenSelected { true };
    std::atomic<bool> singleChordModeActive { true };
    std::atomic<bool> showKeyboardChordNotes { false };
    std::atomic<bool> retriggerPadActive { false };
    std::atomic<bool> retriggerScaleActive { false };
    std::atomic<bool> retriggerRootScaleActive { false };

    // Whether the last pad played from the screen is still held (one flag for all pads).
    bool uiPlayPressed = false;

    // Whether each pad is drawn pressed (chord building and screen presses set it).
    std::array<KrRelaxedAtomic<bool>, numPads> padPressedFlags {};

    // Room kept in each block buffer: a full block of chords, the stop messages and the
    // note-offs of a stop fit without growing on the audio thread.
    static constexpr size_t blockBufferBytes = 64 * 1024;

    // How many stop requests chord building has served; the repeater ends its cycles when it
    // sees the count move, since the stop forgets the notes whose note-offs would end them.
    juce::uint32 getServedStopRequests() const noexcept { return servedStopRequests.load(); }

    // Host parameter slots (not owned; empty in the standalone program).
    static constexpr int numHostSwitches = 6;
    KrExposedParameter* singleChordModeParameter = nullptr;
    KrExposedParameter* retriggerScaleParameter = nullptr;
    KrExposedParameter* retriggerRootScaleParameter = nullptr;
    KrExposedParameter* selectPadFromMidiParameter = nullptr;
    KrExposedParameter* playPadWhenSelectedParameter = nullptr;
    KrExposedParameter* showScaleKeyboardParameter = nullptr;

private:
    using Callback = void (Listener::*)();

    const KrChordVoice& currentVoice (int voice) const noexcept
    {
        return getCurrentPad().voices[(size_t) juce::jlimit (0, numVoices - 1, voice)];
    }

    template <typename Fn>
    void forSelectedPads (Fn&& fn)
    {
        for (auto& pad : pads)
            if (pad.selected)
                fn (pad);
    }

    template <typename Fn>
    void forGivenOrSelectedPads (bool onlyGivenPad, KrChord* pad, Fn&& fn)
    {
        if (onlyGivenPad && pad != nullptr)
            fn (*pad);
        else
            forSelectedPads (fn);
    }

    // A pass made on the message thread runs inside the setter's lock; one queued from another
    // thread (the blocks, a preset load) runs later without it, so a listener's work never holds
    // up the blocks. Listeners copy what they show under the lock (copyCurrentPad).
    void notify (Callback callback);

    // Every notification and host push goes through these: at once (or queued from another
    // thread), or, while values built before are put in place (putInPlace), recorded as a code of
    // changesToTell and told from the message thread after the locks.
    void tell (int code);
    bool record (int code) noexcept;
    static void queueTellingChanges (void* model);
    bool tellsAfterItsHold() const noexcept;
    static void tellChangesAfterHold (void* model);
    void tellChanges();

    KrModelChanges changesToTell;  // under modelLock
    bool tellingQueued = false;    // under modelLock
    bool recordingChanges = false; // under modelLock
    void notifyPadChanged (int padIndex);
    void notifyCurrentPadChanged();
    void notifyScaleIndexChanged();
    void notifyScaleRootNoteChanged();

    // Stores a flag on every selected pad, then notifies.
    void setFlagForSelectedPads (bool KrChord::*flag, bool value, Callback callback);

    // Stores a model switch on change, notifies and (unless fromHost) pushes.
    void setSwitch (std::atomic<bool>& field, bool value, Callback callback,
                    KrExposedParameter* parameter, bool fromHost);
    void pushToHost (KrExposedParameter* parameter, bool value);
    std::array<KrExposedParameter*, numHostSwitches> getHostSwitchSlots() const noexcept;

    KrExposedParameter* makeSwitchParameter (KrExposedParameter*& slot, const juce::String& identifier,
                                             bool defaultOn, std::atomic<bool>& field,
                                             std::function<void (bool)> setFromHost);
    void setSwitchFromHost (int index, bool on);
    bool lastHostValue (int index, bool inPlace) const noexcept;
    bool mayWaitForTheModel() const noexcept;

    // By the order of getHostSwitchSlots: the setters the host's parameters call. The values
    // waiting for a block, in order; past the log's room, the latest value of each switch (0 or
    // 1), put in place after the logged ones.
    static constexpr juce::int8 noHostValue = -1;
    KrBlockThreads blockThreads;
    std::array<std::function<void (bool)>, numHostSwitches> hostSetters;
    KrHostValueLog hostValueLog;
    std::atomic<bool> hostValuesHeldForReplay { false };
    std::array<std::atomic<juce::int8>, numHostSwitches> hostValuesPastTheLog { noHostValue, noHostValue, noHostValue,
                                                                                noHostValue, noHostValue, noHostValue };
    void putRecordedHostValuesInPlace();

    // The keyboard state shows the current pad's chord; during a block of chord building it
    // follows once, at the block's end. Every determination of the keys, under modelLock, takes
    // the next version; a block's is shown from the message thread unless a later one is shown.
    std::bitset<128> currentChordKeys() const noexcept;
    void showCurrentChordOnKeyboard();
    void showBlockChord (const std::bitset<128>& chord, juce::uint32 version);
    void showChordOnKeyboard (const std::bitset<128>& chord, juce::MidiBuffer& scratch);
    juce::MidiBuffer keyboardScratch;
    juce::MidiBuffer blockChordScratch; // message thread
    bool buildingChords = false;
    bool keyboardUpdateDue = false;
    std::bitset<128> chordKeysDetermined;           // under modelLock
    juce::uint32 chordKeysVersion = 0;              // under modelLock
    std::atomic<juce::uint32> chordKeysShown { 0 }; // the version the keys show

    //==========================================================================================
    // Working state of chord building, all under modelLock and sized up front so the audio
    // thread never allocates: tables indexed by note number, fixed-capacity lists.
    struct DelayedNote
    {
        juce::MidiMessage message;
        juce::int64 due = 0;
        KrChord* pad = nullptr;
        int voice = 0;
        int note = 0;
    };

    static constexpr int maxNotesPerChord = 2 * numVoices; // each voice and its gospel double
    static constexpr int delayedNoteCapacity = 64;         // emptied at every note-on

    juce::int64 sampleCounter = 0;
    KrFixedList<DelayedNote, delayedNoteCapacity> delayedNotes;
    // What each key's press started, by its note number and its channel (0..15): the note-offs
    // its release sends are these, whatever changed since (a state put in place, a preset step,
    // a switch, a mapping). At most one list is filled, since a press ends the sounding chord.
    std::array<KrFixedList<int, maxNotesPerChord>, 128> generatedNotes; // by trigger note; empty: no entry
    std::array<juce::uint8, 128> triggerChannels {};                    // by trigger note
    std::array<NoteOwner, 128> noteOwners;                              // by generated note
    std::array<KrChord*, 128> triggerPads {};                           // by trigger note
    std::array<std::bitset<128>, 16> heldKeys;                          // pressed keys by channel

    // Releases of keys that may have passed by chord building: a host that restores its state
    // may skip the blocks that come meanwhile and pass their MIDI on as it came (see
    // handleNoteOff). By key (channel, note): how many restores had begun when chord building
    // last saw an event of it. The channel 1 releases that wait for a chord of ours holding
    // their note.
    std::atomic<juce::uint32> hostStateRestores { 0 };
    std::array<std::array<juce::uint32, 128>, 16> restoresAtKeyEvent {};
    std::bitset<128> releasesWaiting;
    juce::MidiBuffer uiPadNotes; // screen presses, at sample 0
    bool stopAllRequested = false;
    int lastTriggerNote = -1;

    std::atomic<juce::uint32> servedStopRequests { 0 };

    // Tests look at the working state.
    friend struct KrChordsModelProbe;

    //==========================================================================================
    // Chord building, all under modelLock.
    using NoteList = KrFixedList<int, maxNotesPerChord>;

    void handleBlockEvent (const juce::MidiMessageMetadata& event, int position, juce::int64 blockStart);
    void handleNoteOn (int channel, int note, int velocity, int position, juce::int64 blockStart);
    void handleNoteOff (const juce::MidiMessageMetadata& event, int channel, int note, int position);
    bool endSoundingChord (int position);
    void releaseChordOf (int channel, int note, int position);
    void passRelease (const juce::MidiMessageMetadata& event, int channel, int note, int position);
    bool chordHolds (int note) const noexcept;
    void sendWaitingReleases (int position);
    void generateVoices (KrChord& pad, int velocity, int position, juce::int64 blockStart, NoteList& notes);
    void sendOrQueue (const juce::MidiMessage& message, KrChord& pad, int voice, int note,
                      juce::int64 delay, int position, juce::int64 blockStart);
    juce::int64 getVoiceDelayInSamples (const KrChord& pad, const KrChordVoice& voice) const noexcept;
    void flushDelayedNotes (int numSamples);
    void serveStopRequest (juce::MidiBuffer& midi);
    // The sounding chords, their delayed notes and their voices' sounding marks, forgotten.
    void forgetSoundingChords() noexcept;
    void clearAllSounding() noexcept;

    juce::MidiBuffer blockOutput;
    KrMidiBlockWriter blockWriter;

    // The last two members, so destroyed first: the calls they still have queued for the message
    // thread (listener passes, host pushes) are dropped before anything those calls read goes.
    KrListenerList<Listener> listeners;
    KrPostedCalls<KrChordsModel> messageThreadCalls { *this }; // what putInPlace tells; the blocks' keys

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrChordsModel)
};
