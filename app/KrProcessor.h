#pragma once

#include "app/KrManager.h"
#include "engine/chords/KrCarriedOutput.h"
#include "engine/chords/KrMidiBlockWriter.h"
#include "engine/chords/KrPlayhead.h"
#include "engine/chords/KrSoundingNotes.h"
#include "engine/chords/KrWaitingBlocks.h"
#include <atomic>

class KrProcessor;

// The editor of a processor. It is defined with the editor (ui/shell/KrEditor.cpp): the
// application's code, a layer below the editor, never includes it.
juce::AudioProcessorEditor* createEditorFor (KrProcessor& processor);

// The program's audio processor and the root of one program instance: it owns the manager
// (every model) and the transport clock.
class KrProcessor : public juce::AudioProcessor
{
public:
    KrProcessor();
    ~KrProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    // The host's bypass: the framework's (the audio as it came, the MIDI unchanged), after the
    // same transport update and release as the instance's own bypass.
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Velamor"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program by this name; a validator rejects a nameless program.
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}

    // The host state chunk: the manager's state element in the framework's XML block.
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Brings the playhead in step with the host's transport (in a host) or advances the
    // program's own clock while MIDI capture runs (standalone). Called first in every block.
    void updateTransport (int numSamples);

    // The playhead's sample position for a host position given in quarter notes.
    static juce::int64 positionForQuarterNotes (double ppqPosition, double samplesPerQuarter);

    KrManager& getManager() noexcept { return manager; }
    KrPlayhead& getPlayhead() noexcept { return playhead; }

    // A pending request to silence the output: the next block ends with a note-off for every
    // note this instance holds on.
    std::atomic<bool> allNotesOffRequested { false };

private:
    KrManager manager;
    KrPlayhead playhead;

    // What the output holds on, counted from every block that leaves, bypassed ones included. A
    // stop (this processor's request, or one chord building served) ends its block with a
    // note-off for each of those notes, after the block's own events; the first bypassed block
    // (this instance's bypass or the host's) opens with them. A VST3 host takes at most 2048
    // events per block and drops the rest: note-offs that do not fit open the next block, ahead
    // of its own events, built in a reserved buffer.
    static constexpr int maxEventsPerBlock = KrCarriedOutput::maxEventsPerBlock;
    static constexpr size_t releaseBlockBytes = 64 * 1024;
    KrSoundingNotes soundingNotes;
    bool releasePending = false;
    juce::uint32 stopRequestsSeen = 0;
    juce::MidiBuffer releaseBlock;
    KrMidiBlockWriter releaseWriter;

    // The host's block buffer trades its storage with the reserved block buffers (chord building
    // and the repeater swap their output in), so the host's own storage, smaller, would come round
    // to be grown on the audio thread. The first block after a prepare moves the host's events into
    // this reserved buffer and hands its storage to the host; the host's own stays here, never
    // written, until the next prepare gives it room. A host keeps its buffer from block to block,
    // so from then on only reserved storage goes round.
    juce::MidiBuffer hostStorage;
    std::atomic<bool> hostStorageReserved { false };

    // Whether the last block was bypassed, by this instance or by the host.
    bool bypassed = false;

    // The input of the blocks that found the chords model's lock held, played by the next block
    // that gets it, with the output they make put ahead of that block's own (reserved buffers).
    // Input is held back for at most about 10 ms of the host's samples, and only while what
    // waits is little work (a bounded number of blocks and of events, so that no replay takes
    // much more than a block's share, however dense the input); the block after that waits for
    // the model.
    KrWaitingBlocks waitingBlocks;
    juce::MidiBuffer waitingScratch, lateOutput;
    KrMidiBlockWriter lateWriter;
    static constexpr int maxHeldBlocks = 32;
    static constexpr int maxHeldEvents = 64;
    int maxHeldSamples = 441;

    // What waits ends when the host re-prepares, releases its resources or switches between live
    // and offline rendering: its note-offs still go, its note-ons never start. Raised on the
    // host's thread (no block runs then), served by the next block.
    std::atomic<bool> endOfRenderPending { false };
    bool renderingOffline = false;

    // The output a host block cannot carry, sent at the start of the next ones (in a host).
    KrCarriedOutput carriedOutput;

    void addHostParameters();
    template <typename Play, typename HoldBack>
    void withTheModel (const juce::MidiBuffer& midi, Play&& play, HoldBack&& holdBack);
    bool mayHoldBack (const juce::MidiBuffer& midi) const noexcept;
    void handTheHostReservedStorage (juce::MidiBuffer& midi);
    void endWaitingAtEndOfRender();
    void sendWithinHostLimit (juce::MidiBuffer& midi);
    void playBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);
    void passBypassedBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);
    void holdBack (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);
    void keepForLater (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);
    void buildChords (int numSamples, juce::MidiBuffer& midi, bool silenceRequested);
    void playWaitingBlocks();
    void addLateOutput (const juce::MidiBuffer& events, bool stopped);
    void sendLateOutputOfBypassedBlock();
    void putLateOutputAheadOf (juce::MidiBuffer& midi);
    void startBypass();
    void endBypass();
    void passThroughBypassed (juce::MidiBuffer& midi);
    int roomAfter (const juce::MidiBuffer& midi) const;
    void trackOrReleaseNotes (juce::MidiBuffer& midi, bool stopped);
    void releaseAfterBlock (juce::MidiBuffer& midi);
    void releaseBeforeBlock (juce::MidiBuffer& midi);
    void sendReleaseOfBypassedBlock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrProcessor)
};
