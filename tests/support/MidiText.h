#pragma once

#include <JuceHeader.h>
#include <string>

namespace testing_support
{
// A MIDI message as a short line ("on 60 100 ch1", "off 60 ch1", "cc 64 0 ch1"), for comparing
// two runs' output event by event and showing where they part.
inline std::string textOf (const juce::MidiMessage& m)
{
    const auto channel = " ch" + std::to_string (m.getChannel());

    if (m.isNoteOn())
        return "on " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity()) + channel;
    if (m.isNoteOff())
        return "off " + std::to_string (m.getNoteNumber()) + channel;
    if (m.isController())
        return "cc " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue()) + channel;

    return m.getDescription().toStdString();
}
} // namespace testing_support
