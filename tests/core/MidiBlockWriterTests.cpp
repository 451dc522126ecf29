#include "engine/chords/KrMidiBlockWriter.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<std::pair<int, std::vector<juce::uint8>>> contentOf (const juce::MidiBuffer& buffer)
{
    std::vector<std::pair<int, std::vector<juce::uint8>>> events;
    for (const auto event : buffer)
        events.push_back ({ event.samplePosition, { event.data, event.data + event.numBytes } });
    return events;
}
} // namespace

// Whatever the order of the positions, the writer leaves the same buffer as addEvent would:
// appended events after those already there, earlier ones inserted after their equals.
TEST (MidiBlockWriter, WritesTheSameBufferAsAddEvent)
{
    juce::Random random (7);

    for (int round = 0; round < 200; ++round)
    {
        juce::MidiBuffer expected, written;
        expected.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 5);
        written.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 5);

        KrMidiBlockWriter writer;
        writer.begin (written);

        for (int i = 0; i < 40; ++i)
        {
            const auto position = random.nextInt (8) == 0 ? random.nextInt (20) : i * 3 + random.nextInt (3);
            auto message = juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) random.nextInt (128));

            if (random.nextInt (20) == 0) // a system-exclusive message too large for the record
            {
                std::vector<juce::uint8> payload ((size_t) KrMidiBlockWriter::maximumAppendedBytes + 10, 0x11);
                message = juce::MidiMessage::createSysExMessage (payload.data(), (int) payload.size());
            }

            expected.addEvent (message, position);
            writer.add (message, position);
        }

        ASSERT_EQ (contentOf (written), contentOf (expected)) << "round " << round;
    }
}
