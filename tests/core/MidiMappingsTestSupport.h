#pragma once

#include "app/KrMidiMappingsManager.h"
#include "app/KrProcessor.h"
#include "engine/chords/KrChordsModel.h"
#include "engine/tables/KrMessageThreadPump.h"
#include <gtest/gtest.h>
#include <utility>

namespace midi_learn_testing
{
// A "midiMappings" > "Map" document under a parent, as the host state carries it.
inline std::unique_ptr<juce::XmlElement> mappingDocument (std::initializer_list<std::pair<juce::String, juce::String>> entries)
{
    auto parent = std::make_unique<juce::XmlElement> ("state");
    auto* map = parent->createNewChildElement ("midiMappings")->createNewChildElement ("Map");

    for (const auto& [name, cc] : entries)
    {
        auto* entry = map->createNewChildElement ("M");
        entry->setAttribute ("name", name);
        entry->setAttribute ("cc", cc);
    }

    return parent;
}

inline juce::MidiBuffer controller (int number, int value, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    return midi;
}

// Runs every call queued for the message thread (the test's thread).
inline void drainPostedCalls()
{
    KrMessageThreadPump::getShared()->drainAll();
}

struct LearnLog : KrMidiMappingsManager::Listener
{
    void learnStateChanged (bool learning, juce::String identifier) override
    {
        events.add ("learn " + juce::String ((int) learning) + " " + identifier);
    }

    void mappingMessage (juce::String text) override { events.add (text); }

    juce::StringArray events;
};

// A processor with its mappings manager; controller blocks are handed to MIDI learn on the
// test's thread, and what they post runs right after.
struct MidiLearnFixture : ::testing::Test
{
    MidiLearnFixture()
    {
        mappings.addListener (&log);

        // The current pad takes every value the knobs send.
        auto& pad = model.getCurrentPad();
        pad.lockDelayActive = false;
        pad.lockRepeaterActive = false;
        pad.voices[4].repeaterGridActive = false;
    }

    ~MidiLearnFixture() override
    {
        drainPostedCalls();
        mappings.removeListener (&log);
    }

    void map (const juce::String& identifier, int cc)
    {
        const auto document = mappingDocument ({ { identifier, juce::String (cc) } });
        mappings.loadFromXml (document.get(), false);
    }

    void send (int cc, int value, int channel = 1)
    {
        mappings.processMidi (controller (cc, value, channel));
        drainPostedCalls();
    }

    KrProcessor processor;
    KrManager& manager = processor.getManager();
    KrMidiMappingsManager& mappings = manager.getMidiMappingsManager();
    KrChordsModel& model = manager.getChordsModel();
    LearnLog log;
};
} // namespace midi_learn_testing
