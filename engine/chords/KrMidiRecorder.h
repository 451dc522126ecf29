#pragma once

#include "engine/tables/KrListenerList.h"
#include <atomic>
#include <vector>

class KrEngineOwner;
class KrExposedParameter;

// MIDI capture: records the MIDI the processor sends out while the playhead plays (one take),
// with every event's time in ticks (960 per quarter note) counted from the take's first block,
// and writes the take as a Standard MIDI File.
//
// The take lives in storage reserved up front, so capturing on the audio thread allocates
// nothing. A thread of the recorder's own (never the audio thread, and not the message thread,
// which a host rendering offline may keep busy) allocates a larger store ahead of the take, up
// to a limit sized for hours of dense playing, and hands it over without a lock; the next block
// moves the take into it. A block that still finds no room ends the capture visibly (record
// state off and an alert) with every event captured so far kept; no event is dropped silently.
// Every change of the take from another thread (clearing, copying for an export) happens under
// the chords model's lock, which the processor holds for each whole block it plays (and only
// tries, so a copy makes blocks wait for their turn, never the audio thread).
//
// How far ahead: a host rendering offline runs blocks back to back, and a busy machine may give
// the store's thread no time at all meanwhile; the audio thread can neither wait for it nor
// allocate. So only room that exists before a burst is certain at any rendering speed: the first
// store alone keeps a burst of 400 blocks of 64 events. Beyond it, growth is asked for while the
// room left still lasts 400 blocks at the densest block seen (or at half full), for room for
// twice that, so after each hand-over the thread again has 400 such blocks' time.
class KrMidiRecorder : private juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The record state (below), read when the call is delivered.
        virtual void recordStateChanged (int /*state*/) {}
    };

    enum RecordState
    {
        waiting = 0,   // capture is on and no take is running
        recording = 1, // capture is on and a take is running
        off = 2        // capture is off
    };

    // A burst kept without the store's thread: the first store holds it and the closing
    // note-offs; each growth leaves room for it at the densest rate seen.
    static constexpr int burstBlocks = 400;
    static constexpr int burstEventsPerBlock = 64;
    static constexpr int closingEventReserve = 128; // a note-off per note number
    static constexpr int closingByteReserve = 3 * closingEventReserve;

    static constexpr int initialEventCapacity = 32768; // 512 KB
    static constexpr int initialByteCapacity = 131072; // four bytes an event; note messages take three
    static constexpr int maxEventCapacity = 1 << 22;   // 4M events, 64 MB
    static constexpr int maxByteCapacity = 1 << 24;
    static_assert (initialEventCapacity >= burstBlocks * burstEventsPerBlock + closingEventReserve);
    static_assert (initialByteCapacity >= 3 * burstBlocks * burstEventsPerBlock + closingByteReserve);

    explicit KrMidiRecorder (KrEngineOwner& owner);
    ~KrMidiRecorder() override;

    // Message thread (record button) or audio thread (a controller command during a block).
    // Switching on empties the take; in the standalone program it also starts the internal
    // transport from 0, and switching off stops it.
    void setCaptureMidiRecordActive (bool active, bool fromHost);

    // Audio thread, once per block, under the chords model's lock. Reads the block only.
    void processBlock (const juce::MidiBuffer& midi);

    // The take as a MIDI file with a tempo event at tick 0. The take is copied under the
    // chords model's lock and the file written after the lock is released; the take itself is not
    // changed, so exporting twice gives the same file. False when it could not be written.
    bool writeMidiFile (const juce::File& file);

    // The track that writeMidiFile writes.
    juce::MidiMessageSequence createExportSequence() const;

    // Where a dragged-out take goes: the temporary export folder, named by the time.
    static juce::File makeExportFile();

    // Made on the first request; the caller owns it, the recorder only pushes changes to it.
    KrExposedParameter* getCaptureMidiRecordActiveParameter();

    // Message thread only.
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    bool isCaptureActive() const noexcept { return captureMidiRecordActive.load(); }
    int getRecordState() const noexcept { return recordState.load(); }

    // The number of events in the take (the editor offers saving and dragging from one on).
    int getNumEvents() const noexcept { return numEvents.load(); }

    // How many events the take's storage holds now (it grows ahead of the take).
    int getEventCapacity() const;

private:
    struct Event
    {
        double tick;
        juce::uint32 offset; // into the byte store
        juce::uint32 size;
    };

    struct Storage
    {
        std::vector<Event> events;
        std::vector<juce::uint8> bytes;
    };

    struct TakeCopy
    {
        Storage storage;
        double tempo = 120.0;
    };

    struct BlockSize
    {
        size_t events = 0, bytes = 0;
    };

    double tickOf (juce::int64 samples) const noexcept;
    void clearTake() noexcept;
    static BlockSize measure (const juce::MidiBuffer& midi) noexcept;
    bool hasRoomFor (BlockSize block) const noexcept;
    void insert (double tick, const juce::uint8* data, int size, bool closesTake) noexcept;
    void finishRecording (double endTick) noexcept;
    void endCaptureWhenFull (juce::int64 position);
    void requestGrowthWhenDue() noexcept;
    void adoptLargerStore() noexcept;
    void recordedStateWasUpdated();
    TakeCopy copyTake() const;
    void run() override;
    void prepareLargerStore();

    KrEngineOwner& manager;
    const juce::CriticalSection& engineLock; // the chords model's
    std::atomic<bool> captureMidiRecordActive { false };

    // The take: the used part of the storage, events sorted by tick (equal ticks in arrival
    // order).
    Storage take;
    std::atomic<int> numEvents { 0 };
    size_t numBytes = 0;
    // Growth, a hand-over in turns: the audio thread asks for a store of the wanted size
    // (requested), the store's thread makes it (ready), the audio thread moves the take into it
    // (idle again) and leaves the old store to be freed by the store's thread.
    enum GrowthState
    {
        growthIdle,
        growthRequested,
        growthReady
    };
    std::atomic<int> growthState { growthIdle };
    size_t wantedEvents = 0, wantedBytes = 0;
    BlockSize densestBlock; // the most events and bytes one block brought, for growth's lead
    Storage* spare = nullptr;
    std::atomic<Storage*> retired { nullptr };

    juce::int64 recordStartSample = 0;
    bool isRecording = false;
    bool notifiedRecording = false;
    std::atomic<int> recordState { off };
    KrExposedParameter* captureParameter = nullptr;

    // Last member: destroyed first, which drops calls still queued for the message thread.
    KrListenerList<Listener> listeners;

    // Tests hold the store's thread back.
    friend struct KrMidiRecorderProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrMidiRecorder)
};
