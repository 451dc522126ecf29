#pragma once

#include "engine/tables/KrListenerList.h"
#include "engine/tables/KrPostedCalls.h"
#include <array>
#include <atomic>
#include <bitset>
#include <map>

class KrManager;

// MIDI learn: binds control identifiers to MIDI controller numbers (one controller per
// identifier, any number of identifiers per controller) and turns incoming control changes of
// every channel into the controls' actions.
//
// The mappings and the learn state belong to the message thread and change under `lock`. The
// audio thread never reads them: it reads a dispatch table (for each controller, the actions it
// drives, and the learn state) that the message thread rebuilds after every change into the
// spare one of two fixed buffers and then publishes, so a block takes no lock and allocates
// nothing. A controller that arrives while learning is learnt on the audio thread at once (its
// action runs in the same block) and stored in the mappings when the message thread gets it.
//
// Actions that take other locks or may wait (preset loads, the look, the editor's panels, reset
// and undo/redo) are posted to the message thread in their order; bypass and the chords model's
// setters and operations run in the block (they take the model lock, which the block already
// holds: a block runs only once it has it). Once one action is posted, every later action (of the same
// message, of later messages and of later blocks) is posted behind it until the message thread
// has run them all, so actions always run in the order their controllers arrived. The posted
// actions wait in a queue of their own and each post asks the message thread to run them up to a
// count; a post the pump had no room for leaves them there, and the next block's post catches up,
// so a dropped post never leaves the actions behind it waiting for a call that will not come.
class KrMidiMappingsManager
{
public:
    // Every callback runs on the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Never sent: controllers of every channel are taken.
        virtual void midiInputChannelChanged (int /*channel*/) {}
        // Whether learning, and the identifier being learnt, read at delivery.
        virtual void learnStateChanged (bool /*learning*/, juce::String /*identifier*/) {}
        // "<identifier> mapped to <cc> CC" after a learn, "Clear map for <identifier>" after a clear.
        virtual void mappingMessage (juce::String /*text*/) {}
    };

    static constexpr int numControllers = 128;
    static constexpr int numActions = 130;

    explicit KrMidiMappingsManager (KrManager& owner);
    ~KrMidiMappingsManager();

    // Audio thread, once per block, before the bypass test. Reads the block only, so the
    // controller messages also go on to chord building.
    void processMidi (const juce::MidiBuffer& midi);

    // Message thread (the parameter context menu). Learning an identifier redirects a learn
    // already running; the first controller that arrives becomes its mapping.
    void learnMidiAssignment (const juce::String& identifier);
    void stopLearn();
    // Removes the identifier's mapping if it has one, stops learning and reports the clear.
    void clearMidiAssignment (const juce::String& identifier);

    bool hasMidiAssignment (const juce::String& identifier) const;
    bool isLearningFor (const juce::String& identifier) const;
    bool isLearning() const;
    juce::String getLearnTarget() const;
    // The identifier's controller, or -1.
    int getMidiAssignment (const juce::String& identifier) const;
    std::map<juce::String, int> getMappings() const;

    // "midiMappings" > "Map" > one "M" {"name", "cc"} per mapping in identifier order, under
    // the given parent. Nothing for presets or a null parent.
    void saveToXml (juce::XmlElement* parent, bool asPreset) const;

    // Reads the same form back (not for presets). The mappings held are kept; each entry read
    // replaces its identifier's controller. Outside input: an entry counts only when its name
    // is a known identifier and its "cc" is a plain decimal 0..127; anything else is skipped.
    void loadFromXml (const juce::XmlElement* parent, bool asPreset);

    // Message thread only.
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // The identifiers that controllers drive, in the order their actions run.
    static juce::StringArray getDispatchOrder();
    // Whether the identifier's action is posted to the message thread instead of running in the block.
    static bool isPostedToMessageThread (const juce::String& identifier);

private:
    struct Action;
    using ActionSet = std::bitset<numActions>;

    // What the audio thread may read: built and published by the message thread.
    struct DispatchTable
    {
        std::array<ActionSet, numControllers> actionsByController;
        juce::uint32 learnSerial = 0;
        int learnAction = -1;  // the target's action, -1 when it has none
        bool learning = false; // learning with a target
    };

    struct ControllerEntry
    {
        ActionSet actions;
        juce::uint32 learnSerial;
        int learnAction;
        bool learning;
    };

    static std::vector<Action> makeActions();
    static const std::vector<Action>& actions();
    static int actionIndexOf (const juce::String& identifier);
    static int parseController (const juce::String& text);

    // Message thread, under the lock.
    void publish();
    void finishLearning (juce::uint32 serial, int controller);
    void notifyLearnState();

    // Audio thread.
    ControllerEntry readEntry (int controller) const noexcept;
    void learn (const ControllerEntry& entry, int controller);
    void postLearn();
    void dispatch (ActionSet matching, int value);
    void queueAction (int index, int value);
    void postQueuedActions();
    void runAction (int index, int value);

    // Message thread.
    void runQueuedActions (juce::uint32 upTo);

    KrManager& manager;
    mutable juce::CriticalSection lock;

    // Message thread's state, under the lock.
    juce::String learnTarget; // kept after learning stops
    bool learningActive = false;
    juce::uint32 learnSerial = 0; // counts every change of the learn state
    std::map<juce::String, int> mappings;

    // The published table and the one being rebuilt; the audio thread marks the one it reads.
    std::array<DispatchTable, 2> tables;
    std::atomic<int> liveTable { 0 };
    mutable std::array<std::atomic<int>, 2> readers {};

    // Audio thread's own: the learn it has taken, used until the message thread publishes it,
    // and whether its post to the message thread is still to be made.
    juce::uint32 takenLearnSerial = 0;
    int learntAction = -1;
    int learntController = -1;
    bool learnToPost = false;

    // Actions for the message thread, in order (one writer, the audio thread; one reader, the
    // message thread). Counted as they are queued (audio thread) and as they have run (message
    // thread): while the counts differ, every later action is queued behind them.
    struct QueuedAction
    {
        int index = 0;
        int value = 0;
    };

    static constexpr int numQueuedActions = 256;
    juce::AbstractFifo actionQueue { numQueuedActions };
    std::array<QueuedAction, numQueuedActions> queuedActions {};
    juce::uint32 actionsQueued = 0;             // audio thread
    juce::uint32 actionsPosted = 0;             // audio thread: the count its last post that was queued runs up to
    juce::uint32 actionsTaken = 0;              // message thread: read from the queue
    std::atomic<juce::uint32> actionsRun { 0 }; // message thread: run to their end

    KrListenerList<Listener> listeners;
    // Last: destroyed first, dropping actions still queued for the message thread.
    KrPostedCalls<KrMidiMappingsManager> messageThreadCalls { *this };

    JUCE_DECLARE_NON_COPYABLE (KrMidiMappingsManager)
};
