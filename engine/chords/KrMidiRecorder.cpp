#include "engine/chords/KrMidiRecorder.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrEngineOwner.h"
#include "engine/chords/KrExposedParameter.h"
#include "engine/chords/KrMidiFiles.h"
#include "engine/chords/KrPlayhead.h"
#include "engine/tables/IdentifierStrings.h"

KrMidiRecorder::KrMidiRecorder (KrEngineOwner& owner)
    : juce::Thread ("Velamor capture store"),
      manager (owner),
      engineLock (owner.getChordsModel().getLock())
{
    take.events.resize ((size_t) initialEventCapacity);
    take.bytes.resize ((size_t) initialByteCapacity);
    startThread();
}

KrMidiRecorder::~KrMidiRecorder()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
    delete spare;
    delete retired.exchange (nullptr);
}

//==============================================================================================
void KrMidiRecorder::setCaptureMidiRecordActive (bool active, bool fromHost)
{
    {
        // Under the chords model's lock, which a block holds throughout (a controller command
        // calls this inside one): the take is never emptied while a block writes into it.
        const KrRaisedHold sl (engineLock);

        if (active == captureMidiRecordActive.load())
            return;

        captureMidiRecordActive = active;
        auto* playhead = manager.getPlayhead();
        const auto standalone = manager.isStandaloneProgram();

        if (active)
        {
            clearTake();
            recordStartSample = -1;

            if (standalone)
                playhead->position = 0;
        }

        // The standalone program's transport runs exactly while capture is on.
        if (standalone)
            playhead->setPlaying (active);

        recordedStateWasUpdated();
    }

    if (! fromHost && captureParameter != nullptr)
        manager.setExposedParameterValue (captureParameter, active ? 1.0f : 0.0f);
}

//==============================================================================================
double KrMidiRecorder::tickOf (juce::int64 samples) const noexcept
{
    const auto* playhead = manager.getPlayhead();

    if (! (playhead->sampleRate > 0.0) || ! KrPlayhead::isUsableTempo (playhead->tempo))
        return 0.0;

    return (double) samples / playhead->sampleRate / 60.0 * playhead->tempo * (double) KrMidiFiles::ticksPerQuarterNote;
}

void KrMidiRecorder::processBlock (const juce::MidiBuffer& midi)
{
    const auto* playhead = manager.getPlayhead();
    const auto position = playhead->position;
    const auto playing = playhead->isPlaying;

    if (captureMidiRecordActive.load() && playing)
    {
        if (recordStartSample < 0 || ! isRecording)
        {
            clearTake();
            recordStartSample = position;
            isRecording = true;
        }

        adoptLargerStore();
        const auto size = measure (midi);

        if (hasRoomFor (size))
        {
            for (const auto metadata : midi)
                insert (tickOf (position - recordStartSample + metadata.samplePosition), metadata.data, metadata.numBytes, false);

            densestBlock = { juce::jmax (densestBlock.events, size.events), juce::jmax (densestBlock.bytes, size.bytes) };
            requestGrowthWhenDue();
        }
        else
        {
            endCaptureWhenFull (position);
        }
    }
    else if (! playing && isRecording)
    {
        // A take left open by switching capture off is closed here too.
        finishRecording (tickOf (position - recordStartSample));
        isRecording = false;
    }

    if (isRecording != notifiedRecording)
    {
        notifiedRecording = isRecording;
        recordedStateWasUpdated();
    }
}

void KrMidiRecorder::clearTake() noexcept
{
    // The storage stays: a new take reuses it.
    numEvents = 0;
    numBytes = 0;
}

KrMidiRecorder::BlockSize KrMidiRecorder::measure (const juce::MidiBuffer& midi) noexcept
{
    BlockSize size;

    for (const auto metadata : midi)
    {
        ++size.events;
        size.bytes += (size_t) juce::jmax (0, metadata.numBytes);
    }

    return size;
}

// Whether the whole block fits beside the take, leaving room for the note-offs that close it.
bool KrMidiRecorder::hasRoomFor (BlockSize block) const noexcept
{
    return (size_t) numEvents.load() + block.events + (size_t) closingEventReserve <= take.events.size()
           && numBytes + block.bytes + (size_t) closingByteReserve <= take.bytes.size();
}

void KrMidiRecorder::insert (double tick, const juce::uint8* data, int size, bool closesTake) noexcept
{
    if (size <= 0)
        return;

    // Captured events leave room for the note-offs that close the take; a block is checked
    // before its first event, so this only guards the storage.
    const auto count = numEvents.load();
    const auto eventRoom = take.events.size() - (closesTake ? 0 : (size_t) closingEventReserve);
    const auto byteRoom = take.bytes.size() - (closesTake ? 0 : (size_t) closingByteReserve);

    if ((size_t) count >= eventRoom || numBytes + (size_t) size > byteRoom)
        return;

    std::memcpy (take.bytes.data() + numBytes, data, (size_t) size);
    const Event event { tick, (juce::uint32) numBytes, (juce::uint32) size };
    numBytes += (size_t) size;

    // After every event with an equal or earlier tick; blocks arrive in order, so this search
    // from the end usually stops at once.
    auto index = count;

    while (index > 0 && take.events[(size_t) index - 1].tick > tick)
        --index;

    if (index < count)
        std::memmove (take.events.data() + index + 1, take.events.data() + index, (size_t) (count - index) * sizeof (Event));

    take.events[(size_t) index] = event;
    numEvents = count + 1;
}

// Asked for while the room left still lasts a burst at the densest rate seen, or at half full;
// the next store leaves room for two such bursts beyond the take, and at least doubles.
void KrMidiRecorder::requestGrowthWhenDue() noexcept
{
    if (growthState.load() != growthIdle)
        return;

    const auto usedEvents = (size_t) numEvents.load() + (size_t) closingEventReserve;
    const auto usedBytes = numBytes + (size_t) closingByteReserve;
    const auto burstEvents = densestBlock.events * (size_t) burstBlocks;
    const auto burstBytes = densestBlock.bytes * (size_t) burstBlocks;

    const auto due = [] (size_t used, size_t capacity, size_t burst) {
        return used > capacity / 2 || capacity - juce::jmin (capacity, used) < burst;
    };

    if (! due (usedEvents, take.events.size(), burstEvents) && ! due (usedBytes, take.bytes.size(), burstBytes))
        return;

    const auto events = juce::jmin ((size_t) maxEventCapacity, juce::jmax (take.events.size() * 2, usedEvents + 2 * burstEvents));
    const auto bytes = juce::jmin ((size_t) maxByteCapacity, juce::jmax (take.bytes.size() * 2, usedBytes + 2 * burstBytes));

    // At the limit nothing is asked for: a take that fills this store ends.
    if (events == take.events.size() && bytes == take.bytes.size())
        return;

    wantedEvents = events;
    wantedBytes = bytes;
    growthState = growthRequested;
    notify();
}

// Moves the take into the larger store once it is ready: a copy, no allocation. The store left
// behind goes back to the store's thread to be freed.
void KrMidiRecorder::adoptLargerStore() noexcept
{
    if (growthState.load() != growthReady)
        return;

    const auto count = (size_t) numEvents.load();
    std::copy (take.events.begin(), take.events.begin() + (std::ptrdiff_t) count, spare->events.begin());
    std::copy (take.bytes.begin(), take.bytes.begin() + (std::ptrdiff_t) numBytes, spare->bytes.begin());
    std::swap (take, *spare);
    retired = std::exchange (spare, nullptr);
    growthState = growthIdle;
    notify();
}

// The take is closed where the block starts, with everything captured before it, and capture
// switches off as the record button would switch it, so the user sees it and is told why.
void KrMidiRecorder::endCaptureWhenFull (juce::int64 position)
{
    finishRecording (tickOf (position - recordStartSample));
    isRecording = false;
    notifiedRecording = false;
    setCaptureMidiRecordActive (false, false);
    manager.captureStoppedFull();
}

void KrMidiRecorder::finishRecording (double endTick) noexcept
{
    // The channel of each note number's last note-on that no note-off followed.
    std::array<int, 128> soundingChannel;
    soundingChannel.fill (-1);

    const auto count = numEvents.load();

    for (int i = 0; i < count; ++i)
    {
        const auto& event = take.events[(size_t) i];

        if (event.size < 3)
            continue;

        const auto* data = take.bytes.data() + event.offset;
        const auto status = data[0] & 0xf0;
        const auto note = data[1] & 0x7f;

        if (status == 0x90 && data[2] > 0)
            soundingChannel[(size_t) note] = data[0] & 0x0f;
        else if (status == 0x80 || status == 0x90)
            soundingChannel[(size_t) note] = -1;
    }

    for (int note = 0; note < 128; ++note)
    {
        if (soundingChannel[(size_t) note] < 0)
            continue;

        const juce::uint8 noteOff[] { (juce::uint8) (0x80 | soundingChannel[(size_t) note]), (juce::uint8) note, 0 };
        insert (endTick, noteOff, 3, true);
    }
}

void KrMidiRecorder::recordedStateWasUpdated()
{
    recordState = captureMidiRecordActive.load() ? (isRecording ? recording : waiting) : off;
    listeners.call ([this] (Listener& l) { l.recordStateChanged (recordState.load()); });
}

//==============================================================================================
KrMidiRecorder::TakeCopy KrMidiRecorder::copyTake() const
{
    TakeCopy copy;
    const KrRaisedHold sl (engineLock);
    const auto count = (size_t) numEvents.load();
    copy.storage.events.assign (take.events.begin(), take.events.begin() + (std::ptrdiff_t) count);
    copy.storage.bytes.assign (take.bytes.begin(), take.bytes.begin() + (std::ptrdiff_t) numBytes);
    copy.tempo = manager.getPlayhead()->tempo;
    return copy;
}

juce::MidiMessageSequence KrMidiRecorder::createExportSequence() const
{
    const auto copy = copyTake();
    juce::MidiMessageSequence sequence;

    for (const auto& event : copy.storage.events)
        sequence.addEvent (juce::MidiMessage (copy.storage.bytes.data() + event.offset, (int) event.size, event.tick));

    sequence.updateMatchedPairs();

    // Only the exported copy gets the tempo event, after the events already at tick 0.
    sequence.addEvent (KrMidiFiles::makeTempoEvent (copy.tempo));
    return sequence;
}

bool KrMidiRecorder::writeMidiFile (const juce::File& file)
{
    return KrMidiFiles::writeTrack (createExportSequence(), file);
}

juce::File KrMidiRecorder::makeExportFile()
{
    return KrMidiFiles::makeExportFile (KrMidiFiles::capturePrefix);
}

//==============================================================================================
void KrMidiRecorder::run()
{
    while (! threadShouldExit())
    {
        wait (-1);
        delete retired.exchange (nullptr);

        if (growthState.load() == growthRequested && ! threadShouldExit())
            prepareLargerStore();
    }
}

void KrMidiRecorder::prepareLargerStore()
{
    // Out of memory no store is made and the request stays: a take that fills the store it has
    // ends.
    try
    {
        auto larger = std::make_unique<Storage>();
        larger->events.resize (wantedEvents);
        larger->bytes.resize (wantedBytes);
        spare = larger.release();
    }
    catch (const std::bad_alloc&)
    {
        return;
    }

    growthState = growthReady;
}

int KrMidiRecorder::getEventCapacity() const
{
    const KrRaisedHold sl (engineLock);
    return (int) take.events.size();
}

KrExposedParameter* KrMidiRecorder::getCaptureMidiRecordActiveParameter()
{
    if (captureParameter == nullptr)
        captureParameter = new KrExposedParameter (KrExposedParameter::makeSwitchSettings (
            KrIds::capture_Midi, false,
            [this] { return captureMidiRecordActive.load(); },
            [this] (bool on) { setCaptureMidiRecordActive (on, true); }));

    return captureParameter;
}
