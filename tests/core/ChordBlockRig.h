#pragma once

#include "EngineTestOwner.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/chords/KrMidiRepeater.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// One MIDI event as text: "<position> on <note> <velocity>", "<position> off <note>",
// "<position> cc <number> <value>", "<position> bend <value>", "<position> program <number>",
// followed by " ch<n>" when the channel is not 1.
inline std::string describeEvent (const juce::MidiMessage& m, int position)
{
    auto text = std::to_string (position) + " ";
    const auto* raw = m.getRawData();

    if ((raw[0] & 0xf0) == 0x90)
        text += "on " + std::to_string (m.getNoteNumber()) + " " + std::to_string (m.getVelocity());
    else if ((raw[0] & 0xf0) == 0x80)
        text += "off " + std::to_string (m.getNoteNumber());
    else if (m.isController())
        text += "cc " + std::to_string (m.getControllerNumber()) + " " + std::to_string (m.getControllerValue());
    else if (m.isPitchWheel())
        text += "bend " + std::to_string (m.getPitchWheelValue());
    else if (m.isProgramChange())
        text += "program " + std::to_string (m.getProgramChangeNumber());
    else
        text += m.getDescription().toStdString();

    if (m.getChannel() > 1)
        text += " ch" + std::to_string (m.getChannel());

    return text;
}

inline std::vector<std::string> describeBlock (const juce::MidiBuffer& buffer, int timeOffset = 0)
{
    std::vector<std::string> events;
    for (const auto event : buffer)
        events.push_back (describeEvent (event.getMessage(), event.samplePosition + timeOffset));
    return events;
}

using MidiInput = std::initializer_list<std::pair<juce::MidiMessage, int>>;

inline juce::MidiMessage on (int note, int velocity = 127, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

inline juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
}

// The parts a block rig drives: a whole processor, or the engine alone with a test owner.
struct ProcessorParts
{
    ProcessorParts() { processor.prepareToPlay (44100.0, 512); }

    KrProcessor processor;
    KrChordsModel& model = processor.getManager().getChordsModel();
    KrMidiRepeater& repeater = processor.getManager().getMidiRepeater();
    KrPlayhead& playhead = processor.getPlayhead();
};

struct EngineParts
{
    EngineParts() { owner.prepare (44100.0); }

    EngineTestOwner owner;
    KrChordsModel& model = owner.model;
    KrMidiRepeater& repeater = owner.repeater;
    KrPlayhead& playhead = owner.playhead;
};

// The chords model and repeater of its parts, prepared at 44.1 kHz, with pad 0 current and in
// single-chord mode (the model's defaults). Blocks run through chord building alone, or through
// chord building and the repeater as the processor chains them. Plain, so a table of cases can
// make a fresh one per case; test fixtures derive from it and ::testing::Test.
template <typename Parts>
struct BasicChordBlockRig : Parts
{
    using Events = std::vector<std::string>;
    using Parts::model;
    using Parts::repeater;
    // The test thread is the message thread, so notifications are delivered at once.

    // The current pad as a plain major chord with no delays: note-on 62 gives 50, 62, 66, 69.
    void useMajorChord()
    {
        pad.setChordSelectedIndex (0);
        for (auto& v : pad.voices)
            v.delayNormalized = 0.0;
    }

    juce::MidiBuffer makeInput (MidiInput input)
    {
        juce::MidiBuffer midi;
        for (const auto& [message, position] : input)
            midi.addEvent (message, position);
        return midi;
    }

    // One block through chord building (of 512 samples, unless the test is about block
    // lengths); the output as text, positions relative to the block.
    Events chords (MidiInput input = {}, int numSamples = 512)
    {
        auto midi = makeInput (input);
        audio.setSize (2, numSamples, false, false, true);
        model.processBlock (audio, midi);
        ++blocksRun;
        return describeBlock (midi);
    }

    // One block through chord building and the repeater.
    Events chordsAndRepeats (MidiInput input = {}, int numSamples = 512)
    {
        auto midi = makeInput (input);
        audio.setSize (2, numSamples, false, false, true);
        model.processBlock (audio, midi);
        repeater.processBlock (audio, midi);
        ++blocksRun;
        return describeBlock (midi);
    }

    // Runs empty blocks of 512 samples until `count` blocks have run since construction, and
    // returns everything they sent, with positions counted from the start of the run.
    Events runBlocksUntil (int blockCount, bool withRepeater)
    {
        Events all;
        for (; blocksRun < blockCount; ++blocksRun)
        {
            juce::MidiBuffer midi;
            audio.setSize (2, 512, false, false, true);
            model.processBlock (audio, midi);
            if (withRepeater)
                repeater.processBlock (audio, midi);
            for (auto& e : describeBlock (midi, blocksRun * 512))
                all.push_back (e);
        }
        return all;
    }

    KrChord& pad = model.pads[0];
    juce::AudioBuffer<float> audio { 2, 512 };
    int blocksRun = 0;
};

// Through a whole processor, or through the engine alone.
using ChordBlockRig = BasicChordBlockRig<ProcessorParts>;
using ChordEngineRig = BasicChordBlockRig<EngineParts>;
