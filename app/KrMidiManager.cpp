#include "app/KrMidiManager.h"
#include "app/KrManager.h"
#include "app/KrProcessor.h"

namespace
{
const juce::Identifier inputChannelAttribute { "input-channel" };
const juce::Identifier outputsTag { "Outputs" };
const juce::Identifier outputDeviceAttribute { "output-device" };
const juce::Identifier outputChannelAttribute { "output-channel" };

// 0 means every channel.
bool isValidInputChannel (int channel) { return channel >= 0 && channel <= 16; }
bool isValidOutputChannel (int channel) { return channel >= 1 && channel <= 16; }

class SystemOutput final : public KrMidiManager::Output
{
public:
    explicit SystemOutput (std::unique_ptr<juce::MidiOutput> device) : output (std::move (device)) {}

    void startBackgroundThread() override { output->startBackgroundThread(); }
    void stopBackgroundThread() override { output->stopBackgroundThread(); }
    void sendBlockOfMessagesNow (const juce::MidiBuffer& block) override { output->sendBlockOfMessagesNow (block); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

KrMidiManager::DeviceAccess KrMidiManager::DeviceAccess::system()
{
    return { [] { return juce::MidiInput::getAvailableDevices(); },
             [] { return juce::MidiOutput::getAvailableDevices(); },
             [] (const juce::String& identifier) -> std::unique_ptr<Output> {
                 if (auto device = juce::MidiOutput::openDevice (identifier))
                     return std::make_unique<SystemOutput> (std::move (device));

                 return {};
             } };
}

KrMidiManager::KrMidiManager (KrManager& owner)
    : KrMidiManager (owner, DeviceAccess::system(), KrManager::isStandalone())
{
}

KrMidiManager::KrMidiManager (KrManager& owner, DeviceAccess deviceAccess, bool runsStandalone)
    : manager (owner),
      devices (std::move (deviceAccess)),
      standalone (runsStandalone)
{
    midiInputs = devices.listInputs();
    midiOutputs = devices.listOutputs();
    keyboardState.addListener (this);
    unsentEvents.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);
    unsentScratch.ensureSize ((size_t) KrWaitingBlocks::scratchBytes);

    if (standalone)
        startTimer (pollIntervalMs);
}

KrMidiManager::~KrMidiManager()
{
    stopTimer();
    keyboardState.removeListener (this);
}

void KrMidiManager::useDevices (DeviceAccess newDevices)
{
    devices = std::move (newDevices);
    midiInputs = devices.listInputs();
    midiOutputs = devices.listOutputs();
    closeOutput();
    listeners.call ([] (Listener& l) { l.midiInputsChanged(); });
}

void KrMidiManager::timerCallback()
{
    auto found = devices.listInputs();

    // An empty list is taken for a passing enumeration failure: the last good list stays.
    if (found.isEmpty() || found == midiInputs)
        return;

    midiInputs = std::move (found);
    listeners.call ([] (Listener& l) { l.midiInputsChanged(); });
}

void KrMidiManager::setOutputConnectionDevice (int deviceNumber)
{
    if (! standalone)
        return;

    // No block waits for a device to open or close: that happens outside every lock, and the
    // blocks' send lock is held only to swap the open output (replaceOutput).
    if (deviceNumber < 1 || deviceNumber > midiOutputs.size())
    {
        closeOutput();
        return;
    }

    // Choosing the open device again opens it anew, then the old output closes: a device that
    // went away and came back is connected again.
    openOutput (midiOutputs.getReference (deviceNumber - 1));

    if (midiOutput != nullptr)
        listeners.call ([] (Listener& l) { l.outputDeviceListChanged(); });
    else
        listeners.call ([] (Listener& l) { l.outputDeviceChanged(); });
}

void KrMidiManager::openOutput (const juce::MidiDeviceInfo& device)
{
    if (midiOutput != nullptr)
        midiOutput->stopBackgroundThread();

    auto opened = devices.openOutput (device.identifier);

    if (opened == nullptr)
    {
        replaceOutput (nullptr, {});
        return;
    }

    replaceOutput (std::move (opened), device);
    midiOutput->startBackgroundThread();
}

void KrMidiManager::closeOutput()
{
    if (midiOutput != nullptr)
        midiOutput->stopBackgroundThread();

    replaceOutput (nullptr, {});
    listeners.call ([] (Listener& l) { l.outputDeviceChanged(); });
}

void KrMidiManager::replaceOutput (std::unique_ptr<Output> newOutput, const juce::MidiDeviceInfo& device)
{
    std::unique_ptr<Output> previous;

    {
        const juce::ScopedLock sendLock (lock);
        previous = std::exchange (midiOutput, std::move (newOutput));
        outputConnectionDevice = device;
    }

    // The previous device closes here, outside the send lock.
}

void KrMidiManager::setOutputConnectionChannel (int channel)
{
    outputConnectionChannel = isValidOutputChannel (channel) ? channel : defaultOutputChannel;

    // Reads the value at delivery: a posted call reports the channel stored by then.
    listeners.call ([this] (Listener& l) { l.outputChannelChanged (outputConnectionChannel); });
}

void KrMidiManager::saveToXml (juce::XmlElement* e) const
{
    if (e == nullptr)
        return;

    e->setAttribute (inputChannelAttribute, midiInputChannel.load());

    if (! standalone)
        return;

    auto* outputs = e->createNewChildElement (outputsTag.toString());
    outputs->setAttribute (outputDeviceAttribute, outputConnectionDevice.name);
    outputs->setAttribute (outputChannelAttribute, outputConnectionChannel.load());
}

int KrMidiManager::readInputChannel (const juce::XmlElement* e)
{
    if (e == nullptr || e->getNumAttributes() == 0)
        return -1;

    const auto inputChannel = e->getIntAttribute (inputChannelAttribute, 0);
    return isValidInputChannel (inputChannel) ? inputChannel : 0;
}

void KrMidiManager::storeInputChannel (int channel) noexcept
{
    midiInputChannel = isValidInputChannel (channel) ? channel : 0;
}

void KrMidiManager::tellSettingsLoaded()
{
    listeners.call ([] (Listener& l) { l.midiSettingsLoaded(); });
}

void KrMidiManager::loadFromXml (const juce::XmlElement* e, bool fromPreset)
{
    const auto inputChannel = readInputChannel (e);

    if (inputChannel < 0)
        return;

    storeInputChannel (inputChannel);

    if (standalone && ! fromPreset)
    {
        if (const auto* outputs = e->getChildByName (outputsTag))
        {
            const auto storedName = outputs->getStringAttribute (outputDeviceAttribute);

            // Every match is opened in turn, so with equal names the last one stays open.
            if (storedName.isNotEmpty())
                for (int i = 0; i < midiOutputs.size(); ++i)
                    if (midiOutputs.getReference (i).name == storedName)
                        setOutputConnectionDevice (i + 1);

            setOutputConnectionChannel (outputs->getIntAttribute (outputChannelAttribute, defaultOutputChannel));
            tellSettingsLoaded();
        }
    }

    tellSettingsLoaded();
}

void KrMidiManager::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (showingBlockNotes)
        return;

    keysHeldOnScreen.set (keyIndex (channel - 1, note));
    queueKeyEvent ({ (juce::uint8) (0x90 | ((channel - 1) & 0x0f)), (juce::uint8) (note & 0x7f),
                     (juce::uint8) juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f)),
                     juce::Time::getMillisecondCounter() });
}

void KrMidiManager::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (showingBlockNotes)
        return;

    keysHeldOnScreen.reset (keyIndex (channel - 1, note));
    queueKeyEvent ({ (juce::uint8) (0x80 | ((channel - 1) & 0x0f)), (juce::uint8) (note & 0x7f), 0,
                     juce::Time::getMillisecondCounter() });
}

void KrMidiManager::queueKeyEvent (KeyEvent event)
{
    const auto key = keyIndex (event.status, event.note);
    const auto isPress = (event.status & 0xf0) == 0x90;

    // Each queued press keeps a slot free for its release: a press takes two (its own and its
    // release's) or is dropped, and a release is queued only for a press that was, so it always
    // finds its slot, however long no block comes.
    if (isPress)
    {
        const auto reserved = keysPlayedToBlocks.count() + (keysPlayedToBlocks[key] ? 0 : 1);

        if ((size_t) playedKeys.getFreeSpace() < reserved + 1)
            return;

        keysPlayedToBlocks.set (key);
    }
    else
    {
        if (! keysPlayedToBlocks[key])
            return;

        keysPlayedToBlocks.reset (key);
    }

    const auto scope = playedKeys.write (1);
    jassert (scope.blockSize1 > 0);

    if (scope.blockSize1 > 0)
        playedKeyEvents[(size_t) scope.startIndex1] = event;
}

void KrMidiManager::processKeyboardState (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    // An empty block has no place for the on-screen keyboard's events: they wait for the next.
    if (numSamples <= 0)
        return;

    showOnKeyboard (midi);
    addPlayedKeys (midi, numSamples);
}

void KrMidiManager::addPlayedKeys (juce::MidiBuffer& midi, int numSamples)
{
    const auto numReady = playedKeys.getNumReady();

    if (numReady == 0)
        return;

    // As the key state spreads its own queue over a block: by the times the keys were played,
    // the first at the block's start, those older than half a second before the last left out.
    const auto scope = playedKeys.read (numReady);
    const auto eventAt = [&] (int i) -> const KeyEvent& {
        return playedKeyEvents[(size_t) (i < scope.blockSize1 ? scope.startIndex1 + i : scope.startIndex2 + i - scope.blockSize1)];
    };

    const auto last = eventAt (numReady - 1).time;
    int first = 0;

    while (first < numReady - 1 && last - eventAt (first).time > keyEventLifeMs)
        ++first;

    const auto start = eventAt (first).time;
    const auto scale = numSamples / (double) (last + 1 - start);

    for (int i = first; i < numReady; ++i)
    {
        const auto& key = eventAt (i);
        const juce::uint8 data[] = { key.status, key.note, key.velocity };
        midi.addEvent (data, 3, juce::jlimit (0, numSamples - 1, juce::roundToInt ((key.time - start) * scale)));
    }
}

void KrMidiManager::showOnKeyboard (const juce::MidiBuffer& midi)
{
    for (const auto event : midi)
    {
        const auto kind = event.data[0] & 0xf0;
        const auto isNote = (kind == 0x80 || kind == 0x90) && event.numBytes >= 3;
        const auto isAllNotesOff = kind == 0xb0 && event.numBytes >= 3 && event.data[1] == 123;

        if (! isNote && ! isAllNotesOff)
            continue;

        const auto scope = blockNotes.write (1);

        if (scope.blockSize1 == 0)
            break; // the message thread is behind: the keys miss these

        blockNoteEvents[(size_t) scope.startIndex1] = { event.data[0], event.data[1], event.data[2], 0 };
    }

    // Also with no notes of its own: those of a block whose post found no room still wait.
    if (blockNotes.getNumReady() > 0 && showPostsQueued == showPostsRun.load())
        if (messageThreadCalls.post ([] (KrMidiManager& m) { m.showBlockNotes(); }))
            ++showPostsQueued;
}

void KrMidiManager::showBlockNotes()
{
    // Before reading: notes a block adds from here on come with a post of their own.
    showPostsRun.fetch_add (1);
    shownScratch.clear();

    const auto scope = blockNotes.read (blockNotes.getNumReady());

    // A key held down on the screen stays down until it is let go there: its release is what
    // ends the note it plays (the key state sends none for a key it shows up).
    const auto addRelease = [this] (int channel, int note) {
        if (! keysHeldOnScreen[keyIndex (channel, note)])
            shownScratch.addEvent (juce::MidiMessage::noteOff (channel + 1, note), 0);
    };

    for (int i = 0; i < scope.blockSize1 + scope.blockSize2; ++i)
    {
        const auto& note = blockNoteEvents[(size_t) (i < scope.blockSize1 ? scope.startIndex1 + i : scope.startIndex2 + i - scope.blockSize1)];
        const auto kind = note.status & 0xf0;
        const auto channel = note.status & 0x0f;

        if (kind == 0xb0)
        {
            for (int n = 0; n < 128; ++n)
                addRelease (channel, n);
        }
        else if (kind == 0x80 || note.velocity == 0)
        {
            addRelease (channel, note.note);
        }
        else
        {
            const juce::uint8 data[] = { note.status, note.note, note.velocity };
            shownScratch.addEvent (data, 3, 0);
        }
    }

    // The keys follow the notes; their listener (this) hears of it as keys not played.
    const juce::ScopedValueSetter<bool> showing (showingBlockNotes, true);
    keyboardState.processNextMidiBuffer (shownScratch, 0, 1, false);
}

void KrMidiManager::sendToOutputConnection (const juce::MidiBuffer& midi)
{
    if (! standalone)
        return;

    // The message thread holds the lock only to swap the output: a block that finds it held
    // keeps its MIDI for the next block's send.
    const juce::ScopedTryLock sendLock (lock);

    if (! sendLock.isLocked())
    {
        unsent.keep (midi, 1);
        return;
    }

    if (midiOutput == nullptr)
    {
        unsent.clear();
        return;
    }

    if (! unsent.isEmpty())
    {
        unsentEvents.clear();
        unsent.putAheadOf (unsentEvents, unsentScratch);
        midiOutput->sendBlockOfMessagesNow (unsentEvents);
    }

    if (! midi.isEmpty())
        midiOutput->sendBlockOfMessagesNow (midi);
}
