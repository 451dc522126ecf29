#pragma once

#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/chords/KrMidiRepeater.h"
#include "engine/chords/KrPlayhead.h"
#include <atomic>

// The chord engine without a processor: a chords model and a repeater with the small owner
// they need, which records what they ask of it.
class EngineTestOwner : public KrEngineOwner
{
public:
    KrChordsModel& getChordsModel() noexcept override { return model; }
    KrPlayhead* getPlayhead() noexcept override { return &playhead; }
    void requestAllNotesOffBurst() noexcept override { allNotesOffRequested = true; }
    void setExposedParameterValue (KrExposedParameter*, float) override {}
    void chordsModelWasReset() override { ++resets; }
    void captureStoppedFull() override { ++captureFullAlerts; }
    bool isStandaloneProgram() const override { return false; }

    // As the processor prepares them.
    void prepare (double sampleRate)
    {
        playhead.sampleRate = sampleRate;
        playhead.updateNoteLengths();
        model.setSampleRate (sampleRate);
        model.reserveBlockBuffers();
        repeater.reserveBlockBuffers();
    }

    KrPlayhead playhead;
    KrChordsModel model { &playhead, *this };
    KrMidiRepeater repeater { &playhead, *this };
    std::atomic<bool> allNotesOffRequested { false };
    int resets = 0;
    int captureFullAlerts = 0;
};
