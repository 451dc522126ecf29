/*
 * Maps MIDI controller numbers to a fixed table of actions on the chords model, the manager, the
 * library and the look. The message thread edits the mappings and the learn state under the lock,
 * and each edit republishes a double-buffered table that the audio thread reads one controller
 * entry at a time in processMidi. Every CC message in a block runs its controller's actions in row
 * order. An action runs in the block or is queued through a FIFO that a posted call drains on the
 * message thread, and once one action is queued, later ones queue behind it to keep their order.
 * While learning, the first CC after a learn begins becomes the target's controller, which the
 * block follows until finishLearning stores it.
 */
#include "app/KrMidiMappingsManager.h"
#include "app/KrControllerScaling.h"
#include "app/KrManager.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRecorder.h"
#include "engine/tables/IdentifierStrings.h"
#include "library/KrLibraryManager.h"
#include "library/KrLookManager.h"
#include <thread>

// One row of the dispatch: what a controller mapped to the identifier does.
struct KrMidiMappingsManager::Action
{
    using Run = void (*) (KrManager&, int voice, int value);

    // Matched against mapping keys; actionIndexOf finds a row by walking the table and comparing
    // this.
    juce::String identifier;
    // Called with the row's voice and the controller value, which processMidi masks to 0 to 127.
    Run run;
    // The voice index for the per-voice rows built in loops; 0 for every other row.
    int voice;
    bool continuous;      // acts on every value; otherwise only on 127
    bool onMessageThread; // posted rather than run in the block
};

namespace
{
using Run = void (*) (KrManager&, int voice, int value);
using KrControllerScaling::toFreeSpeedHz;
using KrControllerScaling::toIndex;
using KrControllerScaling::toUnit;

// Knob values are spread by toIndex over this many choices before octaveOptionFromIndex turns the
// index into an option.
constexpr int numOctaveChoices = 3; // down, none, up

// Toggles read the flag and write its inverse under the model lock, so that an edit on the
// message thread cannot slip in between.
void togglePadFlag (KrManager& m, bool KrChord::*flag, void (KrChordsModel::*setter) (bool))
{
    auto& model = m.getChordsModel();
    const KrRaisedHold sl (model.getLock());
    (model.*setter) (! (model.getCurrentPad().*flag));
}

// The same read-and-invert under the model lock as togglePadFlag, for one voice of the current
// pad; makeActions only passes voices below numVoices.
void toggleVoiceFlag (KrManager& m, int voice, bool KrChordVoice::*flag, void (KrChordsModel::*setter) (int, bool))
{
    auto& model = m.getChordsModel();
    const KrRaisedHold sl (model.getLock());
    (model.*setter) (voice, ! (model.getCurrentPad().voices[(size_t) voice].*flag));
}

// The flag is an atomic of the model itself, not of a pad; the setter lambda adapts setters that
// take extra arguments.
template <typename Setter>
void toggleModelSwitch (KrManager& m, std::atomic<bool> KrChordsModel::*flag, Setter setter)
{
    auto& model = m.getChordsModel();
    const KrRaisedHold sl (model.getLock());
    setter (model, ! (model.*flag).load());
}

// Pressing the control of the panel already shown closes it; otherwise that panel replaces
// whichever one was shown.
void toggleExtraPanel (KrManager& m, KrExtraPanel panel)
{
    m.setExtraPanel (m.extraPanel.load() == panel ? KrExtraPanel::none : panel);
}

// Puts one destination's colour back to the factory colour KrLookManager gives for it.
void resetColour (KrManager& m, KrDestinationsColours destination)
{
    m.getLookManager().setColouForDestination (destination, KrLookManager::factoryColourFor (destination));
}

KrChordsModel& modelOf (KrManager& m) { return m.getChordsModel(); }

// Bypass is pushed first in makeActions, so it sits at row 0. dispatch runs it before every other
// row and whatever the bypass state, so a controller can still turn bypass off while all other
// rows are muted.
constexpr size_t bypassAction = 0;
} // namespace

// The rows in the order they act. Integer scalings truncate.
std::vector<KrMidiMappingsManager::Action> KrMidiMappingsManager::makeActions()
{
    // The jassert at the end checks the count, so adding a row means changing numActions too.
    std::vector<Action> rows;
    rows.reserve (numActions);

    // Commands and toggles act on 127 only; knobs on every value. "posted" rows run on the
    // message thread: they wait for what the audio thread must not wait for (the library's
    // jobs, the look and manager locks) or tell the editor (undo and redo).
    const auto press = [&rows] (const juce::String& id, Run run, int voice = 0) { rows.push_back ({ id, run, voice, false, false }); };
    const auto posted = [&rows] (const juce::String& id, Run run) { rows.push_back ({ id, run, 0, false, true }); };
    const auto knob = [&rows] (const juce::String& id, Run run, int voice = 0) { rows.push_back ({ id, run, voice, true, false }); };

    // Row 0, which bypassAction names; it reads the flag and sets its inverse.
    press (KrIds::bypass, [] (KrManager& m, int, int) { m.setBypassActive (! m.bypassActive.load()); });
    posted (KrIds::info, [] (KrManager& m, int, int) { toggleExtraPanel (m, KrExtraPanel::info); });
    posted (KrIds::settings, [] (KrManager& m, int, int) { toggleExtraPanel (m, KrExtraPanel::settings); });
    posted (KrIds::show_Sound_Panel, [] (KrManager& m, int, int) { toggleExtraPanel (m, KrExtraPanel::sounds); });
    press (KrIds::repeater_Active, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::repeaterActive, &KrChordsModel::setRepeaterActiveForPad); });
    press (KrIds::gospel, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::gospelActive, &KrChordsModel::setGospelActiveForPads); });
    press (KrIds::retrigger_Bass_Note, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerTransposeBassNoteActive, &KrChordsModel::setRetriggerTransposeBassNoteForPads); });
    posted (KrIds::reset_All, [] (KrManager& m, int, int) { modelOf (m).resetAll(); });
    posted (KrIds::undo, [] (KrManager& m, int, int) { m.getActionManager().undo(); });
    posted (KrIds::redo, [] (KrManager& m, int, int) { m.getActionManager().redo(); });
    // The three panel rows flip the manager's current flag; they are posted, so they read it on
    // the message thread.
    posted (KrIds::show_Save_Preset_Panel, [] (KrManager& m, int, int) { m.setShowSavePresetPanel (! m.showSavePresetPanel); });
    posted (KrIds::show_Presets_Panel, [] (KrManager& m, int, int) { m.setShowLibraryPanel (! m.showLibraryPanel); });
    posted (KrIds::show_Colors_Editor, [] (KrManager& m, int, int) { m.setShowColoursBar (! m.showColoursBar); });
    // Increment comes before decrement in the table, which dispatch relies on when one controller
    // is mapped to both.
    posted (KrIds::increment_Preset, [] (KrManager& m, int, int) { m.getLibraryManager().loadNextPreset(); });
    posted (KrIds::decrement_Preset, [] (KrManager& m, int, int) { m.getLibraryManager().loadPreviousPreset(); });
    posted (KrIds::random_Preset_Loaded, [] (KrManager& m, int, int) { m.getLibraryManager().loadRandomPreset(); });
    press (KrIds::global_Random, [] (KrManager& m, int, int) { modelOf (m).randomGlobal(); });
    press (KrIds::show_Keyboard_Chord, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::showKeyboardChordNotes, [] (KrChordsModel& c, bool on) { c.setShowKeyboardChordNotes (on); });
    });

    // One row per voice, in voice order, so the voice rows of each kind stay together.
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        press (
            KrIds::voiceActive[(size_t) v], [] (KrManager& m, int voice, int) { toggleVoiceFlag (m, voice, &KrChordVoice::active, &KrChordsModel::setVoiceActiveForPads); }, v);

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        press (
            KrIds::lockVoice[(size_t) v], [] (KrManager& m, int voice, int) { toggleVoiceFlag (m, voice, &KrChordVoice::lock, &KrChordsModel::setVoiceLockActiveForPads); }, v);

    posted (KrIds::background_Reset_Color, [] (KrManager& m, int, int) { resetColour (m, KrDestinationsColours::background); });
    posted (KrIds::main_ResetColor, [] (KrManager& m, int, int) { resetColour (m, KrDestinationsColours::main); });
    posted (KrIds::reset_To_Factory_Colors, [] (KrManager& m, int, int) { m.getLookManager().resetToFactoryColors(); });
    posted (KrIds::random_Colors, [] (KrManager& m, int, int) { m.getLookManager().randomColours(); });

    // Root and Map take the raw controller value, unscaled.
    knob (KrIds::Root, [] (KrManager& m, int, int v) { modelOf (m).setRootNoteForPads (v); });
    knob (KrIds::Map, [] (KrManager& m, int, int v) { modelOf (m).setMappedNoteForPads (v); });
    // toIndex spreads 0 to 127 over the number of chord types.
    knob (KrIds::chord_type, [] (KrManager& m, int, int v) { modelOf (m).setChordTypeForSelectedPad (toIndex (v, KrTableSizes::numChordTypes)); });
    press (KrIds::random_chord_type, [] (KrManager& m, int, int) { modelOf (m).randomChordSelectedForPad (false, nullptr); });
    press (KrIds::retrigger_chord_type, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerChordTypeActive, &KrChordsModel::setRetriggerChorTypeActiveForPads); });
    press (KrIds::load_next_chord_type, [] (KrManager& m, int, int) { modelOf (m).stepChordTypeForSelectedPad (true); });
    press (KrIds::load_previous_chord_type, [] (KrManager& m, int, int) { modelOf (m).stepChordTypeForSelectedPad (false); });
    knob (KrIds::Global_Octave, [] (KrManager& m, int, int v) { modelOf (m).setGlobalOctave (octaveOptionFromIndex (toIndex (v, numOctaveChoices))); });
    press (KrIds::single_Chord_Mode, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::singleChordModeActive, [] (KrChordsModel& c, bool on) { c.setSingleChordModeActive (on, false); });
    });
    press (KrIds::auto_Generate_Chords, [] (KrManager& m, int, int) { modelOf (m).setAutoGeneratePads(); });
    press (KrIds::show_Scale_Keyboard, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::showScaleKeyaboard, [] (KrChordsModel& c, bool on) { c.setShowScaleKeyaboard (on, false); });
    });

    knob (KrIds::Scale_Root, [] (KrManager& m, int, int v) { modelOf (m).setScaleRootNote (toIndex (v, KrTableSizes::numRoots)); });
    press (KrIds::random_Scale_Root, [] (KrManager& m, int, int) { modelOf (m).randomScaleRoot(); });
    press (KrIds::retrigger_Scale_Root, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::retriggerRootScaleActive, [] (KrChordsModel& c, bool on) { c.setRetriggeRootScaleActive (on, false); });
    });
    press (KrIds::load_Next_Scale_root, [] (KrManager& m, int, int) { modelOf (m).stepScaleRootNote (true); });
    press (KrIds::load_Previous_Scale_Root, [] (KrManager& m, int, int) { modelOf (m).stepScaleRootNote (false); });

    knob (KrIds::Scale, [] (KrManager& m, int, int v) { modelOf (m).setScaleIndex (toIndex (v, KrTableSizes::numScales)); });
    press (KrIds::random_Scale, [] (KrManager& m, int, int) { modelOf (m).randomScale(); });
    press (KrIds::retrigger_Scale, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::retriggerScaleActive, [] (KrChordsModel& c, bool on) { c.setRetriggerScaleTypeActive (on, false); });
    });
    press (KrIds::load_Next_Scale, [] (KrManager& m, int, int) { modelOf (m).stepScale (true); });
    press (KrIds::load_Previous_Scale, [] (KrManager& m, int, int) { modelOf (m).stepScale (false); });

    // The recorder takes the chords model's lock, which the block already holds.
    press (KrIds::capture_Midi, [] (KrManager& m, int, int) {
        auto& recorder = m.getMidiRecorder();
        recorder.setCaptureMidiRecordActive (! recorder.isCaptureActive(), false);
    });

    press (KrIds::Random_Inversion, [] (KrManager& m, int, int) { modelOf (m).randomOctForPads (false, nullptr); });
    press (KrIds::retrigger_Inversion, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerOctActive, &KrChordsModel::setRetriggerOctActiveForPads); });
    press (KrIds::reset_Inversion, [] (KrManager& m, int, int) { modelOf (m).resetOctsForPads(); });
    press (KrIds::lock_Inversions, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::lockOctActive, &KrChordsModel::setLokOctActiveForPads); });
    press (KrIds::link_Inversion, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::linkOctActive, &KrChordsModel::setLinkOctActiveForPads); });

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        knob (
            KrIds::inversion[(size_t) v], [] (KrManager& m, int voice, int value) { modelOf (m).setVoiceOctForPads (voice, octaveOptionFromIndex (toIndex (value, numOctaveChoices))); }, v);

    press (KrIds::Random_velocity, [] (KrManager& m, int, int) { modelOf (m).randomVelocityForPad (false, nullptr); });
    press (KrIds::retrigger_velocity, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerVelocityActive, &KrChordsModel::setRetriggerVelocityActiveForPads); });
    press (KrIds::reset_velocity, [] (KrManager& m, int, int) { modelOf (m).resetVelocitiesForPads(); });
    press (KrIds::link_velocity, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::linkVelocityActive, &KrChordsModel::setLinkVelocityActiveForPads); });
    press (KrIds::lock_Velcotiy, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::lockVelocityActive, &KrChordsModel::setLokVelocityActiveForPads); });

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        knob (
            KrIds::velocity[(size_t) v], [] (KrManager& m, int voice, int value) { modelOf (m).setVoiceVelocityForPads (voice, value); }, v);

    press (KrIds::Random_strum, [] (KrManager& m, int, int) { modelOf (m).randomDelayForPad (false, nullptr); });
    press (KrIds::retrigger_strum, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerDelayActive, &KrChordsModel::setRetriggerDelayActiveForPads); });
    press (KrIds::reset_strum, [] (KrManager& m, int, int) { modelOf (m).resetDelaysForPads(); });
    press (KrIds::link_strum, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::linkDelayActive, &KrChordsModel::setLinkDelayActiveForPads); });
    press (KrIds::grid_strum, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::delayGridActive, &KrChordsModel::setDelayGridActiveForPads); });
    press (KrIds::lock_strum, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::lockDelayActive, &KrChordsModel::setLokDelayActiveForPads); });

    for (int v = 0; v < KrChordsModel::numVoices; ++v)
        knob (
            KrIds::delay[(size_t) v], [] (KrManager& m, int voice, int value) { modelOf (m).setVoiceDelayNormalizedForPads (voice, toUnit (value)); }, v);

    press (KrIds::repeater_Random, [] (KrManager& m, int, int) { modelOf (m).randomRepeaterForPads (false, nullptr); });
    press (KrIds::repeater_Retrigger, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::retriggerRepeaterActive, &KrChordsModel::setRepeaterRetriggerActiveForPads); });
    press (KrIds::repeater_Link, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::linkRepeaterActive, &KrChordsModel::setRepeaterLinkActiveForPads); });
    press (KrIds::repeater_Reset, [] (KrManager& m, int, int) { modelOf (m).resetRepeatsForPads (true); });
    press (KrIds::repeater_Lock, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::lockRepeaterActive, &KrChordsModel::setRepeaterLockActiveForPads); });
    // The strum knob passes the value through toUnit, like the per-voice delay knobs.
    knob (KrIds::strum, [] (KrManager& m, int, int v) { modelOf (m).setStrumForPads (toUnit (v)); });
    press (KrIds::randomStrumActive, [] (KrManager& m, int, int) { togglePadFlag (m, &KrChord::randomStrumActive, &KrChordsModel::setRandomStrumActiveForPad); });
    press (KrIds::remove_Pad, [] (KrManager& m, int, int) { modelOf (m).removePad(); });
    press (KrIds::play_Pad_When_Selected, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::playPadWhenSelected, [] (KrChordsModel& c, bool on) { c.setPlayPadWhenSelectedActive (on, false); });
    });
    press (KrIds::select_Pad_From_Midi, [] (KrManager& m, int, int) {
        toggleModelSwitch (m, &KrChordsModel::selectPadFromMidi, [] (KrChordsModel& c, bool on) { c.setSelectPadFromMidiActive (on, false); });
    });

    // Five rows per voice, grouped voice by voice, so in the dispatch order all five rows of voice
    // 0 come before any row of voice 1.
    for (int v = 0; v < KrChordsModel::numVoices; ++v)
    {
        press (
            KrIds::repeaterVoiceActive[(size_t) v], [] (KrManager& m, int voice, int) { toggleVoiceFlag (m, voice, &KrChordVoice::repeaterActive, &KrChordsModel::setRepeaterVoiceActiveForPads); }, v);
        press (
            KrIds::repeaterVoiceGrid[(size_t) v], [] (KrManager& m, int voice, int) { toggleVoiceFlag (m, voice, &KrChordVoice::repeaterGridActive, &KrChordsModel::setRepeaterVoiceGridActiveForPads); }, v);
        press (
            KrIds::repeaterVoiceRandom[(size_t) v], [] (KrManager& m, int voice, int) { modelOf (m).randomRepeaterForVoice (voice); }, v);
        knob (
            KrIds::repeaterVoiceFreeSpeed[(size_t) v], [] (KrManager& m, int voice, int value) { modelOf (m).setVoiceRepeaterFreeSpeedHzForPads (voice, toFreeSpeedHz (value)); }, v);
        knob (
            KrIds::repeaterVoiceGridSpeed[(size_t) v], [] (KrManager& m, int voice, int value) { modelOf (m).setRepeaterVoiceGridSpeedForPad (voice, (KrLoopLength) toIndex (value, KrTableSizes::numDivisions)); }, v);
    }

    // A mismatch here means numActions and the rows built above disagree.
    jassert ((int) rows.size() == numActions);
    return rows;
}

//==============================================================================================
const std::vector<KrMidiMappingsManager::Action>& KrMidiMappingsManager::actions()
{
    // A function-local static is built once, on the first call; the constructor makes that call so
    // the audio thread only reads the table.
    static const std::vector<Action> table = makeActions();
    return table;
}

// Walks every row in order; -1 when no row has the identifier. publish calls this once per
// mapping.
int KrMidiMappingsManager::actionIndexOf (const juce::String& identifier)
{
    const auto& all = actions();

    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].identifier == identifier)
            return (int) i;

    return -1;
}

// The names in table order, which is the order dispatch runs the actions of one controller.
juce::StringArray KrMidiMappingsManager::getDispatchOrder()
{
    juce::StringArray order;

    for (const auto& action : actions())
        order.add (action.identifier);

    return order;
}

// False for an identifier that names no row.
bool KrMidiMappingsManager::isPostedToMessageThread (const juce::String& identifier)
{
    const auto index = actionIndexOf (identifier);
    return index >= 0 && actions()[(size_t) index].onMessageThread;
}

//==============================================================================================
KrMidiMappingsManager::KrMidiMappingsManager (KrManager& owner) : manager (owner)
{
    // Built here, on the constructing thread, so the audio thread never builds it.
    jassert ((int) actions().size() == numActions);

    // publish expects the lock held by its one writer; this makes the first live table before any
    // block reads one.
    const juce::ScopedLock sl (lock);
    publish();
}

KrMidiMappingsManager::~KrMidiMappingsManager() = default;

//==============================================================================================
// The dispatch table. One writer at a time (the lock); the reader is the audio thread. The
// writer fills the table that is not live once no reader is inside it, then makes it live. A
// reader marks the table it found live and checks that it still is before reading, so it never
// reads a table being filled; it copies one controller's entry and leaves at once.
void KrMidiMappingsManager::publish()
{
    // liveTable is 0 or 1, so this is the table the audio thread is not reading from now.
    const auto next = 1 - liveTable.load();

    // A reader stays only to copy one entry, so this waits briefly. One that counted itself in
    // here after seeing this table live will fail its recheck and leave.
    while (readers[(size_t) next].load() != 0)
        std::this_thread::yield();

    auto& table = tables[(size_t) next];

    // Every controller's set is rebuilt from scratch, so removed mappings vanish.
    for (auto& set : table.actionsByController)
        set.reset();

    // Mappings whose identifier names no row or whose controller is out of range are skipped.
    // Several identifiers may share one controller, so one set can hold several rows.
    for (const auto& [identifier, controller] : mappings)
        if (const auto index = actionIndexOf (identifier); index >= 0 && juce::isPositiveAndBelow (controller, numControllers))
            table.actionsByController[(size_t) controller].set ((size_t) index);

    table.learnSerial = learnSerial;
    // Learning counts only while a target is set.
    table.learning = learningActive && learnTarget.isNotEmpty();
    // -1 when the target names no row; processMidi then has no action to follow the learnt
    // controller with.
    table.learnAction = actionIndexOf (learnTarget);

    // From here readers find the new table; the one they leave becomes the next publish's target.
    liveTable.store (next);
}

// Reads the live index, counts itself in as a reader, then checks the table is still live. If a
// publish flipped it in between, the reader counts itself out and tries again, so it never copies
// a table being filled.
KrMidiMappingsManager::ControllerEntry KrMidiMappingsManager::readEntry (int controller) const noexcept
{
    for (;;)
    {
        const auto index = liveTable.load();
        readers[(size_t) index].fetch_add (1);

        if (liveTable.load() == index)
        {
            const auto& table = tables[(size_t) index];
            const ControllerEntry entry { table.actionsByController[(size_t) controller], table.learnSerial,
                                          table.learnAction, table.learning };
            readers[(size_t) index].fetch_sub (1);
            return entry;
        }

        readers[(size_t) index].fetch_sub (1);
    }
}

//==============================================================================================
void KrMidiMappingsManager::processMidi (const juce::MidiBuffer& midi)
{
    // What an earlier post could not queue is posted again first, whatever this block holds.
    if (learnToPost)
        postLearn();

    // Actions queued after the last successful post still need a post to run them.
    if (actionsPosted != actionsQueued)
        postQueuedActions();

    for (const auto event : midi)
    {
        // Only control change messages with all three bytes count; other messages pass untouched.
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0xb0)
            continue;

        const auto controller = event.data[1] & 0x7f;
        const auto value = event.data[2] & 0x7f;
        auto entry = readEntry (controller);

        // The first CC to carry a learn serial not yet taken becomes the learnt controller. Later
        // CCs under the same serial do not learn again, even on another controller.
        if (entry.learning && entry.learnSerial != takenLearnSerial)
            learn (entry, controller);

        // Until the message thread has stored the learnt controller, the target follows it
        // here instead of its old one.
        if (entry.learning && entry.learnSerial == takenLearnSerial && learntAction >= 0)
            entry.actions.set ((size_t) learntAction, controller == learntController);

        // The entry is a copy, so the change made for a learn in progress touches no published
        // table.
        dispatch (entry.actions, value);
    }
}

// Kept on the audio thread so later messages of the same learn can be redirected before the
// message thread stores the mapping.
void KrMidiMappingsManager::learn (const ControllerEntry& entry, int controller)
{
    takenLearnSerial = entry.learnSerial;
    learntAction = entry.learnAction;
    learntController = controller;
    postLearn();
}

// The serial goes with the post so that finishLearning can tell whether this learn is still the
// current one. If the post fails, learnToPost makes the next block try again.
void KrMidiMappingsManager::postLearn()
{
    const auto serial = takenLearnSerial;
    const auto controller = learntController;
    learnToPost = ! messageThreadCalls.post ([serial, controller] (KrMidiMappingsManager& self) {
        self.finishLearning (serial, controller);
    });
}

// Example: a controller mapped to bypass sends 127 while bypass is on. Bypass turns off, the check
// below finds it off, and the controller's other rows run in the same call. If the toggle turns
// bypass on, nothing else runs.
void KrMidiMappingsManager::dispatch (ActionSet matching, int value)
{
    if (matching.test (bypassAction) && value == 127)
        runAction ((int) bypassAction, value);

    // With bypass on nothing else reacts.
    if (manager.bypassActive.load() || matching.none())
        return;

    const auto& all = actions();
    bool nextPresetRequested = false;

    // Starts after row 0, since bypass was handled above, and goes in table order.
    for (size_t index = bypassAction + 1; index < all.size(); ++index)
    {
        if (! matching.test (index))
            continue;

        const auto& action = all[index];

        // Presses react to exactly 127: a value of 126 does nothing.
        if (! action.continuous && value != 127)
            continue;

        // A controller mapped to both preset steps loads the next preset only.
        if (action.identifier == KrIds::decrement_Preset && nextPresetRequested)
            continue;

        // Row order puts increment before decrement, so the flag is set before the decrement row
        // is checked.
        nextPresetRequested = nextPresetRequested || action.identifier == KrIds::increment_Preset;

        // Behind a posted action every later one waits its turn, of this message, of later
        // messages and of later blocks, until the message thread has run them all.
        if (actionsQueued != actionsRun.load() || action.onMessageThread)
            queueAction ((int) index, value);
        else
            runAction ((int) index, value);
    }
}

// Only the audio thread writes the FIFO and only the message thread reads it.
void KrMidiMappingsManager::queueAction (int index, int value)
{
    int start = 0, size = 0, unusedStart = 0, unusedSize = 0;
    actionQueue.prepareToWrite (1, start, size, unusedStart, unusedSize);

    // The message thread is hundreds of actions behind: this one is dropped, and nothing waits
    // for it.
    if (size == 0)
        return;

    // The action's row and value are stored for runQueuedActions to run later.
    queuedActions[(size_t) start] = { index, value };
    actionQueue.finishedWrite (1);
    // Counting it makes dispatch queue every later action behind it until actionsRun catches up.
    ++actionsQueued;
    // If this post finds no room, actionsPosted stays behind actionsQueued and the next block
    // posts again.
    postQueuedActions();
}

// Each post carries the count queued so far; posts may cover overlapping ranges, and a post whose
// actions an earlier run already took finds nothing left to take.
void KrMidiMappingsManager::postQueuedActions()
{
    const auto upTo = actionsQueued;

    // actionsPosted moves only when the call was really queued.
    if (messageThreadCalls.post ([upTo] (KrMidiMappingsManager& self) { self.runQueuedActions (upTo); }))
        actionsPosted = upTo;
}

// Example: with upTo 2 and actionsTaken 0xFFFFFFFF the signed difference is 3, so three more
// actions are taken.
void KrMidiMappingsManager::runQueuedActions (juce::uint32 upTo)
{
    // Counts wrap: the difference says how many of those the post meant are still to take (a
    // call nested in one of them, by a drain it starts, takes those behind it).
    while ((juce::int32) (upTo - actionsTaken) > 0)
    {
        int start = 0, size = 0, unusedStart = 0, unusedSize = 0;
        actionQueue.prepareToRead (1, start, size, unusedStart, unusedSize);

        // The FIFO holds nothing more, so there is nothing left to run.
        if (size == 0)
            return;

        // The slot is copied before finishedRead, since after that the audio thread may write over
        // it.
        const auto next = queuedActions[(size_t) start];
        actionQueue.finishedRead (1);
        // Counted as taken before it runs, so a nested drain started inside it does not take it
        // again.
        ++actionsTaken;
        runAction (next.index, next.value);

        // Counted once it has run: until then the blocks queue the actions after it.
        actionsRun.fetch_add (1);
    }
}

// Runs the row with its own voice; used both in the block and by the message-thread drain.
void KrMidiMappingsManager::runAction (int index, int value)
{
    const auto& action = actions()[(size_t) index];
    action.run (manager, action.voice, value);
}

//==============================================================================================
void KrMidiMappingsManager::finishLearning (juce::uint32 serial, int controller)
{
    // Runs on the message thread from the learn post.
    const juce::ScopedLock sl (lock);

    // A learn redirected, stopped or cleared since the controller arrived has lost it.
    if (! learningActive || serial != learnSerial || learnTarget.isEmpty())
        return;

    // Replaces any controller the target had before; other identifiers on the same controller keep
    // theirs.
    mappings[learnTarget] = controller;
    learningActive = false;
    // A new serial with learning off makes later blocks stop following the learnt controller and
    // makes stale learn posts fail the check above.
    ++learnSerial;
    publish();
    notifyLearnState();
    // The text is built when each listener is called, from the target as it stands then.
    listeners.call ([this, controller] (Listener& l) {
        l.mappingMessage (learnTarget + " mapped to " + juce::String (controller) + " CC");
    });
}

void KrMidiMappingsManager::notifyLearnState()
{
    listeners.call ([this] (Listener& l) { l.learnStateChanged (learningActive, learnTarget); });
}

// Replaces any learn in progress. The new serial lets the audio thread learn again even if it
// already took a controller for an earlier learn.
void KrMidiMappingsManager::learnMidiAssignment (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    learnTarget = identifier;
    learningActive = true;
    ++learnSerial;
    publish();
    notifyLearnState();
}

// Does nothing when no learn is running. Otherwise the new serial makes any learn post still in
// flight fail in finishLearning.
void KrMidiMappingsManager::stopLearn()
{
    const juce::ScopedLock sl (lock);

    if (! learningActive)
        return;

    learningActive = false;
    ++learnSerial;
    publish();
    notifyLearnState();
}

// juce::CriticalSection is re-entrant, so stopLearn can take the lock again here. It stops a learn
// for any identifier, not only this one.
void KrMidiMappingsManager::clearMidiAssignment (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    mappings.erase (identifier);
    stopLearn();
    publish();
    listeners.call ([text = "Clear map for " + identifier] (Listener& l) { l.mappingMessage (text); });
}

// getMidiAssignment gives -1 for an identifier with no mapping.
bool KrMidiMappingsManager::hasMidiAssignment (const juce::String& identifier) const
{
    return getMidiAssignment (identifier) >= 0;
}

int KrMidiMappingsManager::getMidiAssignment (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    const auto found = mappings.find (identifier);
    return found != mappings.end() ? found->second : -1;
}

bool KrMidiMappingsManager::isLearningFor (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    return learningActive && learnTarget == identifier;
}

bool KrMidiMappingsManager::isLearning() const
{
    const juce::ScopedLock sl (lock);
    return learningActive;
}

juce::String KrMidiMappingsManager::getLearnTarget() const
{
    const juce::ScopedLock sl (lock);
    return learnTarget;
}

// Returns a copy taken under the lock, so callers can iterate it without holding the lock.
std::map<juce::String, int> KrMidiMappingsManager::getMappings() const
{
    const juce::ScopedLock sl (lock);
    return mappings;
}

//==============================================================================================
void KrMidiMappingsManager::saveToXml (juce::XmlElement* parent, bool asPreset) const
{
    // Mappings belong to the program's state, not to presets, so a preset save writes none.
    if (parent == nullptr || asPreset)
        return;

    // Written as midiMappings, holding Map, holding one M element per mapping with name and cc
    // attributes, the layout loadFromXml reads.
    auto* map = parent->createNewChildElement ("midiMappings")->createNewChildElement ("Map");
    const juce::ScopedLock sl (lock);

    for (const auto& [identifier, controller] : mappings)
    {
        auto* entry = map->createNewChildElement ("M");
        entry->setAttribute ("name", identifier);
        entry->setAttribute ("cc", controller);
    }
}

// Accepts one to three digits after trimming, so a sign or any other character gives -1. Example:
// " 064 " gives 64; a value at or above numControllers also gives -1.
int KrMidiMappingsManager::parseController (const juce::String& text)
{
    const auto digits = text.trim();

    if (digits.isEmpty() || digits.length() > 3 || ! digits.containsOnly ("0123456789"))
        return -1;

    const auto value = digits.getIntValue();
    return juce::isPositiveAndBelow (value, numControllers) ? value : -1;
}

// A preset load changes no mapping, matching saveToXml.
void KrMidiMappingsManager::loadFromXml (const juce::XmlElement* parent, bool asPreset)
{
    if (parent == nullptr || asPreset)
        return;

    const auto* outer = parent->getChildByName ("midiMappings");
    const auto* map = outer != nullptr ? outer->getChildByName ("Map") : nullptr;

    // Without both elements the current mappings stay as they are.
    if (map == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    // Every child counts, whatever its tag.
    for (const auto* entry : map->getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");
        const auto controller = parseController (entry->getStringAttribute ("cc"));

        // Entries merge into the existing mappings without clearing them. A later entry with the
        // same name overrides an earlier one, and unknown names or bad controllers are skipped.
        if (controller >= 0 && KrIds::all.contains (name))
            mappings[name] = controller;
    }

    // One publish after all entries, so the audio thread never sees a half-loaded set.
    publish();
}
