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

    if (standalone)
        startTimer (pollIntervalMs);
}

KrMidiManager::~KrMidiManager()
{
    stopTimer();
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

void KrMidiManager::processKeyboardState (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    // An empty block has no place for the on-screen keyboard's events: they wait for the next.
    if (numSamples <= 0)
        return;

    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
}

void KrMidiManager::sendToOutputConnection (const juce::MidiBuffer& midi)
{
    if (! standalone)
        return;

    const juce::ScopedLock sendLock (lock);

    if (midiOutput != nullptr && ! midi.isEmpty())
        midiOutput->sendBlockOfMessagesNow (midi);
}
