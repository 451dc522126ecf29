#pragma once

#include <JuceHeader.h>

class KrChordsModel;
class KrPlayhead;
class KrExposedParameter;

// What the chord engine needs of the instance that owns it. The engine sees nothing outside
// engine/ and JUCE; the manager implements this, tests may bring a small owner of their own.
class KrEngineOwner
{
public:
    virtual ~KrEngineOwner() = default;

    virtual KrChordsModel& getChordsModel() noexcept = 0;

    // The transport clock, built after the engine's parts (only stored until then).
    virtual KrPlayhead* getPlayhead() noexcept = 0;

    // The processor ends its next block with a note-off for every note its output holds on.
    virtual void requestAllNotesOffBurst() noexcept = 0;

    // Sends a model value to the host as one gesture; nothing in the standalone program or for
    // a null parameter. Safe from any thread.
    virtual void setExposedParameterValue (KrExposedParameter* parameter, float value) = 0;

    // A reset of the whole chords model, under its lock: the owner forgets the loaded preset.
    virtual void chordsModelWasReset() = 0;

    // The user edits the model (an undo step begins) or undoes or redoes a step: what waited to
    // change the model on the user's behalf no longer should. Before any lock is taken.
    virtual void editBegan() {}

    // MIDI capture stopped because its store was full: the user is told.
    virtual void captureStoppedFull() = 0;

    // True in the standalone program, whose transport runs while capture records.
    virtual bool isStandaloneProgram() const = 0;
};
