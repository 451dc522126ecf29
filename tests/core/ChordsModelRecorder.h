/*
 * Shared test support. A recorder turns each KrChordsModel::Listener callback and juce parameter
 * callback into a named string in one vector. A probe binds references to the model's private
 * chord-building state. A fixture builds a processor, takes its model and attaches the recorder.
 * Every recorded entry is checked to arrive on the message thread. take() hands over and empties
 * the log, so each check sees only what happened since the last one. Fixture members are
 * initialised in declaration order, so the model, probe and recorder come after the processor they
 * depend on.
 */
#pragma once

#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrExposedParameter.h"
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

// Records every chords-model notification (and, when attached, every host-parameter gesture and
// value) by name into one shared log, so the order between them can be checked.
class ChordsModelRecorder : public KrChordsModel::Listener,
                            public juce::AudioProcessorParameter::Listener
{
public:
    using Log = std::vector<std::string>;

// Defines an override that logs its own name, so strumChanged records "strumChanged".
#define KR_RECORD(name) \
    void name() override { add (#name); }
    KR_RECORD (selectedPadsChanged)
    KR_RECORD (chordTypeChanged)
    KR_RECORD (voiceActiveChanged)
    KR_RECORD (voiceLockActiveChanged)
    KR_RECORD (voiceOctChanged)
    KR_RECORD (voiceDelayChanged)
    KR_RECORD (voiceVelocityChanged)
    KR_RECORD (retriggerOctActiveChanged)
    KR_RECORD (retriggerDelayActiveChanged)
    KR_RECORD (retriggerVelocityActiveChanged)
    KR_RECORD (retriggerChordTypeActiveChanged)
    KR_RECORD (retriggerScaleTypeActiveChanged)
    KR_RECORD (retriggerRootScaleActiveChanged)
    KR_RECORD (linkOctActiveChanged)
    KR_RECORD (linkDelayActiveChanged)
    KR_RECORD (linkVelocityActiveChanged)
    KR_RECORD (singleChordModeActiveChanged)
    KR_RECORD (rootNoteChanged)
    KR_RECORD (mappedNoteChanged)
    KR_RECORD (showScaleKeyboardChanged)
    KR_RECORD (velocityRandomRangeChanged)
    KR_RECORD (delayRandomRangeChanged)
    KR_RECORD (keyboardNotesChanged)
    KR_RECORD (showKeyboardChordNotesChanged)
    KR_RECORD (delayGridActiveChanged)
    KR_RECORD (retriggerPadActiveChanged)
    KR_RECORD (globalOctaveChanged)
    KR_RECORD (transposeBassNoteChanged)
    KR_RECORD (retriggerTransposeBassNoteChanged)
    KR_RECORD (allPadsChanged)
    KR_RECORD (lockOctActiveChanged)
    KR_RECORD (lockDelayActiveChanged)
    KR_RECORD (lockVelocityActiveChanged)
    KR_RECORD (globalRandomised)
    KR_RECORD (selectPadFromMidiActiveChanged)
    KR_RECORD (playPadWhenSelectedActiveChanged)
    KR_RECORD (gospelActiveChanged)
    KR_RECORD (repeaterVoiceGridSpeedChanged)
    KR_RECORD (repeaterVoiceFreeSpeedChanged)
    KR_RECORD (repeaterVoiceGridActiveChanged)
    KR_RECORD (repeaterActiveChanged)
    KR_RECORD (repeaterVoiceActiveChanged)
    KR_RECORD (repeaterRetriggerActiveChanged)
    KR_RECORD (repeaterLinkActiveChanged)
    KR_RECORD (repeatsReset)
    KR_RECORD (repeaterRandomised)
    KR_RECORD (repeaterLockActiveChanged)
    KR_RECORD (strumChanged)
    KR_RECORD (repeaterFreeSpeedRangeChanged)
    KR_RECORD (randomStrumActiveChanged)
#undef KR_RECORD

    void scaleIndexChanged (int index) override
    {
        // The argument is part of the entry, so an entry also shows the value that was read when
        // the call was delivered.
        add ("scaleIndexChanged " + std::to_string (index));
    }
    void scaleRootNoteChanged (int root) override { add ("scaleRootNoteChanged " + std::to_string (root)); }
    void padChanged (int pad) override { add ("padChanged " + std::to_string (pad)); }

    // The value is truncated to an int, so 0.7 would log "host value 0"; for the switches only 0
    // and 1 appear.
    void parameterValueChanged (int, float value) override { add ("host value " + std::to_string ((int) value)); }
    void parameterGestureChanged (int, bool starting) override { add (starting ? "host begin" : "host end"); }

    // Swapping leaves the log empty, so the next take() starts afresh.
    Log take()
    {
        Log result;
        result.swap (log);
        return result;
    }

    size_t size() const { return log.size(); }

    // Runs inside every callback, after it is logged.
    std::function<void (const std::string&)> onCall;

private:
    void add (std::string entry)
    {
        // A failed check is recorded, but the entry is still logged, so the order comparison still
        // runs.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread()) << entry;
        log.push_back (entry);

        if (onCall != nullptr)
            onCall (entry);
    }

    Log log;
};

// A real model inside a processor, with a recorder listening.
// The chord-building working state the model keeps private, as the tests look at it.
struct KrChordsModelProbe
{
    explicit KrChordsModelProbe (KrChordsModel& m)
        : uiPadNotes (m.uiPadNotes), lastTriggerNote (m.lastTriggerNote), stopAllRequested (m.stopAllRequested),
          heldKeys (m.heldKeys), noteOwners (m.noteOwners)
    {
    }

    juce::MidiBuffer& uiPadNotes;
    int& lastTriggerNote;
    bool& stopAllRequested;
    // One bit per note for each of the 16 MIDI channels.
    std::array<std::bitset<128>, 16>& heldKeys;
    std::array<KrChordsModel::NoteOwner, 128>& noteOwners;
};

struct ChordsModelFixture : ::testing::Test
{
    ChordsModelFixture() { model.addListener (&recorder); }
    ~ChordsModelFixture() override { model.removeListener (&recorder); }

    // Only pad `padIndices` selected, the last one current.
    void selectOnly (std::initializer_list<int> padIndices)
    {
        // Writes the fields directly, so no listener hears the selection. With { 2, 5 }, pad 5
        // becomes current.
        for (auto& pad : model.pads)
            pad.selected = false;
        for (auto index : padIndices)
        {
            model.pads[(size_t) index].selected = true;
            model.lastSelectedPadIndex = index;
        }
    }

    std::vector<int> selectedPads() const
    {
        std::vector<int> result;
        for (const auto& pad : model.pads)
            if (pad.selected)
                result.push_back (pad.index);
        return result;
    }

    KrProcessor processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrChordsModelProbe probe { model };
    ChordsModelRecorder recorder;
};
