/*
 * Drives a hosted plug-in's VST3 processor through its IAudioProcessor, with process data built
 * once in the constructor. That data holds two stereo buses over fixed audio buffers, a context
 * playing at 120 beats per minute, and input and output event and parameter-change lists of fixed
 * capacity. Between prepareBlock() and finishBlock(), the add calls fill the input lists.
 * finishBlock() then empties the inputs, moves the project time on and returns how many events the
 * plug-in sent. Controller values reach the plug-in as parameter changes found through its
 * controller's IMidiMapping.
 */
#include "host/Vst3ProcessCalls.h"
#include <stdexcept>

using namespace Steinberg;

namespace
{
// The lists live as long as the test's object: a reference count is of no use to them, and the
// plug-in asks them for no other interface.
template <typename Interface>
struct Unowned : public Interface
{
    // Answers every query with no interface and a null pointer, so the plug-in cannot take another
    // interface from a list.
    tresult PLUGIN_API queryInterface (const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }

    // Fixed counts, so no release by the plug-in ever deletes the object; the unique_ptr members
    // own the lists.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

template <typename Interface>
Interface* queried (FUnknown& object, const TUID iid)
{
    Interface* result = nullptr;

    // A successful query adds a reference to the returned interface, which the destructor
    // releases. A null result with kResultOk counts as missing too.
    if (object.queryInterface (iid, (void**) &result) != kResultOk || result == nullptr)
        throw std::runtime_error ("a VST3 interface the test needs is missing");

    return result;
}
} // namespace

class Vst3ProcessCalls::EventList : public Unowned<Vst::IEventList>
{
public:
    // More than the 2,048 events a block of the plug-in's ever sends.
    EventList() { events.reserve (4096); }

    void clear() { events.clear(); }
    int size() const { return (int) events.size(); }

    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& event) override
    {
        if (index < 0 || index >= (int32) events.size())
            return kInvalidArgument;

        event = events[(size_t) index];
        return kResultOk;
    }

    tresult PLUGIN_API addEvent (Vst::Event& event) override
    {
        // Refuses a full list rather than growing it, so the vector never reallocates while the
        // plug-in adds its output events. addNoteOn and addNoteOff ignore the result, so an event
        // past the 4,096 reserved is dropped.
        if (events.size() == events.capacity())
            return kResultFalse;

        events.push_back (event);
        return kResultOk;
    }

private:
    std::vector<Vst::Event> events;
};

class Vst3ProcessCalls::ParameterChanges : public Unowned<Vst::IParameterChanges>
{
public:
    // Keeps each queue's storage; addParameterData resets a queue's point count when it hands that
    // queue out again.
    void clear() { numUsed = 0; }

    // Every value goes in at sample offset 0. Two values for one id in a block share a queue: add
    // (5, 0.2) then add (5, 0.7) give that queue two points at offset 0, first 0.2 and then 0.7.
    void add (Vst::ParamID id, double value)
    {
        int32 index = 0;

        // Null once all 256 queues are in use; the value is then dropped.
        if (auto* queue = addParameterData (id, index))
            queue->addPoint (0, value, index);
    }

    int32 PLUGIN_API getParameterCount() override { return numUsed; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < numUsed ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // Reuses the queue that already holds this id; when none does, the loop leaves index equal
        // to numUsed.
        for (index = 0; index < numUsed; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];

        if (numUsed == (int32) queues.size())
            return nullptr;

        auto& queue = queues[(size_t) numUsed];
        queue.id = id;
        queue.numPoints = 0;
        index = numUsed++;
        return &queue;
    }

private:
    struct Queue : public Unowned<Vst::IParamValueQueue>
    {
        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return numPoints; }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= numPoints)
                return kInvalidArgument;

            offset = points[(size_t) index].first;
            value = points[(size_t) index].second;
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
        {
            // Sixteen points per queue per block; a seventeenth is refused, and add() drops it.
            if (numPoints == (int32) points.size())
                return kResultFalse;

            index = numPoints++;
            points[(size_t) index] = { offset, value };
            return kResultOk;
        }

        Vst::ParamID id = 0;
        int32 numPoints = 0;
        std::array<std::pair<int32, Vst::ParamValue>, 16> points {};
    };

    // Room for every parameter of the plug-in's and every controller of a channel.
    std::array<Queue, 256> queues;
    int32 numUsed = 0;
};

Vst3ProcessCalls::Vst3ProcessCalls (juce::AudioPluginInstance& instance, double sampleRate, int size)
    : controller (instance),
      inputEvents (std::make_unique<EventList>()),
      outputEvents (std::make_unique<EventList>()),
      inputChanges (std::make_unique<ParameterChanges>()),
      outputChanges (std::make_unique<ParameterChanges>()),
      input (2, size),
      output (2, size),
      blockSize (size)
{
    // Both pointers carry a reference from queryInterface, which the destructor releases; a
    // missing interface throws before the buses are set up.
    processor = queried<Vst::IAudioProcessor> (controller.component(), Vst::IAudioProcessor_iid);
    midiMapping = queried<Vst::IMidiMapping> (controller.controller(), Vst::IMidiMapping_iid);

    // The buses point into the JUCE buffers' channel storage, so clearing those buffers clears
    // what the plug-in reads and writes.
    for (int channel = 0; channel < 2; ++channel)
    {
        inputChannels[(size_t) channel] = input.getWritePointer (channel);
        outputChannels[(size_t) channel] = output.getWritePointer (channel);
    }

    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputChannels.data();
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputChannels.data();

    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    // Playing, with a valid tempo, so the plug-in may read context.tempo.
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;

    // Every block has the size given at construction.
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = inputEvents.get();
    data.outputEvents = outputEvents.get();
    data.processContext = &context;
}

Vst3ProcessCalls::~Vst3ProcessCalls()
{
    midiMapping->release();
    processor->release();
}

void Vst3ProcessCalls::addNoteOn (int note, float velocity, int offset)
{
    Vst::Event event {};
    event.sampleOffset = offset;
    event.type = Vst::Event::kNoteOnEvent;
    event.noteOn.pitch = (int16) note;
    event.noteOn.velocity = velocity;
    // -1 is VST3's value for a note without an id.
    event.noteOn.noteId = -1;
    inputEvents->addEvent (event);
}

void Vst3ProcessCalls::addNoteOff (int note, int offset)
{
    Vst::Event event {};
    event.sampleOffset = offset;
    event.type = Vst::Event::kNoteOffEvent;
    event.noteOff.pitch = (int16) note;
    event.noteOff.noteId = -1;
    inputEvents->addEvent (event);
}

void Vst3ProcessCalls::addParameterValue (Vst::ParamID id, double value)
{
    inputChanges->add (id, value);
}

void Vst3ProcessCalls::addController (int controllerNumber, int value)
{
    Vst::ParamID id = 0;

    // Asks bus 0, channel 0, which parameter the controller drives; any result but kResultTrue
    // means there is no mapping.
    if (midiMapping->getMidiControllerAssignment (0, 0, (Vst::CtrlNumber) controllerNumber, id) != kResultTrue)
        throw std::runtime_error ("the plug-in maps no parameter to controller " + std::to_string (controllerNumber));

    // Scales the controller range 0 to 127 to a normalised 0 to 1: 127 gives 1.0, 64 gives about
    // 0.504.
    inputChanges->add (id, value / 127.0);
}

void Vst3ProcessCalls::prepareBlock()
{
    // Clears only the audio and the output lists, so input added before this call is kept.
    input.clear();
    output.clear();
    outputEvents->clear();
    outputChanges->clear();
}

int Vst3ProcessCalls::finishBlock()
{
    inputEvents->clear();
    inputChanges->clear();
    // With a block of 512 samples, the third block starts at project time 1024.
    context.projectTimeSamples += blockSize;
    // The count of events the plug-in added to the output list during this block.
    return outputEvents->size();
}
