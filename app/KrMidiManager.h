#pragma once

#include "engine/chords/KrWaitingBlocks.h"
#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrPostedCalls.h"
#include <array>
#include <atomic>
#include <bitset>
#include <functional>

class KrManager;

// The MIDI device side of one program instance: the cached input and output device lists, the
// output device the standalone program sends to, the stored input and output channels, and the
// key state the on-screen keyboard plays into. Everything that touches real devices (the poll,
// the output, sending, the "Outputs" settings) happens only in the standalone program.
//
// The key state belongs to the message thread (its lock is taken by the on-screen keyboard):
// the blocks never touch it. The keys played on the screen reach them through a lock-free queue,
// and the notes of the blocks reach the keys through another, shown from the message thread.
class KrMidiManager : public juce::Timer,
                      private juce::MidiKeyboardState::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiInputsChanged() {}
        virtual void midiSettingsLoaded() {}
        virtual void outputDeviceChanged() {}     // no output is open any more
        virtual void outputDeviceListChanged() {} // an output is open
        virtual void outputChannelChanged (int /*channel*/) {}
    };

    // An open output device. The program's own wraps a juce::MidiOutput.
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void startBackgroundThread() = 0;
        virtual void stopBackgroundThread() = 0;
        virtual void sendBlockOfMessagesNow (const juce::MidiBuffer& block) = 0;
    };

    // Where device lists and outputs come from: the system's ALSA sequencer devices, or a
    // stand-in (tests).
    struct DeviceAccess
    {
        std::function<juce::Array<juce::MidiDeviceInfo>()> listInputs;
        std::function<juce::Array<juce::MidiDeviceInfo>()> listOutputs;
        std::function<std::unique_ptr<Output> (const juce::String& identifier)> openOutput;

        static DeviceAccess system();
    };

    static constexpr int pollIntervalMs = 2000;
    static constexpr int defaultOutputChannel = 1;

    // System devices; whether this is the standalone program is decided at run time.
    explicit KrMidiManager (KrManager& owner);
    KrMidiManager (KrManager& owner, DeviceAccess devices, bool runsStandalone);
    ~KrMidiManager() override;

    // The input poll (message thread).
    void timerCallback() override;

    // Replaces where devices come from (tests stand in for the system's), lists them anew and
    // closes the open output. Message thread.
    void useDevices (DeviceAccess newDevices);

    // 1-based position in the output list; anything else closes the output. Standalone only.
    void setOutputConnectionDevice (int deviceNumber);
    // 1 to 16; any other value stores channel 1.
    void setOutputConnectionChannel (int channel);

    void saveToXml (juce::XmlElement* e) const;
    void loadFromXml (const juce::XmlElement* e, bool fromPreset);

    // A preset's part of loadFromXml in three steps, for a preset put in place under the
    // chords model's lock: the input channel read before (-1: the element holds no MIDI
    // settings), stored under the lock, and the listeners told after its release.
    static int readInputChannel (const juce::XmlElement* e);
    void storeInputChannel (int channel) noexcept;
    void tellSettingsLoaded();

    // Audio thread, once per block: the keys played on the screen since the last block join it,
    // spread over it by the times they were played, and its notes are shown on the keys (from
    // the message thread, soon after). Takes no lock and allocates nothing.
    void processKeyboardState (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    // The notes of blocks that waited, for the keys alone (audio thread).
    void showOnKeyboard (const juce::MidiBuffer& midi);
    void sendToOutputConnection (const juce::MidiBuffer& midi);

    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    const juce::Array<juce::MidiDeviceInfo>& getMidiInputs() const noexcept { return midiInputs; }
    const juce::Array<juce::MidiDeviceInfo>& getMidiOutputs() const noexcept { return midiOutputs; }
    juce::MidiDeviceInfo getOutputConnectionDevice() const noexcept { return outputConnectionDevice; }
    int getOutputConnectionChannel() const noexcept { return outputConnectionChannel; }
    int getMidiInputChannel() const noexcept { return midiInputChannel; }
    bool isOutputOpen() const noexcept { return midiOutput != nullptr; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    // A key event: the status byte, the note, the velocity and, for those played on the screen,
    // the millisecond counter when it was played.
    struct KeyEvent
    {
        juce::uint8 status = 0, note = 0, velocity = 0;
        juce::uint32 time = 0;
    };

    // Presses played on the screen beyond what this many hold before a block takes them, and
    // block notes beyond this many before the message thread shows them, are dropped (as the key
    // state itself forgets presses older than half a second). The queue keeps room for the
    // release of every press it took, so a key it let through is always let go.
    static constexpr int numKeyEvents = 256;
    static constexpr int numShownEvents = 1024;
    static constexpr juce::uint32 keyEventLifeMs = 500;

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void queueKeyEvent (KeyEvent event);
    void addPlayedKeys (juce::MidiBuffer& midi, int numSamples);
    void showBlockNotes();

    void openOutput (const juce::MidiDeviceInfo& device);
    void closeOutput();
    void replaceOutput (std::unique_ptr<Output> newOutput, const juce::MidiDeviceInfo& device);

    KrManager& manager;
    DeviceAccess devices;
    const bool standalone;

    std::atomic<int> midiInputChannel { 0 };
    juce::MidiKeyboardState keyboardState;
    juce::Array<juce::MidiDeviceInfo> midiInputs;
    juce::Array<juce::MidiDeviceInfo> midiOutputs;
    juce::CriticalSection lock; // only around the send and the swap of the output
    KrListenerList<Listener> listeners;
    juce::MidiDeviceInfo outputConnectionDevice;
    std::atomic<int> outputConnectionChannel { defaultOutputChannel };
    std::unique_ptr<Output> midiOutput;
    KrWaitingBlocks unsent; // blocks that found the send lock held (audio thread)
    juce::MidiBuffer unsentEvents, unsentScratch;

    // Screen to blocks (one writer, the message thread; one reader, the audio thread).
    juce::AbstractFifo playedKeys { numKeyEvents };
    std::array<KeyEvent, numKeyEvents> playedKeyEvents {};
    // Blocks to screen (one writer, the audio thread; one reader, the message thread).
    juce::AbstractFifo blockNotes { numShownEvents };
    std::array<KeyEvent, numShownEvents> blockNoteEvents {};
    // Posts of showBlockNotes queued by the blocks, and those the message thread has begun: the
    // blocks post again only once it has begun the last, and count a post only when it was
    // queued, so a post the pump had no room for is made again by the next block.
    juce::uint32 showPostsQueued = 0;             // audio thread
    std::atomic<juce::uint32> showPostsRun { 0 }; // message thread
    bool showingBlockNotes = false;               // message thread: the keys' own changes, not played ones
    std::bitset<16 * 128> keysHeldOnScreen;       // message thread
    std::bitset<16 * 128> keysPlayedToBlocks;     // message thread: presses queued, their release not yet
    juce::MidiBuffer shownScratch;

    static size_t keyIndex (int channel, int note) noexcept { return (size_t) ((channel & 0x0f) * 128 + (note & 0x7f)); }

    // Last: destroyed first, dropping calls still queued for the message thread.
    KrPostedCalls<KrMidiManager> messageThreadCalls { *this };

    JUCE_DECLARE_NON_COPYABLE (KrMidiManager)
};
